// Fiscal years and periods: days of a month, operative dates, the adjustment entry of the
// active period, the range of a fiscal year, the state of the active period, new fiscal-year
// ranges, the closing of the year before, and lines dated outside a range.

#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "rules/Reglas_Comun.h"

#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "startup/KXStuffContable.h"

namespace rules {

using namespace reglas;

namespace {

// Message for a database without any fiscal-year row. Both EjercicioRango members show it in a
// box; ValidaEstadoPeriodoActual hands it back in Mensaje instead.
const QString kSinEjercicios =
    QStringLiteral("No se han creado Ejercicios!!!\rPara crear un Ejercicio debe hacerlo desde "
                   "la configuración del sistema");

// Every fiscal-year row, in PERIODO order. ValidaEstadoPeriodoActual needs this order to find the
// year before, FechaHastaUltimoPeriodo to take the last year, and ValidaRangoFechaEjercicio to
// scan them all.
const QString kEjercicios = QStringLiteral("SELECT * FROM MV_EJERCICIOS ORDER BY PERIODO");

// The platform's date value 0.
QDateTime fechaCero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// Tries the days 31, 30, 29 and 28 in turn as day/month/year text, and returns the first one
// DateFromText accepts. For month 4, day 31 is refused and 30 is returned.
qint16 ultimoDiaMes(const QString &Mes, const QString &Anio)
{
    // Only a month 1 to 12 of a real year has a last day; anything else is refused rather
    // than counted down without end.
    const double mes = platform::Val(Mes);
    if (!platform::IsNumeric(Mes) || mes != std::floor(mes) || mes < 1 || mes > 12)
        throw platform::VbError(platform::vbErrInvalidCall,
                                QStringLiteral("El mes \"%1\" no es un mes de 1 a 12").arg(Mes));
    // The month has already been checked as 1 to 12, so one of these four days exists for any
    // valid year.
    for (qint16 dia = 31; dia >= 28; --dia) {
        if (platform::DateFromText(QStringLiteral("%1/%2/%3")
                                       .arg(dia)
                                       .arg(platform::Trim(Mes), platform::Trim(Anio))))
            return dia;
    }
    // This is reached only when even day 28 is refused, and with a checked month that points at
    // the year text.
    throw platform::VbError(platform::vbErrInvalidCall,
                            QStringLiteral("El año \"%1\" no es un año válido").arg(Anio));
}

// The period a statement compares with PERIODO: a whole number or nothing runs.
QString periodoSql(const QString &periodo)
{
    // Both EjercicioRango members, EjercicioAnteriorCerrado and ExistenMovFueraPeriodo put this
    // text straight into their statements.
    return wholeNumberLiteral(periodo, QStringLiteral("El período"));
}

} // namespace

// ---- Both classes ----

qint16 KXDLL::UltimoDiaMes(const QString &Mes, const QString &Anio)
{
    // Both classes share the helper, so they give the same answers and raise the same errors for a
    // bad month or year.
    return ultimoDiaMes(Mes, Anio);
}

qint16 Lbc_Asiento::UltimoDiaMes(const QString &Mes, const QString &Anio)
{
    return ultimoDiaMes(Mes, Anio);
}

// ---- KXDLL ----

bool KXDLL::ValidaFechaOperativa(const QString &fecha)
{
    // Both bounds come from configuration and are inclusive, so a date equal to either bound
    // passes. Nothing here catches an error from Cfg or from a text that is no date, so such
    // errors reach the caller.
    const QDateTime desde = fechaObligatoria(Cfg(QStringLiteral("FECHAOPERDESDE")));
    const QDateTime hasta = fechaObligatoria(Cfg(QStringLiteral("FECHAOPERHASTA")));
    const QDateTime dia = fechaObligatoria(fecha);
    return desde <= dia && dia <= hasta;
}

// Gives the adjustment entry of the global active period: its date as text, its Ajuste_Hasta value
// and its entry number. The period is read from startup::gPeriodoActivo, not from any period held
// by the instance.
void KXDLL::UltimoAjuste(QString &fecha, QString &Periodo, QVariant &NroAsiento)
{
    ado::Recordset &rs = RecordsetReglas();
    platform::RunSteps(
        {
            [&] {
                // The outputs are cleared first, so a period without an adjustment entry gives
                // blank texts and entry number 0.
                fecha.clear();
                Periodo.clear();
                NroAsiento = QVariant::fromValue<qint16>(0);
            },
            [&] {
                // The period's leading number, so the statement only ever holds a number.
                openQuery(QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE CONVERT(INT,PERIODO) = ")
                              + platform::NumberText(platform::Val(startup::gPeriodoActivo))
                              + QStringLiteral(" AND EsAjuste = 1"),
                          rs, ado::adOpenDynamic, ado::adLockReadOnly);
            },
            [&] {
                // Only the first row returned is read. The statement has no ORDER BY, so when
                // there are several adjustment entries the server's order decides which one is
                // used.
                if (rs.EOF_())
                    return;
                fecha = textoFecha(rs.value(QStringLiteral("fecha")));
                Periodo = texto(rs.value(QStringLiteral("Ajuste_Hasta")));
                NroAsiento = rs.value(QStringLiteral("numero asiento"));
            },
        },
        Manejador(QStringLiteral("UltimoAjuste")));
    // Unlike EjercicioRango, this member closes the shared rules recordset and resets m_rsReglas
    // once the steps are done.
    closeQuietly(rs);
    m_rsReglas.reset();
}

// Gives the first and last dates of a fiscal year as text. When Periodo is absent, the global
// active period is used, and PERIODO is compared after CONVERT(INT, ...).
void KXDLL::EjercicioRango(QString &FhDesde, QString &FhHasta,
                           const std::optional<QVariant> &Periodo)
{
    ado::Recordset &rs = RecordsetReglas();
    platform::RunSteps(
        {
            [&] {
                FhDesde.clear();
                FhHasta.clear();
            },
            [&] {
                // A Periodo that is given is used as its text even when it is blank, and
                // periodoSql must accept that text before the query runs.
                const QString periodo = Periodo ? texto(*Periodo) : startup::gPeriodoActivo;
                openQuery(
                    QStringLiteral("SELECT * FROM MV_EJERCICIOS WHERE CONVERT(INT,PERIODO) = ")
                        + periodoSql(periodo),
                    rs);
            },
            [&] {
                if (rs.EOF_()) {
                    // The outputs stay empty after the message, so callers tell "no such year"
                    // apart by a blank FhDesde.
                    platform::MsgBox(kSinEjercicios, platform::vbOKOnly);
                    return;
                }
                // Left open on the fiscal-year row; the next opening closes it.
                FhDesde = textoFecha(rs.value(QStringLiteral("Fecha Desde")));
                FhHasta = textoFecha(rs.value(QStringLiteral("fecha hasta")));
            },
        },
        Manejador(QStringLiteral("EjercicioRango")));
}

// ---- Lbc_Asiento ----

void Lbc_Asiento::UltimoAjuste(QString &fecha, QString &Periodo, QVariant &NroAsiento)
{
    // No guard of its own: errors reach the caller.
    fecha.clear();
    Periodo.clear();
    NroAsiento = QVariant::fromValue<qint16>(0);
    // This member uses the period held by the instance, not the global one. The qint16 becomes
    // digits only, and TOP 1 limits the result to a single row.
    const qint16 actual = m_periodo;
    ado::Recordset rs;
    openQuery(QStringLiteral("SELECT top 1  * FROM MV_ASIENTOS WHERE PERIODO = ")
                  + QString::number(actual) + QStringLiteral(" AND EsAjuste = 1"),
              rs, ado::adOpenDynamic, ado::adLockOptimistic);
    if (!rs.EOF_()) {
        fecha = textoFecha(rs.value(QStringLiteral("fecha")));
        // The entry number stays 0 and both texts stay blank when no adjustment row exists.
        Periodo = textoEstricto(rs.value(QStringLiteral("Ajuste_Hasta")));
        NroAsiento = rs.value(QStringLiteral("numero asiento"));
    }
    closeQuery(rs);
}

// Same contract as KXDLL::EjercicioRango, except that an absent Periodo falls back to m_periodo
// and PERIODO is compared without a conversion.
void Lbc_Asiento::EjercicioRango(QString &FhDesde, QString &FhHasta,
                                 const std::optional<QVariant> &Periodo)
{
    const QString periodo = Periodo ? texto(*Periodo) : QString::number(m_periodo);
    FhDesde.clear();
    FhHasta.clear();
    ado::Recordset rs;
    openQuery(QStringLiteral("SELECT * FROM MV_EJERCICIOS WHERE PERIODO = ") + periodoSql(periodo),
              rs, ado::adOpenDynamic, ado::adLockOptimistic);
    // The message is shown and both outputs stay blank.
    if (rs.EOF_()) {
        platform::MsgBox(kSinEjercicios, platform::vbOKOnly);
        return;
    }
    rs.MoveFirst();
    FhDesde = textoFecha(rs.value(QStringLiteral("Fecha Desde")));
    FhHasta = textoFecha(rs.value(QStringLiteral("fecha hasta")));
}

// Returns true only when the period's row is neither closed nor cancelled and the year before is
// not marked open. Otherwise Mensaje gets the reason. Each optional pointer is written only when
// it is non-null.
bool Lbc_Asiento::ValidaEstadoPeriodoActual(QString &Mensaje, QVariant *lCierre,
                                            QVariant *lCancelacion, QVariant *lNoCreado,
                                            const QString &Periodo)
{
    ado::Recordset rs;
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                // A period given here becomes the instance's for good.
                if (!Periodo.isEmpty()) {
                    // The text must be a whole number, and its value passes CheckedInteger before
                    // it replaces m_periodo. Later steps cannot undo the change.
                    m_periodo = platform::CheckedInteger(
                        wholeNumberLiteral(Periodo, QStringLiteral("El período")).toLongLong());
                }
            },
            [&] { openQuery(kEjercicios, rs, ado::adOpenDynamic, ado::adLockOptimistic); },
            [&] {
                // lNoCreado is only ever set to true, so a caller must initialise it itself.
                if (rs.EOF_()) {
                    Mensaje = kSinEjercicios;
                    if (lNoCreado)
                        *lNoCreado = true;
                    return;
                }
                const qint16 actual = m_periodo;
                // The year before is the row before in period order.
                bool hayAnterior = false;
                QVariant anteriorPeriodo;
                QVariant anteriorCerrado;
                // The first row whose period matches ends the scan, and the last non-matching row
                // seen before it is the year before. With periods 1, 2 and 3 and actual 3, row 2
                // becomes the year before.
                while (!rs.EOF_()) {
                    const QVariant periodo = rs.value(QStringLiteral("Periodo"));
                    // Periods are compared by numeric value, so a row holding "03" matches period
                    // 3.
                    if (platform::Val(texto(periodo)) != actual) {
                        hayAnterior = true;
                        anteriorPeriodo = periodo;
                        anteriorCerrado = rs.value(QStringLiteral("Cerrado"));
                        rs.MoveNext();
                        continue;
                    }
                    const QVariant cerrado = rs.value(QStringLiteral("Cerrado"));
                    const QVariant cancelacion = rs.value(QStringLiteral("Cancelacion"));
                    if (lCierre)
                        *lCierre = cerrado;
                    if (lCancelacion)
                        *lCancelacion = cancelacion;
                    // Both flags together are tested first, so the combined message wins over
                    // either single one.
                    if (verdadero(cancelacion) && verdadero(cerrado)) {
                        Mensaje = QStringLiteral("El Periodo tiene realizado el Cierre y la "
                                                 "Cancelacion de saldos de cuentas de resultados");
                        return;
                    }
                    if (verdadero(cerrado)) {
                        Mensaje = QStringLiteral("El Periodo tiene realizado el Cierre de libros "
                                                 "contables ");
                        return;
                    }
                    if (verdadero(cancelacion)) {
                        Mensaje = QStringLiteral("El Periodo tiene realizada la Cancelacion de "
                                                 "saldos de cuentas de resultados");
                        return;
                    }
                    // Only an explicit false on the year before blocks the period; a Null Cerrado
                    // does not. The first year has no row before it, so this test is skipped for
                    // it.
                    if (hayAnterior && !anteriorCerrado.isNull() && !anteriorCerrado.toBool()) {
                        Mensaje = QStringLiteral("El Periodo anterior (") + texto(anteriorPeriodo)
                            + QStringLiteral(") no tiene realizado el cierre");
                        return;
                    }
                    resultado = true;
                    return;
                }
                // A period without a fiscal-year row is accepted.
                resultado = true;
            },
        },
        Manejador(QStringLiteral("ValidaTCRegistraciones")));
    // The result is false when there are no rows, when a message was set, or when a step failed
    // before the result was set.
    return resultado;
}

// Returns the "fecha hasta" of the last fiscal year in period order, or the zero date when there
// are no years.
QDateTime Lbc_Asiento::FechaHastaUltimoPeriodo()
{
    ado::Recordset rs;
    QDateTime resultado = fechaCero();
    platform::RunSteps(
        {
            [&] { openQuery(kEjercicios, rs, ado::adOpenDynamic, ado::adLockOptimistic); },
            [&] {
                QVariant hasta;
                bool hay = false;
                // Every row is read and only the last value is kept.
                while (!rs.EOF_()) {
                    hay = true;
                    hasta = rs.value(QStringLiteral("fecha hasta"));
                    rs.MoveNext();
                }
                if (!hay)
                    return;
                const auto f = fechaDe(hasta);
                // A Null or unreadable end date on the last year raises invalid use of Null. The
                // raise skips the assignment, so the zero date stays.
                if (!f)
                    platform::VbError::raise(platform::vbErrInvalidUseOfNull);
                resultado = *f;
            },
        },
        Manejador(QStringLiteral("FechaHastaUltimoPeriodo")));
    return resultado;
}

// True when neither given date falls inside any year's inclusive range. The exception is the year
// whose period equals lPeriodo, so a year being edited does not collide with itself.
bool Lbc_Asiento::ValidaRangoFechaEjercicio(QString Fecha_Desde, QString Fecha_Hasta,
                                            const std::optional<QVariant> &lPeriodo)
{
    // No guard of its own: a text that is no date reaches the caller as an error.
    const QDateTime desde = fechaObligatoria(Fecha_Desde);
    const QDateTime hasta = fechaObligatoria(Fecha_Hasta);
    // Absent means no year is exempt, so any year that covers either date makes the result false.
    std::optional<double> propio;
    if (lPeriodo) {
        const QString t = texto(*lPeriodo);
        if (!platform::IsNumeric(t))
            throw platform::VbError(platform::vbErrTypeMismatch,
                                    QStringLiteral("El período \"%1\" no es un número").arg(t));
        propio = platform::Val(t);
    }
    ado::Recordset rs;
    openQuery(kEjercicios, rs, ado::adOpenDynamic, ado::adLockOptimistic);
    // The dates collide with a year unless that year is the one being edited.
    const auto choca = [&](const QDateTime &dia) {
        // A row with a missing or unreadable bound never collides.
        const auto ini = fechaDe(rs.value(QStringLiteral("Fecha Desde")));
        const auto fin = fechaDe(rs.value(QStringLiteral("fecha hasta")));
        if (!ini || !fin || dia < *ini || dia > *fin)
            return false;
        if (!propio)
            return true;
        const QString periodo = texto(rs.value(QStringLiteral("Periodo")));
        // Only rows whose range holds the date need a numeric Periodo; a text that is no number
        // there raises a type mismatch.
        if (!platform::IsNumeric(periodo))
            throw platform::VbError(
                platform::vbErrTypeMismatch,
                QStringLiteral("El período \"%1\" no es un número").arg(periodo));
        return platform::Val(periodo) != *propio;
    };
    // findRow stops at the first colliding row. With lPeriodo 2, a date inside year 2 is ignored,
    // but the same date inside year 1 gives false.
    return !findRow(rs, [&] { return choca(desde) || choca(hasta); });
}

// A missing QueEjercicio, or one whose number text is "-1", means the instance's period. That
// period is then written back through the pointer.
bool Lbc_Asiento::EjercicioAnteriorCerrado(QString *QueEjercicio)
{
    QString ejercicio = QueEjercicio ? *QueEjercicio : QStringLiteral("-1");
    QString numero = periodoSql(ejercicio);
    if (numero == QLatin1String("-1")) {
        ejercicio = QString::number(m_periodo);
        numero = ejercicio;
        if (QueEjercicio)
            *QueEjercicio = ejercicio;
    }
    ado::Recordset rs;
    // All earlier years come in ascending order, so the last row read is the year just before.
    openQuery(QStringLiteral("SELECT * FROM MV_EJERCICIOS WHERE PERIODO < ") + numero
                  + QStringLiteral(" ORDER BY PERIODO"),
              rs, ado::adOpenDynamic, ado::adLockOptimistic);
    // The first fiscal year has no earlier year and counts as closed.
    if (rs.EOF_())
        return true;
    QVariant cerrado;
    QVariant cierre;
    while (!rs.EOF_()) {
        cerrado = rs.value(QStringLiteral("Cerrado"));
        cierre = rs.value(QStringLiteral("Cierre"));
        rs.MoveNext();
    }
    // Either flag set to true counts as closed. For example, Cerrado false with Cierre false gives
    // false, while Cerrado false with Cierre Null raises.
    if (verdadero(cerrado) || verdadero(cierre))
        return true;
    // Neither flag true and one unknown: no answer can be given.
    if (cerrado.isNull() || cierre.isNull())
        platform::VbError::raise(platform::vbErrInvalidUseOfNull);
    return false;
}

// True when the period has any entry dated on or before NFecha_Desde, or on or after NFecha_Hasta.
// Entries dated exactly on either bound count as outside.
bool Lbc_Asiento::ExistenMovFueraPeriodo(const QString &Periodo, QString NFecha_Desde,
                                         QString NFecha_Hasta)
{
    ado::Recordset rs;
    bool resultado = false;
    const suite::UtilGeneral &util = suite::utilGeneral();
    // The statement is built inside the guard: a period that is no number is its error.
    platform::RunSteps({[&] {
                           // The recordset is closed after the read. A failure inside hasRow goes
                           // to the same named handler as the outer guard.
                           resultado = hasRow(
                               QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE PERIODO = ")
                                   + periodoSql(Periodo) + QStringLiteral(" AND (FECHA <= ")
                                   + util.FechaSQL(NFecha_Desde) + QStringLiteral(" OR FECHA >= ")
                                   + util.FechaSQL(NFecha_Hasta) + QStringLiteral(" )"),
                               rs, Manejador(QStringLiteral("ExistenMovFueraPeriodo")),
                               AfterRead::Close, ado::adOpenDynamic, ado::adLockOptimistic);
                       }},
                       Manejador(QStringLiteral("ExistenMovFueraPeriodo")));
    return resultado;
}

} // namespace rules
