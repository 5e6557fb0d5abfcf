// Additional data of an account and the copy-book title ranges.

#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "rules/Reglas_Comun.h"

#include "platform/ErrorSteps.h"

namespace rules {

using namespace reglas;

namespace {

// ExisteDatosAdicionales of both classes: the caller only ever gets the answer, never an
// open recordset.
bool existeDatosAdicionales(const QString &valor, ado::Recordset &rs,
                            const platform::ErrorHandler &manejador)
{
    return hasRow(QStringLiteral("SELECT * FROM PLANORADIC WHERE Codigo = ")
                      + literal(platform::Trim(valor)),
                  rs, manejador);
}

// An empty table: the recordset is closed and the routine has nothing more to do. `done` is
// set before the closing, so a failed closing still ends the routine.
void closeWhenEmpty(ado::Recordset &rs, bool &done)
{
    if (rs.EOF_()) {
        done = true;
        closeQuery(rs);
    }
}

} // namespace

bool KXDLL::ExisteDatosAdicionales(const QString &Valor_Buscado, ado::Recordset &LRsTmp)
{
    return existeDatosAdicionales(Valor_Buscado, LRsTmp,
                                  Manejador(QStringLiteral("ExisteDatosAdicionales")));
}

bool Lbc_Asiento::ExisteDatosAdicionales(const QString &Valor_Buscado, ado::Recordset &LRsTmp)
{
    return existeDatosAdicionales(Valor_Buscado, LRsTmp,
                                  Manejador(QStringLiteral("ExisteDatosAdicionales")));
}

bool KXDLL::ExisteTituloCopiador(const QString &Valor_Buscado, ado::Recordset &LRsTmp)
{
    return hasRow(QStringLiteral("SELECT * FROM TA_TITCOPIADORES WHERE Codigo = ")
                      + literal(Valor_Buscado),
                  LRsTmp, Manejador(QStringLiteral("ExisteTituloCopiador")));
}

bool KXDLL::ValidaRango(const QVariant &Codigo, const QVariant &CodigoTitulo)
{
    const platform::ErrorHandler manejador = Manejador(QStringLiteral("ValidaRango"));
    ado::Recordset rs;
    bool resultado = false;
    bool fin = false;
    bool sale = false;
    platform::RunSteps(
        {
            [&] { openQuery(QStringLiteral("TA_TITCOPIADORES"), rs); },
            [&] { closeWhenEmpty(rs, fin); },
            [&] {
                if (fin)
                    return;
                // Each row's test under the guard: Ignore goes on with the next row, any
                // other answer but Retry leaves with the result so far.
                for (; !rs.EOF_() && !resultado; rs.MoveNext()) {
                    const bool seguir = platform::RunSteps(
                        {[&] {
                            const QString codigo = textoEstricto(Codigo);
                            const QString titulo = platform::Trim(textoEstricto(CodigoTitulo));
                            // A Null bound cannot be compared: it is an error, as a range test.
                            const QString desde = textoEstricto(rs.value(QStringLiteral("Desde")));
                            const QString hasta = textoEstricto(rs.value(QStringLiteral("Hasta")));
                            resultado = enRango(codigo, desde, hasta)
                                && compara(titulo, textoTrim(rs.value(QStringLiteral("Codigo"))))
                                    != 0;
                        }},
                        manejador);
                    if (!seguir) {
                        sale = true;
                        return;
                    }
                    if (resultado)
                        return;
                }
            },
            [&] {
                if (!fin && !sale)
                    closeQuery(rs);
            },
        },
        manejador);
    return resultado;
}

bool KXDLL::ValidaRangosDatosAdicionales(const QString &Cuenta)
{
    ado::Recordset &rs = RecordsetReglas();
    bool resultado = false;
    bool fin = false;
    platform::RunSteps({
                           [&] {
                               openQuery(QStringLiteral("TA_RANGOS_DATOS_ADIC"), rs,
                                         ado::adOpenDynamic, ado::adLockOptimistic);
                           },
                           [&] { closeWhenEmpty(rs, fin); },
                           [&] {
                               if (fin)
                                   return;
                               // The answer comes with the recordset still open; its next
                               // opening closes it.
                               resultado = fin = findRow(rs, [&] {
                                   return enRango(Cuenta,
                                                  texto(rs.value(QStringLiteral("CUENTA-DESDE"))),
                                                  texto(rs.value(QStringLiteral("CUENTA-HASTA"))));
                               });
                           },
                           [&] {
                               if (!fin)
                                   closeQuery(rs);
                           },
                       },
                       Manejador(QStringLiteral("ValidaRangosDatosAdicionales")));
    return resultado;
}

} // namespace rules
