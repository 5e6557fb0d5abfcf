// The report work-table members of both rule classes: they name the user and the error
// handler and hand the call to the installed generators; and KXDLL's look-ups of the
// ledger work table (cost-centre balances, exchange rates, copy-book titles).

#include "rules/GeneradoresReportes.h"
#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "rules/Reglas_Comun.h"

#include "startup/KXStuffContable.h"

namespace rules {

using namespace reglas;

namespace {

// The single installed generator set for the process. This file only stores the pointer and reads
// it, and never deletes it.
GeneradoresReportes *g_generadores = nullptr;

GeneradoresReportes &generadores(const char *miembro)
{
    // The member name appears only in the message; the error source is "KXDLL" even when an
    // Lbc_Asiento member calls.
    if (!g_generadores)
        throw platform::VbError(platform::vbErrInvalidCall,
                                QStringLiteral("%1: los generadores de reportes no están "
                                               "instalados")
                                    .arg(QLatin1String(miembro)),
                                QStringLiteral("KXDLL"));
    return *g_generadores;
}

// The rows belong to the class's user; when that is blank, to the user logged in at
// start-up. Never to an empty name: its delete would reach other users' blank rows.
QString usuarioDeReporte(const QString &propio)
{
    // A name made only of spaces counts as blank. The chosen name is returned untrimmed.
    if (!platform::Trim(propio).isEmpty())
        return propio;
    if (!platform::Trim(startup::gUsuarioActivo).isEmpty())
        return startup::gUsuarioActivo;
    throw platform::VbError(platform::vbErrInvalidCall,
                            QStringLiteral("No hay un usuario para el reporte: el usuario "
                                           "registrado está vacío."));
}

// Runs a member's hand-over under its handler, so a missing user or missing generators
// are reported as the member's own errors.
void entrega(const platform::ErrorHandler &manejador, const std::function<void()> &paso)
{
    // With a single step, any throw in the hand-over is reported under the member's own handler.
    platform::RunSteps({paso}, manejador);
}

// A sum of the cost-centre split, 0 when it is Null; every digit of the amount kept.
platform::Currency sumaCentro(const QString &sql)
{
    ado::Recordset rs;
    openQuery(sql, rs);
    // Zero is returned when the recordset is not open, has no row, or the sum is Null, as happens
    // when no line matches.
    const platform::Currency r =
        rs.State() == ado::adStateOpen && !rs.EOF_() && !rs.Fields(0).isNull()
        ? suite::utilGeneral().ConvierteImporte(rs.Fields(0).Value())
        : platform::Currency{};
    closeQuery(rs);
    return r;
}

} // namespace

// Passing nullptr uninstalls the generators, and every Genera member then fails with the "not
// installed" error.
void InstalaGeneradoresReportes(GeneradoresReportes *generadoresNuevos)
{
    g_generadores = generadoresNuevos;
}

GeneradoresReportes *generadoresReportes()
{
    return g_generadores;
}

QString SinCopiador()
{
    // Four characters of code 0xFF. Obtiene_Copiador returns this when no title range holds the
    // account, so callers test against it rather than against an empty text.
    return QString(4, QChar(0x00FF));
}

void KXDLL::GeneraAuxiliarSubdiarios(QString &Fecha_Desde, const QString &Fecha_Hasta,
                                     const QString &TipoSub,
                                     const std::optional<QVariant> &EsArchivoLegal)
{
    const auto manejador = Manejador(QStringLiteral("GeneraAuxiliarSubdiarios"));
    entrega(manejador, [&] {
        // KXDLL passes gUsuarioLogeado and itself in the context. The Lbc_Asiento variant passes
        // startup::gUsuarioActivo and no KXDLL.
        const ContextoReporte ctx{usuarioDeReporte(gUsuarioLogeado), manejador, this};
        generadores("GeneraAuxiliarSubdiarios")
            .Subdiarios(ctx, Fecha_Desde, Fecha_Hasta, TipoSub, EsArchivoLegal);
    });
}

void Lbc_Asiento::GeneraAuxiliarSubdiarios(QString &Fecha_Desde, const QString &Fecha_Hasta,
                                           const QString &TipoSub,
                                           const std::optional<QVariant> &EsArchivoLegal)
{
    const auto manejador = Manejador(QStringLiteral("GeneraAuxiliarSubdiarios"));
    entrega(manejador, [&] {
        const ContextoReporte ctx{usuarioDeReporte(startup::gUsuarioActivo), manejador, nullptr};
        generadores("GeneraAuxiliarSubdiarios")
            .Subdiarios(ctx, Fecha_Desde, Fecha_Hasta, TipoSub, EsArchivoLegal);
    });
}

void KXDLL::GeneraAuxiliarMayor(const QString &Ejercicio, const QString &Fecha_Desde,
                                const QString &Fecha_Hasta, bool EsMayor, bool AgrupaCcostos,
                                QStringList &gCcostos, const std::optional<QVariant> &CuentaDesde,
                                const std::optional<QVariant> &CuentaHasta,
                                const std::optional<QVariant> &TodosLosCopiadores,
                                const std::optional<QVariant> &EsArchivoLegal,
                                const QString &Moneda, bool CtaPorVto, bool CtaPorAplicacion,
                                const QString &lIn)
{
    const auto manejador = Manejador(QStringLiteral("GeneraAuxiliarMayor"));
    entrega(manejador, [&] {
        const ContextoReporte ctx{usuarioDeReporte(gUsuarioLogeado), manejador, this};
        // The optional and trailing arguments travel as one OpcionesMayor, in the order of the
        // parameters.
        OpcionesMayor op{CuentaDesde, CuentaHasta, TodosLosCopiadores, EsArchivoLegal,
                         Moneda,      CtaPorVto,   CtaPorAplicacion,   lIn};
        generadores("GeneraAuxiliarMayor")
            .Mayor(ctx, Ejercicio, Fecha_Desde, Fecha_Hasta, EsMayor, AgrupaCcostos, gCcostos, op);
    });
}

void KXDLL::GeneraAuxiliarSaldosMensuales(const QString &PeriodoDesde, const QString &PeriodoHasta,
                                          bool Ajustado)
{
    const auto manejador = Manejador(QStringLiteral("GeneraAuxiliarSaldosMensuales"));
    entrega(manejador, [&] {
        const ContextoReporte ctx{usuarioDeReporte(gUsuarioLogeado), manejador, this};
        generadores("GeneraAuxiliarSaldosMensuales")
            .SaldosMensuales(ctx, PeriodoDesde, PeriodoHasta, Ajustado);
    });
}

platform::Currency KXDLL::ObtieneSaldos(QString CCosto, QString Periodo, QString FechaDesde,
                                        QString FechaHasta, QString Cuenta,
                                        const std::optional<QVariant> &Tipo)
{
    suite::UtilGeneral &u = suite::utilGeneral();
    // An absent Tipo means "PERIODO". A Null Tipo becomes empty text, which matches neither type,
    // so the result is 0.
    const QString tipo =
        Tipo ? data::standardText(Tipo->isNull() ? QVariant(QString()) : *Tipo) : "PERIODO";
    // Debit minus credit of one cost centre and account in a period, under a further
    // condition on the lines.
    const auto par = [&](const QString &periodo, const QString &condicion) {
        const auto suma = [&](const char *lado) {
            return sumaCentro(
                QStringLiteral("SELECT SUM(IMPORTE) AS [LIMPORTE] FROM MV_ASIENTOSCCOSTO "
                               "WHERE RTRIM(LTRIM(CCOSTO)) = ")
                + literal(platform::Trim(CCosto)) + QStringLiteral(" AND RTRIM(LTRIM(PERIODO)) = ")
                + literal(platform::Trim(periodo)) + condicion
                + QStringLiteral(" AND [DEBE-HABER] = '%1'").arg(QLatin1String(lado))
                + QStringLiteral(" AND RTRIM(LTRIM(Cuenta)) = ")
                + literal(platform::Trim(Cuenta)));
        };
        // Debit minus credit, each summed separately through sumaCentro, so a missing side counts
        // as zero.
        return suma("D") - suma("H");
    };
    platform::Currency resultado;
    platform::Currency anterior;
    QString periodoPrevio = QStringLiteral("0");
    bool esAnterior = false;
    bool listo = false;
    platform::RunSteps(
        {
            [&] {
                // "PERIODO" means the lines of the period dated from FechaDesde to FechaHasta,
                // both included.
                if (compara(tipo, QStringLiteral("PERIODO")) == 0) {
                    resultado =
                        par(Periodo,
                            QStringLiteral(" AND FECHA >= ") + u.FechaSQL(FechaDesde)
                                + QStringLiteral(" AND FECHA <= ") + u.FechaSQL(FechaHasta));
                    listo = true;
                } else {
                    // Any type other than PERIODO or ANTERIOR ends here with a result of 0.
                    esAnterior = compara(tipo, QStringLiteral("ANTERIOR")) == 0;
                    listo = !esAnterior;
                }
            },
            [&] {
                if (listo)
                    return;
                // Periodo "3" makes the previous period "2", whose whole balance is taken without
                // any date condition. Period 1 keeps "0", so nothing is carried.
                if (platform::Val(Periodo) > 1)
                    periodoPrevio = platform::NumberText(platform::Val(Periodo) - 1);
                if (platform::Val(periodoPrevio) > 0)
                    anterior = par(periodoPrevio, QString());
            },
            [&] {
                if (listo)
                    return;
                // From the first day of the fiscal year the prior year alone is carried.
                const QVariant desde =
                    data::gDB().DatosTabla(QStringLiteral("MV_EJERCICIOS"),
                                           platform::Trim(Periodo), QStringLiteral("FECHA DESDE"),
                                           QStringLiteral("PERIODO"), 3, QString(), true, false);
                const auto inicio = fechaDe(desde);
                const auto pedido = platform::DateTimeFromText(FechaDesde);
                // Only the date parts are compared. When FechaDesde is the first day of the year,
                // the lines of this period before it would add nothing.
                if (inicio && pedido && inicio->date() == pedido->date()) {
                    resultado = anterior;
                    return;
                }
                // Otherwise the result is the carried balance plus this period's lines dated
                // before FechaDesde.
                resultado = anterior
                    + par(Periodo, QStringLiteral(" AND FECHA < ") + u.FechaSQL(FechaDesde));
            },
        },
        Manejador(QStringLiteral("ObtieneSaldos")));
    return resultado;
}

double KXDLL::ObtieneCotizacion(const QVariant &Id, const QString &Moneda)
{
    // A Null, empty or "0" Id needs no conversion and gives a rate of 1.
    const QString id = Id.isNull() ? QString() : data::standardText(Id);
    if (id == QLatin1String("0") || id.isEmpty())
        return 1;
    ado::Recordset rs;
    double resultado = 0;
    platform::RunSteps(
        {
            [&] {
                openQuery(QStringLiteral("SELECT * FROM TA_COTIZACION WHERE ID = ")
                              + wholeNumberLiteral(id, QStringLiteral("La cotización")),
                          rs);
            },
            [&] {
                // An Id with no row also gives 1.
                if (rs.EOF_()) {
                    resultado = 1;
                    return;
                }
                // A currency without its rate column (or without a rate) cannot be
                // converted: the field read fails and the handler decides.
                resultado = platform::CCur(
                    textoEstricto(rs.value(QStringLiteral("MONEDA") + platform::Trim(Moneda)))
                        .toDouble());
            },
        },
        Manejador(QStringLiteral("ObtieneCotizacion")));
    // The recordset is closed quietly whether or not a step failed.
    closeQuietly(rs);
    return resultado;
}

QString KXDLL::Obtiene_Copiador(const QString &Cuenta)
{
    ado::Recordset rs;
    QString resultado;
    platform::RunSteps(
        {
            [&] {
                openQuery(QStringLiteral("SELECT * FROM TA_TITCOPIADORES ORDER BY CODIGO"), rs);
            },
            [&] {
                // The first title by code whose range holds the account, compared as text.
                for (; !rs.EOF_(); rs.MoveNext()) {
                    const QVariant desde = rs.value(QStringLiteral("Desde"));
                    const QVariant hasta = rs.value(QStringLiteral("Hasta"));
                    if (desde.isNull() || hasta.isNull())
                        continue;
                    if (compara(Cuenta, desde.toString()) >= 0
                        && compara(Cuenta, hasta.toString()) <= 0) {
                        resultado = texto(rs.value(QStringLiteral("CODIGO")));
                        return;
                    }
                }
                resultado = SinCopiador();
            },
        },
        Manejador(QStringLiteral("Obtiene_Copiador")));
    closeQuietly(rs);
    return resultado;
}

platform::Currency
GeneradoresReportes::ObtieneSaldos(KXDLL &k, const QString &CCosto, const QString &Periodo,
                                   const QString &FechaDesde, const QString &FechaHasta,
                                   const QString &Cuenta, const std::optional<QVariant> &Tipo)
{
    // These three members let the generators reach KXDLL's look-ups through a KXDLL they are
    // handed.
    return k.ObtieneSaldos(CCosto, Periodo, FechaDesde, FechaHasta, Cuenta, Tipo);
}

double GeneradoresReportes::ObtieneCotizacion(KXDLL &k, const QVariant &Id, const QString &Moneda)
{
    return k.ObtieneCotizacion(Id, Moneda);
}

QString GeneradoresReportes::Obtiene_Copiador(KXDLL &k, const QString &Cuenta)
{
    return k.Obtiene_Copiador(Cuenta);
}

} // namespace rules
