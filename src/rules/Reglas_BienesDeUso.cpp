// Next fixed-asset identifiers and the adjustment index of an account for a month.

#include "rules/KXDLL.h"
#include "chart/AccountStore.h"
#include "rules/Lbc_Asiento.h"
#include "rules/Reglas_Comun.h"

#include "platform/ErrorSteps.h"

namespace rules {

using namespace reglas;

namespace {

// The greatest value of the query's first column plus one, as text; "1" when there is none.
// Nothing reserves it: two sessions that ask before either saves get the same value.
QString siguienteId(const QString &sql, ado::Recordset &rs,
                    const platform::ErrorHandler &manejador)
{
    // Stays empty unless the read step runs, and the caller then gets the empty text.
    QString resultado;
    platform::RunSteps({
                           [&] { openQuery(sql, rs); },
                           [&] {
                               // An empty table still returns one row whose MAX is Null, so both
                               // tests are needed. For example, a stored maximum of 41 gives 41 +
                               // 1 = 42, which is returned as "42".
                               if (rs.EOF_() || rs.Fields(0).isNull())
                                   resultado = QStringLiteral("1");
                               else
                                   resultado = platform::Trim(
                                       platform::NumberText(rs.Fields(0).Value().toDouble() + 1));
                           },
                           [&] { closeQuery(rs); },
                       },
                       manejador);
    return resultado;
}

QString sqlUltimoBien()
{
    // The maximum is taken over the whole table, so the next code follows the highest stored one
    // even when lower codes are missing.
    return QStringLiteral("SELECT MAX(CODIGO) AS [ELCODIGO] FROM MA_BIENES");
}

QString sqlUltimaNovedad(const QString &codigoBien)
{
    // Novedad ids are counted per asset: the maximum covers only that code's rows, so each asset
    // starts at "1". Text such as "12a" is refused by wholeNumberLiteral.
    return QStringLiteral("SELECT MAX(ID) AS [ELID] FROM MA_BIENES_novedades WHERE CODIGO = ")
        + wholeNumberLiteral(platform::Trim(codigoBien), QStringLiteral("El código del bien"));
}

} // namespace

QString KXDLL::UltimoIDBienDeUso()
{
    const QString r = siguienteId(sqlUltimoBien(), RecordsetReglas(),
                                  Manejador(QStringLiteral("UltimoIdBienDeUso")));
    // Reset on every return, after the answer has been copied into r.
    m_rsReglas.reset();
    return r;
}

QString KXDLL::UltimoIDNovedadBienDeUso(const QString &CodigoBien)
{
    // Stays empty when the asset code is refused.
    QString r;
    const auto manejador = Manejador(QStringLiteral("UltimoIdNovedadBienDeUso"));
    QString sql;
    // A code that is not a number is refused before any statement is built.
    if (platform::RunSteps({[&] { sql = sqlUltimaNovedad(CodigoBien); }}, manejador))
        r = siguienteId(sql, RecordsetReglas(), manejador);
    m_rsReglas.reset();
    return r;
}

QString Lbc_Asiento::UltimoIDBienDeUso()
{
    // A local recordset, so nothing shared needs resetting afterwards.
    ado::Recordset rs;
    return siguienteId(sqlUltimoBien(), rs, Manejador(QStringLiteral("UltimoIdBienDeUso")));
}

QString Lbc_Asiento::UltimoIDNovedadBienDeUso(const QString &CodigoBien)
{
    ado::Recordset rs;
    const auto manejador = Manejador(QStringLiteral("UltimoIdNovedadBienDeUso"));
    QString sql;
    // The same refusal of a non-numeric code as in KXDLL, answered with the empty text.
    if (!platform::RunSteps({[&] { sql = sqlUltimaNovedad(CodigoBien); }}, manejador))
        return QString();
    return siguienteId(sql, rs, manejador);
}

// Reads which index column (1 to 4) the account uses, then that column of MA_INDAJUSTE for the
// year and month; 0 when there is none.
double KXDLL::PorcentajeIndice(const QString &QueCuenta, const QString &Anio, const QString &Mes,
                               QVariant *Existe)
{
    ado::Recordset rsCuenta;
    ado::Recordset rsIndice;
    double resultado = 0;
    bool fin = false;
    int indice = 0;
    // Sets fin so the later steps do nothing and the answer stays 0.
    const auto noExiste = [&] {
        if (Existe)
            *Existe = false;
        resultado = 0;
        fin = true;
    };
    platform::RunSteps(
        {
            [&] {
                // Existe starts true; only the no-account, bad-index and no-month cases turn it
                // false.
                if (Existe)
                    *Existe = true;
            },
            [&] { chart::AccountStore::openAdjustmentIndex(platform::Trim(QueCuenta), rsCuenta); },
            [&] {
                if (rsCuenta.EOF_()) {
                    noExiste();
                    return;
                }
                const QVariant v = rsCuenta.value(QStringLiteral("VALORINDICE"));
                // For example, VALORINDICE 2 selects INDICE2, while 2.5 or 5 count as no index.
                const double n = v.isNull() ? 0 : v.toDouble();
                // Only the four index columns exist; anything else (Null too) has no index.
                if (v.isNull() || n != std::floor(n) || n < 1 || n > 4)
                    noExiste();
                else
                    indice = int(n);
            },
            [&] {
                if (fin)
                    return;
                // Year and month go in without quotes, so each must be a whole number: "12"
                // passes, while "12a" raises a type mismatch.
                openQuery(
                    QStringLiteral("SELECT INDICE%1 FROM MA_INDAJUSTE WHERE [AÑO] = ").arg(indice)
                        + wholeNumberLiteral(platform::Trim(Anio), QStringLiteral("El año"))
                        + QStringLiteral(" AND MES = ")
                        + wholeNumberLiteral(platform::Trim(Mes), QStringLiteral("El mes")),
                    rsIndice);
            },
            [&] {
                if (fin)
                    return;
                if (rsIndice.EOF_()) {
                    noExiste();
                    return;
                }
                const QVariant v = rsIndice.Fields(0).Value();
                // A Null index is an error rather than 0, and Existe stays true.
                if (v.isNull())
                    platform::VbError::raise(platform::vbErrInvalidUseOfNull);
                resultado = v.toDouble();
            },
        },
        Manejador(QStringLiteral("PorcentajeIndice")));
    // Both recordsets are closed on every road out.
    closeQuietly(rsCuenta);
    // resultado is still 0 here on every not-found path.
    closeQuietly(rsIndice);
    return resultado;
}

} // namespace rules
