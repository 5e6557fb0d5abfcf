// Voucher types: default branch and last number of a letter, the letter of a customer's
// voucher, incoming vouchers, writing back the last number, and the display form of a
// voucher number.

#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "rules/Reglas_Comun.h"

#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "startup/KXStuffContable.h"

#include <functional>

namespace rules {

using namespace reglas;

namespace {

QString codigoAlineado(const QString &tc)
{
    return suite::utilGeneral().AlineaDerecha(platform::Trim(tc), 4);
}

// Branch and last number of the letter from the current row of a voucher-type recordset.
void leeNumeracion(ado::Recordset &rs, QString &suc, QString &Nro, QString &L)
{
    const QString letra = platform::Trim(L);
    suc = conCeros(platform::Val(textoTrim(rs.value(letra + QStringLiteral("_SUC_DEFAULT")))), 4);
    Nro = conCeros(platform::Val(textoTrim(rs.value(letra + QStringLiteral("_ULTIMO_NRO")))), 8);
    L = letra;
}

// No row of the type: the numbering is blank and there is nothing more to read.
bool clearNumberingWhenMissing(ado::Recordset &rs, QString &suc, QString &Nro, QString &L)
{
    if (!rs.EOF_())
        return false;
    suc.clear();
    Nro.clear();
    L.clear();
    return true;
}

QString determinaLetra(const std::function<QString()> &condIva, const QString &condCliente)
{
    if (platform::Val(condIva()) == 1)
        return platform::Val(condCliente) > 2 ? QStringLiteral("B") : QStringLiteral("A");
    return platform::Trim(condIva()).isEmpty() ? QStringLiteral("Z") : QStringLiteral("C");
}

// Whether a letter of the type's Letras has numbering of its own (any of its three numbering
// columns above 0). The letter only names fields of the row read, never statement text; a
// letter without its columns, and a Null column, are errors for the guard.
bool letraNumerada(ado::Recordset &rs, const QString &letra)
{
    for (const char *sufijo : {"_ULTIMO_NRO", "_NRO_DESDE", "_NRO_HASTA"}) {
        if (platform::Val(textoEstricto(rs.Fields(letra + QLatin1String(sufijo)).Value())) > 0)
            return true;
    }
    return false;
}

} // namespace

QString FormatoNroComprobante(QString Sucursal, QString Numero, QString Letra)
{
    return conCeros(platform::Val(Sucursal), 4) + QStringLiteral("-")
        + conCeros(platform::Val(Numero), 8) + suite::utilGeneral().AjustaLargo(Letra, 1);
}

// ---- KXDLL ----

void KXDLL::DatosComprobante(QString TC, QString &suc, QString &Nro, QString &L)
{
    // The letter names columns: only one accepted letter goes on.
    if (L.isEmpty() || !letraAceptada(L, kLetrasKXDLL))
        return;
    ado::Recordset &rs = RecordsetReglas();
    bool fin = false;
    platform::RunSteps({
                           [&] {
                               openQuery(
                                   QStringLiteral("SELECT * FROM TA_COMPROBANTES WHERE CODIGO = ")
                                       + literal(codigoAlineado(TC)),
                                   rs);
                           },
                           [&] { fin = clearNumberingWhenMissing(rs, suc, Nro, L); },
                           [&] {
                               if (!fin)
                                   leeNumeracion(rs, suc, Nro, L);
                           },
                           [&] { closeQuery(rs); },
                       },
                       Manejador(QStringLiteral("DatosComprobante")));
}

QString KXDLL::DeterminaLetra(const QString &COND_IVA_CLIEN)
{
    return determinaLetra([this] { return Cfg(QStringLiteral("CONDIVA")); }, COND_IVA_CLIEN);
}

bool KXDLL::ComprobanteEntrada(const QString &TC)
{
    ado::Recordset &rs = RecordsetReglas();
    bool resultado = false;
    bool fin = false;
    platform::RunSteps(
        {
            // The code is not right-aligned here: a type stored aligned is not
            // found and counts as incoming.
            [&] {
                openQuery(QStringLiteral("SELECT * FROM TA_COMPROBANTES WHERE CODIGO = ")
                              + literal(platform::Trim(TC)),
                          rs);
            },
            [&] {
                if (rs.EOF_())
                    return;
                const QString letras = textoTrim(rs.value(QStringLiteral("Letras")));
                for (const QChar c : letras) {
                    if (letraNumerada(rs, QString(c))) {
                        resultado = false;
                        fin = true;
                        return;
                    }
                }
            },
            [&] {
                if (fin)
                    return;
                closeQuery(rs);
                resultado = true;
            },
        },
        Manejador(QStringLiteral("ComprobanteEntrada")));
    return resultado;
}

void KXDLL::GrabaUltimoCpte(const QString &TC, const QString &Sistema, const QString &suc,
                            const QString &Nro, const QString &Letra)
{
    Q_UNUSED(suc);
    // The letter names a column: only any one letter reaches that name (a name built from
    // the caller's text). Other text goes to the guard, and the row is never written.
    const QString letra = platform::Trim(Letra);
    const bool letraValida = letra.size() == 1 && letra.at(0).isLetter();
    ado::Recordset &rs = RecordsetReglas();
    bool hayFila = false;
    platform::RunSteps(
        {
            [&] {
                if (!letraValida)
                    throw platform::VbError(
                        ado::adErrItemNotFound,
                        QStringLiteral("La letra \"%1\" no es una letra de comprobante válida.")
                            .arg(Letra));
            },
            [&] {
                openQuery(QStringLiteral("SELECT * FROM TA_COMPROBANTES WHERE CODIGO = ")
                              + literal(codigoAlineado(TC)) + QStringLiteral(" AND SISTEMA = ")
                              + literal(platform::Trim(Sistema)),
                          rs, ado::adOpenDynamic, ado::adLockOptimistic);
            },
            [&] {
                // A type the system does not carry: moving to its row fails.
                if (rs.EOF_())
                    throw platform::VbError(
                        ado::adErrNoCurrentRecord,
                        QStringLiteral("No existe el comprobante \"%1\" del sistema \"%2\".")
                            .arg(platform::Trim(TC), platform::Trim(Sistema)));
                rs.MoveFirst();
                hayFila = true;
            },
            [&] {
                if (!hayFila || !letraValida)
                    return;
                rs.Fields(letra + QStringLiteral("_ULTIMO_NRO")).setValue(Nro);
                rs.Fields(QStringLiteral("fechahora_modificacion"))
                    .setValue(QDateTime::currentDateTime());
            },
            [&] {
                if (hayFila && letraValida)
                    rs.Update();
            },
            [&] { closeQuery(rs); },
        },
        Manejador(QStringLiteral("GrabaUltimoCpte")));
    m_rsReglas.reset();
}

// ---- Lbc_Asiento ----

void Lbc_Asiento::DatosComprobante(QString TC, QString &suc, QString &Nro, QString &L,
                                   const QString &Uneg)
{
    if (L.isEmpty() || !letraAceptada(L, kLetrasAsiento))
        return;
    ado::Recordset rs;
    bool fin = false;
    const QString porCodigo =
        QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO = ") + literal(codigoAlineado(TC));
    const QString orden = QStringLiteral(" ORDER BY TALONARIO");
    platform::RunSteps(
        {
            [&] {
                const QString unidad = Uneg.isEmpty() ? QString()
                                                      : QStringLiteral(" AND UNEGOCIO = ")
                        + literal(suite::utilGeneral().AlineaDerecha(Uneg, 4));
                openQuery(porCodigo + unidad + orden, rs, ado::adOpenDynamic,
                          ado::adLockOptimistic);
            },
            [&] {
                // A business unit without a booklet of the type: the lowest booklet of any.
                if (rs.EOF_() && !Uneg.isEmpty())
                    openQuery(porCodigo + orden, rs, ado::adOpenDynamic, ado::adLockOptimistic);
            },
            [&] { fin = clearNumberingWhenMissing(rs, suc, Nro, L); },
            [&] {
                if (!fin)
                    leeNumeracion(rs, suc, Nro, L);
            },
        },
        Manejador(QStringLiteral("DatosComprobante")));
}

QString Lbc_Asiento::DeterminaLetra(const QString &COND_IVA_CLIEN)
{
    return determinaLetra([] { return startup::Cfg(QStringLiteral("CONDIVA")); }, COND_IVA_CLIEN);
}

bool Lbc_Asiento::ComprobanteEntrada(const QString &TC)
{
    // The suite's own purchase and sale types are known without asking the table.
    static const QStringList entrada = {QStringLiteral("FCC"), QStringLiteral("NDC"),
                                        QStringLiteral("NCC"), QStringLiteral("FPC"),
                                        QStringLiteral("NCCP")};
    static const QStringList propios = {QStringLiteral("FC"),   QStringLiteral("ND"),
                                        QStringLiteral("NC"),   QStringLiteral("FP"),
                                        QStringLiteral("NCFP"), QStringLiteral("CBFP"),
                                        QStringLiteral("PGFP")};
    if (entrada.contains(TC, Qt::CaseInsensitive))
        return true;
    if (propios.contains(TC, Qt::CaseInsensitive))
        return false;
    ado::Recordset rs;
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                openQuery(QStringLiteral("SELECT * FROM TA_COMPROBANTES WHERE CODIGO = ")
                              + literal(codigoAlineado(TC)),
                          rs);
            },
            [&] {
                if (rs.EOF_())
                    return;
                const QString letras = textoTrim(rs.value(QStringLiteral("Letras")));
                if (letras.isEmpty())
                    return;
                for (const QChar c : letras) {
                    if (letraNumerada(rs, QString(c)))
                        return;
                }
                resultado = true;
            },
        },
        Manejador(QStringLiteral("ComprobanteEntrada")));
    closeQuery(rs);
    return resultado;
}

} // namespace rules
