// Sub-journal and voucher-type checks: accounts of a sub-journal or a voucher type, dates
// free of summary entries, voucher types of sub-journals, cancelled summary entries, and
// one column of a journal line.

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

// The account rows of a sub-journal or a voucher type, walked until one takes the account:
// a title (or an account no longer in use) takes what begins with it or lies in its range,
// a postable account only itself.
bool cuentaEnFilas(ado::Recordset &rs, const QString &queCuenta, QString &DH, bool limpia,
                   const std::function<bool(const QString &)> &imputable)
{
    const auto lee = [&](const char *columna) {
        QString t = texto(rs.value(QLatin1String(columna)));
        // Sub-journal rows may carry NUL or code-255 padding from older programs.
        if (limpia)
            t = suite::utilGeneral().QuitaCaracteres(t, QString(QChar(0)), QString(QChar(0x00FF)));
        return platform::Trim(t);
    };
    // The account is trimmed for the range and exact tests. The prefix test takes its slice from
    // queCuenta as passed.
    const QString cuenta = platform::Trim(queCuenta);
    return findRow(rs, [&] {
        const QString filaCuenta = lee("CUENTA");
        const QString desde = lee("CUENTA-DESDE");
        const QString hasta = lee("CUENTA-HASTA");
        if (!imputable(filaCuenta)) {
            // A title row without a range takes the accounts that begin with it: with row "11",
            // the account "1105" matches because its first two characters are "11".
            if (desde.isEmpty())
                return compara(queCuenta.left(filaCuenta.size()), filaCuenta) == 0;
            // Both ends of the range are inclusive.
            if (compara(cuenta, desde) < 0 || compara(cuenta, hasta) > 0)
                return false;
        } else if (compara(cuenta, filaCuenta) != 0) {
            return false;
        }
        // DH is written only on a match and keeps the caller's value otherwise. The recordset is
        // left on the matching row.
        DH = textoTrim(rs.value(QStringLiteral("DEBE-HABER")));
        return true;
    });
}

// The month and entry number of an entry number in display form ("03-0000123").
std::pair<QString, QString> partesAsiento(const QString &conFormato)
{
    // The text is split at its first hyphen, and each side must be a whole number. For
    // "03-0000123" the parts are "03" and "0000123", each passed through wholeNumberLiteral.
    const qsizetype guion = conFormato.indexOf(u'-');
    if (guion < 0)
        throw platform::VbError(platform::vbErrInvalidCall,
                                QStringLiteral("El número de asiento \"%1\" no tiene la forma "
                                               "mes-número")
                                    .arg(conFormato));
    return {wholeNumberLiteral(conFormato.left(guion), QStringLiteral("El mes del asiento")),
            wholeNumberLiteral(conFormato.mid(guion + 1), QStringLiteral("El número de asiento"))};
}

// Whether a control row of a summary entry covers the date and is still in force.
bool filaCubreFecha(ado::Recordset &rs, const QDateTime &fecha)
{
    const auto desde = fechaDe(rs.value(QStringLiteral("Fecha_Desde")));
    const auto hasta = fechaDe(rs.value(QStringLiteral("Fecha_Hasta")));
    const QVariant anulado = rs.value(QStringLiteral("Anulado"));
    // A Null flag is passed over like a cancelled entry.
    const bool enVigor = !anulado.isNull() && !anulado.toBool();
    // Both date bounds are inclusive; a row with a missing or unreadable bound never covers a
    // date.
    return desde && hasta && fecha >= *desde && fecha <= *hasta && enVigor;
}

QString periodoActivo()
{
    // The global active period as a whole number, compared against CONVERT(INT,PERIODO).
    return wholeNumberLiteral(startup::gPeriodoActivo, QStringLiteral("El período activo"));
}

} // namespace

// ---- KXDLL ----

// Both range checks read the account rows of a code (a sub-journal or a voucher type)
// that share the account's first levels; only the table and the side rule differ.
static bool validaCuentaEnFilasDe(ado::Recordset &rs, const QString &tabla, const QString &codigo,
                                  const QString &cuenta, int largo, QString &DH, bool esSubdiario,
                                  const std::function<bool(const QString &)> &imputable,
                                  const platform::ErrorHandler &manejador)
{
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                // The SUBSTRING condition fetches only rows that share the account's first largo
                // characters, and cuentaEnFilas then applies the exact rules to them.
                openQuery(QStringLiteral("SELECT * FROM ") + tabla
                              + QStringLiteral(" WHERE CODIGO = ")
                              + literal(platform::Trim(codigo))
                              + QStringLiteral(" AND SUBSTRING(CUENTA,1,%1) = ").arg(largo)
                              + literal(platform::Trim(cuenta).left(largo)),
                          rs);
            },
            [&] { resultado = cuentaEnFilas(rs, cuenta, DH, esSubdiario, imputable); },
            [&] {
                // On a match the recordset stays open on the matching row. It is closed only when
                // no row took the account.
                if (!resultado)
                    closeQuery(rs);
            },
        },
        manejador);
    return resultado;
}

bool KXDLL::ValidaCuentaRangoSubdiario(const QString &QueSubdiario, QString QueCuenta, QString &DH)
{
    // true here makes cuentaEnFilas strip the padding from sub-journal rows; voucher-type rows are
    // read as stored.
    return validaCuentaEnFilasDe(
        RecordsetReglas(), QStringLiteral("MA_SUBDIARIOS"), QueSubdiario, QueCuenta,
        TD_SubCapitulo, DH, true, [this](const QString &c) { return CuentaImputable(c); },
        Manejador(QStringLiteral("ValidaCuentaRangoSubdiario")));
}

bool KXDLL::ValidaCuentaRangoTC(const QString &QueComprobante, QString QueCuenta, QString &DH)
{
    return validaCuentaEnFilasDe(
        RecordsetReglas(), QStringLiteral("TA_CUENTAS_COMPROBANTES"), QueComprobante, QueCuenta,
        TD_SubCapitulo, DH, false, [this](const QString &c) { return CuentaImputable(c); },
        Manejador(QStringLiteral("ValidaCuentaRangoTC")));
}

// Returns the column named CampoDevuelto of the first matching journal line, or empty text when
// there is none. The entry number and the operating month must be whole numbers or the query does
// not run.
QString KXDLL::DatosMvAsientos(const QVariant &NroAsiento, const QString &Tipo_Reg,
                               const QString &Periodo, const QString &MesOperativo,
                               const QString &Cuenta, const QString &CampoDevuelto)
{
    ado::Recordset &rs = RecordsetReglas();
    QString resultado;
    platform::RunSteps(
        {
            [&] {
                openQuery(
                    QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TIPO_REG = ")
                        + literal(platform::Trim(Tipo_Reg))
                        + QStringLiteral(" AND [NUMERO ASIENTO] = ")
                        + wholeNumberLiteral(NroAsiento, QStringLiteral("El número de asiento"))
                        + QStringLiteral(" AND CUENTA = ") + literal(platform::Trim(Cuenta))
                        + QStringLiteral(" AND Periodo = ") + literal(platform::Trim(Periodo))
                        + QStringLiteral(" AND Mes_Operativo = ")
                        + wholeNumberLiteral(platform::Trim(MesOperativo),
                                             QStringLiteral("El mes operativo")),
                    rs);
            },
            [&] {
                // A name that is not a column makes the read fail, and the handler gets the error.
                if (!rs.EOF_())
                    resultado = texto(rs.value(CampoDevuelto));
            },
            [&] { closeQuery(rs); },
        },
        Manejador(QStringLiteral("DatosMvAsientos")));
    return resultado;
}

// True when no summary-entry control row in force for this sub-journal and the active period
// covers the date.
bool KXDLL::ValidaFechaSubdiario(const QString &fecha, const QString &Subdiario)
{
    ado::Recordset &rs = RecordsetReglas();
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                openQuery(QStringLiteral("SELECT * FROM MV_CONTROL_AS_RES WHERE SUBDIARIO = ")
                              + literal(platform::Trim(Subdiario))
                              + QStringLiteral(" AND CONVERT(INT,PERIODO) = ") + periodoActivo(),
                          rs);
            },
            [&] {
                // With no control rows the answer is true without reading fecha, so the date text
                // is not checked in that case.
                if (rs.EOF_()) {
                    resultado = true;
                    return;
                }
                const QDateTime dia = fechaObligatoria(fecha);
                resultado = !findRow(rs, [&] { return filaCubreFecha(rs, dia); });
            },
        },
        Manejador(QStringLiteral("ValidaFechaSubdiario")));
    return resultado;
}

bool KXDLL::ValidaSubdiarioTC(const QString &Subdiario, const QString &TC)
{
    ado::Recordset &rs = RecordsetReglas();
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                openQuery(
                    QStringLiteral("SELECT * FROM MA_SUBDIARIOSCOMPROBANTES WHERE SUBDIARIO = ")
                        + literal(platform::Trim(Subdiario)),
                    rs);
            },
            [&] {
                const QString tc = platform::Trim(TC);
                resultado = findRow(rs, [&] {
                    return compara(tc, textoTrim(rs.value(QStringLiteral("TC")))) == 0;
                });
            },
            [&] {
                // On a match the recordset stays open at the matching row.
                if (!resultado)
                    closeQuery(rs);
            },
        },
        Manejador(QStringLiteral("ValidaSubdiarioTC")));
    return resultado;
}

// True when the summary entry, identified by sub-journal, month and number within the active
// period, has Anulado equal to 1. The message is shown before true is returned.
bool KXDLL::AsientoResumenAnulado(const QString &Subdiario, const QString &NroAsiento_ConFomato)
{
    ado::Recordset &rs = RecordsetReglas();
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                const auto [mes, numero] = partesAsiento(NroAsiento_ConFomato);
                openQuery(
                    QStringLiteral("SELECT * FROM MV_CONTROL_AS_RES WHERE SUBDIARIO = ")
                        + literal(suite::utilGeneral().AlineaDerecha(platform::Trim(Subdiario), 4))
                        + QStringLiteral(" AND ID = ") + numero
                        + QStringLiteral(" AND MONTH(FECHA_DESDE) = ") + mes
                        + QStringLiteral(" AND CONVERT(INT,PERIODO) = ") + periodoActivo(),
                    rs);
            },
            [&] {
                const QVariant anulado =
                    rs.EOF_() ? QVariant() : rs.value(QStringLiteral("Anulado"));
                // Only the value 1 counts here; a missing row or a Null flag gives false.
                if (!anulado.isNull() && anulado.toLongLong() == 1) {
                    resultado = true;
                    platform::MsgBox(
                        QStringLiteral("Este Asiento Resumen ya fue Contrasentado!!!"),
                        platform::vbCritical | platform::vbOKOnly);
                }
            },
            [&] {
                if (!resultado)
                    closeQuery(rs);
            },
        },
        Manejador(QStringLiteral("AsientoResumenAnulado")));
    return resultado;
}

bool KXDLL::ValidaTCRegistraciones(const QString &Tipo)
{
    ado::Recordset &rs = RecordsetReglas();
    // KeepWhenFound leaves the recordset open when a row exists. The column is trimmed on both
    // sides before it is compared.
    return hasRow(QStringLiteral("SELECT TC FROM MA_SUBDIARIOSCOMPROBANTES WHERE "
                                 "LTRIM(RTRIM(TC)) = ")
                      + literal(platform::Trim(Tipo)),
                  rs, Manejador(QStringLiteral("ValidaTCRegistraciones")),
                  AfterRead::KeepWhenFound);
}

// ---- Lbc_Asiento ----

bool Lbc_Asiento::ValidaFechaSubdiario(const QString &fecha, const QString &Subdiario)
{
    // No guard of its own: an error reaches the caller.
    const qint16 actual = m_periodo;
    ado::Recordset rs;
    // This variant uses the instance's period rather than the global one, and trims the SUBDIARIO
    // column. An empty result is true without reading fecha.
    openQuery(QStringLiteral("SELECT * FROM MV_CONTROL_AS_RES WHERE RTRIM(LTRIM(SUBDIARIO)) = ")
                  + literal(platform::Trim(Subdiario)) + QStringLiteral(" AND PERIODO = ")
                  + QString::number(actual),
              rs, ado::adOpenDynamic, ado::adLockOptimistic);
    if (rs.EOF_())
        return true;
    const QDateTime dia = fechaObligatoria(fecha);
    return !findRow(rs, [&] { return filaCubreFecha(rs, dia); });
}

// Same test as the KXDLL member, but it reads a local recordset and trims the SUBDIARIO column.
bool Lbc_Asiento::ValidaSubdiarioTC(const QString &Subdiario, const QString &TC)
{
    ado::Recordset rs;
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                openQuery(QStringLiteral("SELECT * FROM MA_SUBDIARIOSCOMPROBANTES WHERE "
                                         "RTRIM(LTRIM(SUBDIARIO)) = ")
                              + literal(platform::Trim(Subdiario)),
                          rs, ado::adOpenDynamic, ado::adLockOptimistic);
            },
            [&] {
                const QString tc = platform::Trim(TC);
                resultado = findRow(rs, [&] {
                    return compara(tc, textoTrim(rs.value(QStringLiteral("TC")))) == 0;
                });
            },
        },
        Manejador(QStringLiteral("ValidaSubdiarioTC")));
    return resultado;
}

bool Lbc_Asiento::AsientoResumenAnulado(const QString &Subdiario,
                                        const QString &NroAsiento_ConFomato)
{
    ado::Recordset rs;
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                const auto [mes, numero] = partesAsiento(NroAsiento_ConFomato);
                // Unlike the KXDLL variant, the code is only trimmed, the period is the
                // instance's, and any true Anulado counts.
                openQuery(QStringLiteral("SELECT * FROM MV_CONTROL_AS_RES WHERE SUBDIARIO = ")
                              + literal(platform::Trim(Subdiario)) + QStringLiteral(" AND ID = ")
                              + numero + QStringLiteral(" AND MONTH(FECHA_DESDE) = ") + mes
                              + QStringLiteral(" AND PERIODO = ") + QString::number(m_periodo),
                          rs, ado::adOpenDynamic, ado::adLockOptimistic);
            },
            [&] {
                if (!rs.EOF_() && verdadero(rs.value(QStringLiteral("Anulado")))) {
                    resultado = true;
                    platform::MsgBox(
                        QStringLiteral("Este Asiento Resumen ya fue Contrasentado!!!"),
                        platform::vbCritical | platform::vbOKOnly);
                }
            },
        },
        Manejador(QStringLiteral("AsientoResumenAnulado")));
    return resultado;
}

// Unlike the KXDLL member, the TC column is compared as stored, with no trimming.
bool Lbc_Asiento::ValidaTCRegistraciones(const QString &Tipo)
{
    ado::Recordset rs;
    return hasRow(QStringLiteral("SELECT TC FROM MA_SUBDIARIOSCOMPROBANTES WHERE TC = ")
                      + literal(platform::Trim(Tipo)),
                  rs, Manejador(QStringLiteral("ValidaTCRegistraciones")));
}

} // namespace rules
