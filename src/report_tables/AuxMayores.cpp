// AUX_MAYORES: the general-ledger detail, the trial balance and the cost-centre ledger of
// one user. The account mode builds its rows set-wise, one statement per stretch of
// accounts (the stop question is asked between stretches, a fraction of a second apart);
// the cost-centre mode follows the split of the journal lines one by one.

#include "report_tables/Comun.h"
#include "report_tables/CondicionCuentas.h"
#include "report_tables/Log.h"

#include "rules/KXDLL.h"

#include "data/DB_Dll.h"
#include "data/ValueText.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>

namespace report_tables {

namespace {

const QString kPreguntaAbortar = QStringLiteral("¿Realmente desea Abortar el Proceso?");

// An optional account bound that is given and not blank, trimmed; empty otherwise.
QString optionalBound(const std::optional<QVariant> &v)
{
    if (!v || v->isNull() || !v->isValid())
        return QString();
    return platform::Trim(data::standardText(*v));
}

// The account condition of the account mode: the range, or the caller's list in its
// place.
QString condicionCuentas(const rules::OpcionesMayor &op, const QString &columna)
{
    if (!platform::Trim(op.lIn).isEmpty())
        return condicionLista(op.lIn, columna);
    QString c;
    if (!optionalBound(op.CuentaDesde).isEmpty())
        c += QStringLiteral(" AND %1 >= ").arg(columna) + literal(optionalBound(op.CuentaDesde));
    if (!optionalBound(op.CuentaHasta).isEmpty())
        c += QStringLiteral(" AND %1 <= ").arg(columna) + literal(optionalBound(op.CuentaHasta));
    return c;
}

// The pieces every statement of one account-mode run shares.
struct Plan {
    QString usuario; // literal
    QString d1, d2;  // date literals
    QString cond;    // on l.CUENTA
    QString sinCopiador;
    bool extranjera = false; // balances converted line by line
    QString tasa = QStringLiteral("1");
    QString unionTasa; // the join that brings the quotation of a line
    bool porVto = false;
    bool porAplicacion = false;
};

// In the local currency every amount is the journal's money: dividing it by 1 and rounding
// it (or its sums) to 4 decimals gives it back unchanged, so neither is asked of it.
bool enMonedaLocal(const Plan &p)
{
    return p.tasa == QStringLiteral("1") && !p.porAplicacion;
}

QString redondeado(const Plan &p, const QString &x)
{
    return enMonedaLocal(p) ? x : QStringLiteral("ROUND(%1, 4)").arg(x);
}

// The copy-book title of an account: the first title by code whose range holds it (a title
// without a code gives the empty text), the no-title code when none does.
QString tituloCopiador(const Plan &p, const QString &cuenta)
{
    return QStringLiteral("ISNULL((SELECT TOP 1 ISNULL(t.CODIGO, '') FROM TA_TITCOPIADORES t "
                          "WHERE %1 >= t.Desde AND %1 <= t.Hasta ORDER BY t.CODIGO), %2)")
        .arg(cuenta, p.sinCopiador);
}

// The stretch's accounts that moved in the period, with their balances (and, for the
// ledger, their copy-book title and the period's and closing balances, worked out once for
// every line of the account).
QString movedAccountsSql(const Plan &p, const QString &tramo, bool conTitulo)
{
    const QString v = p.extranjera
        ? QStringLiteral("ROUND(ISNULL(l.IMPORTE, 0) / %1, 4)").arg(p.tasa)
        : QStringLiteral("l.IMPORTE");
    const auto suma = [&](const QString &cuando, const char *lado) {
        return QStringLiteral("SUM(CASE WHEN %1 AND l.[DEBE-HABER] = '%2' THEN %3 ELSE 0 END)")
            .arg(cuando, QLatin1String(lado), v);
    };
    const QString antes = QStringLiteral("l.FECHA < ") + p.d1;
    const QString durante = QStringLiteral("l.FECHA >= ") + p.d1;
    QString sql = QStringLiteral("(SELECT x.CUENTA, ROUND(x.AD - x.AH, 4) AS ANT, "
                                 "ROUND(x.PD, 4) AS DEBE, ROUND(x.PH, 4) AS HABER");
    if (conTitulo) {
        const QString periodo = redondeado(p, QStringLiteral("ROUND(x.PD, 4) - ROUND(x.PH, 4)"));
        sql += QStringLiteral(", ") + tituloCopiador(p, QStringLiteral("x.CUENTA"))
            + QStringLiteral(" AS TIT, ") + periodo + QStringLiteral(" AS PER, ")
            + redondeado(p, QStringLiteral("ROUND(x.AD - x.AH, 4) + ") + periodo)
            + QStringLiteral(" AS ACT");
    }
    sql += QStringLiteral(" FROM (SELECT l.CUENTA, ") + suma(antes, "D")
        + QStringLiteral(" AS AD, ") + suma(antes, "H") + QStringLiteral(" AS AH, ")
        + suma(durante, "D") + QStringLiteral(" AS PD, ") + suma(durante, "H")
        + QStringLiteral(" AS PH, SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS N FROM MV_ASIENTOS l")
              .arg(durante)
        + (p.extranjera ? p.unionTasa : QString()) + QStringLiteral(" WHERE l.FECHA <= ") + p.d2
        + QStringLiteral(" AND (l.ESRESUMEN = 0)") + tramo + p.cond
        + QStringLiteral(" GROUP BY l.CUENTA) x WHERE x.N > 0)");
    return sql;
}

QString sentenciaBalance(const Plan &p, const Tramo &t)
{
    return QStringLiteral("INSERT INTO AUX_MAYORES (CUENTA, Usuario, Saldo_Anterior, "
                          "[Importe-Debe], [Importe-Haber], Saldo_Actual) SELECT b.CUENTA, ")
        + p.usuario
        + QStringLiteral(", b.ANT, b.DEBE, b.HABER, ROUND(b.ANT + b.DEBE - b.HABER, 4) FROM ")
        + movedAccountsSql(p, condicionTramo(t, QStringLiteral("l.CUENTA")), false)
        + QStringLiteral(" b ORDER BY b.CUENTA");
}

// The order of an account's movement lines in the variant (before their applications).
QStringList ordenLineas(const Plan &p)
{
    QStringList orden;
    if (p.porVto)
        orden << QStringLiteral("l.vencimiento");
    orden << QStringLiteral("l.FECHA") << QStringLiteral("l.TC") << QStringLiteral("l.SUCURSAL")
          << QStringLiteral("l.NUMERO") << QStringLiteral("l.LETRA") << QStringLiteral("l.PERIODO")
          << QStringLiteral("l.MES_OPERATIVO") << QStringLiteral("l.[NUMERO ASIENTO]")
          << QStringLiteral("l.TIPO_REG") << QStringLiteral("l.SECUENCIA");
    return orden;
}

// The last movement line a stretch wrote: its account, date and entry number.
QString sentenciaUltimaLinea(const Plan &p, const Tramo &t)
{
    QStringList orden{QStringLiteral("l.CUENTA")};
    orden << ordenLineas(p);
    for (QString &o : orden)
        o += QStringLiteral(" DESC");
    return QStringLiteral("SELECT TOP 1 l.CUENTA, l.FECHA, l.[NUMERO ASIENTO] FROM MV_ASIENTOS l")
        + (p.porAplicacion ? QStringLiteral(" INNER JOIN PLANOR pl ON l.CUENTA = pl.CODIGO")
                           : QString())
        + QStringLiteral(" WHERE l.FECHA >= ") + p.d1 + QStringLiteral(" AND l.FECHA <= ") + p.d2
        + QStringLiteral(" AND (l.ESRESUMEN = 0)") + condicionTramo(t, QStringLiteral("l.CUENTA"))
        + p.cond + QStringLiteral(" ORDER BY ") + orden.join(QStringLiteral(", "));
}

// Header and movement rows of a stretch, in the order they are read: by account, the
// header first, then the lines in the order of the variant, the running balance moved by
// each.
QString sentenciaMayor(const Plan &p, const Tramo &t)
{
    const QString tramo = condicionTramo(t, QStringLiteral("l.CUENTA"));
    const QString b = movedAccountsSql(p, tramo, true);
    QStringList orden = ordenLineas(p);
    if (p.porAplicacion)
        orden << QStringLiteral("ap.ID");
    QStringList claves, nulos, externas;
    for (int i = 0; i < orden.size(); ++i) {
        claves << QStringLiteral("%1 AS O%2").arg(orden.at(i)).arg(i);
        nulos << QStringLiteral("NULL AS O%1").arg(i);
        externas << QStringLiteral("u.O%1").arg(i);
    }
    const QString base = p.porAplicacion
        ? QStringLiteral("ISNULL(ap.IMPORTE, ISNULL(l.IMPORTE, 0))")
        : QStringLiteral("ISNULL(l.IMPORTE, 0)");
    const QString monto =
        enMonedaLocal(p) ? base : QStringLiteral("ROUND(%1 / %2, 4)").arg(base, p.tasa);
    const QString debe = QStringLiteral("l.[DEBE-HABER] = 'D'");
    const QString vto = p.porVto ? QStringLiteral("CAST(ISNULL(l.vencimiento, l.FECHA) AS date)")
                                 : QStringLiteral("CAST(l.vencimiento AS date)");
    // The application's columns are written only by application (NULL otherwise).
    QString aplicacion, columnasAplicacion, valoresAplicacion, nulosAplicacion;
    if (p.porAplicacion) {
        columnasAplicacion = QStringLiteral(", AP_TCO, AP_SUCURSAL, AP_NUMERO, AP_LETRA");
        valoresAplicacion = QStringLiteral(", u.APT, u.APS, u.APN, u.APL");
        nulosAplicacion = QStringLiteral("NULL AS APT, NULL AS APS, NULL AS APN, NULL AS APL, ");
        const auto ap = [](const char *propio, const char *origen) {
            return QStringLiteral("CASE WHEN ISNULL(ap.TCO_ORIGEN, '') = '' THEN l.%1 ELSE "
                                  "ap.%2 END")
                .arg(QLatin1String(propio), QLatin1String(origen));
        };
        aplicacion = ap("TC", "TCO_ORIGEN") + QStringLiteral(", ")
            + ap("SUCURSAL", "SUCURSAL_ORIGEN") + QStringLiteral(", ")
            + ap("NUMERO", "NUMERO_ORIGEN") + QStringLiteral(", ") + ap("LETRA", "LETRA_ORIGEN")
            + QStringLiteral(", ");
    }
    // The header carries the account's balances: the opening one as the first amount of the
    // running sum (each line's balance is that sum alone), the title, the period's and the
    // closing balance, which every line takes from it in the same pass.
    const QString cabecera =
        QStringLiteral("SELECT 0 AS K, b.CUENTA, NULL AS NA, NULL AS FE, NULL AS DET, NULL AS TC, "
                       "NULL AS SUC, NULL AS NUM, NULL AS LET, NULL AS NCB, NULL AS ODC, "
                       "NULL AS IDV, b.TIT, NULL AS DEBE, NULL AS HABER, b.ANT AS MOV, b.ANT, "
                       "b.PER, b.ACT, NULL AS TREG, NULL AS VTO, NULL AS CONVTO, ")
        + nulosAplicacion + nulos.join(QStringLiteral(", ")) + QStringLiteral(" FROM b");
    QString movimientos =
        QStringLiteral("SELECT 1, l.CUENTA, l.[NUMERO ASIENTO], CAST(l.FECHA AS date), "
                       "CASE WHEN LTRIM(RTRIM(ISNULL(l.DETALLE, ''))) = '' THEN '  ' "
                       "ELSE REPLACE(LTRIM(RTRIM(l.DETALLE)), '''', '') END, "
                       "ISNULL(l.TC, ''), ISNULL(l.SUCURSAL, ''), ISNULL(l.NUMERO, ''), "
                       "ISNULL(l.LETRA, ''), LTRIM(RTRIM(ISNULL(l.NroComprobanteBancario, ''))), "
                       "LTRIM(RTRIM(ISNULL(l.OrdenDeCompra, ''))), ISNULL(l.IdVendedor, ''), "
                       "NULL, ")
        + QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END, CASE WHEN %1 THEN 0 ELSE %2 END, "
                         "CASE WHEN %1 THEN %2 ELSE -%2 END, ")
              .arg(debe, monto)
        + QStringLiteral("NULL, NULL, NULL, LTRIM(RTRIM(ISNULL(l.TIPO_REG, ''))), ") + vto
        + QStringLiteral(", CASE WHEN l.vencimiento IS NULL THEN 'N' ELSE 'S' END, ") + aplicacion
        + claves.join(QStringLiteral(", ")) + QStringLiteral(" FROM MV_ASIENTOS l") + p.unionTasa;
    if (p.porAplicacion)
        movimientos +=
            QStringLiteral(" INNER JOIN PLANOR pl ON l.CUENTA = pl.CODIGO LEFT OUTER JOIN "
                           "V_MV_APLICACIONES_SIN_REMITOS_ASOCIADOS ap ON l.LETRA = ap.Letra "
                           "AND l.NUMERO = ap.NUMERO AND l.SUCURSAL = ap.SUCURSAL AND "
                           "l.TC = ap.TC AND l.CUENTA = ap.Cuenta");
    // The lines of b's accounts: they are the stretch's lines the conditions choose. Named
    // as a set, not joined: for a join the embedded engine first scanned the whole journal for
    // every stretch (a Bloom filter of b's accounts).
    movimientos += QStringLiteral(" WHERE l.CUENTA IN (SELECT b.CUENTA FROM b) AND l.FECHA >= ")
        + p.d1 + QStringLiteral(" AND l.FECHA <= ") + p.d2
        + QStringLiteral(" AND (l.ESRESUMEN = 0)");
    const QString ordenExterno = QStringLiteral("u.K, ") + externas.join(QStringLiteral(", "));
    const QString ventana = QStringLiteral(" OVER (PARTITION BY u.CUENTA ORDER BY ") + ordenExterno
        + QStringLiteral(" ROWS UNBOUNDED PRECEDING)");
    // The balances are worked out once, for the header and for every line of the account.
    return QStringLiteral("WITH b AS ") + b
        + QStringLiteral(" INSERT INTO AUX_MAYORES (Usuario, CUENTA, [NUMERO ASIENTO], Fecha, "
                         "Detalle, TC, SUCURSAL, NUMERO, Letra, NroComprobanteBancario, "
                         "OrdenDeCompra, IdVendedor, TituloCopiador, [Importe-Debe], "
                         "[Importe-Haber], SALDO_PARCIAL, Saldo_Anterior, Saldo_Periodo, "
                         "Saldo_Actual, Tipo_Reg, vencimiento, ConVto")
        + columnasAplicacion + QStringLiteral(") SELECT ") + p.usuario
        + QStringLiteral(", u.CUENTA, u.NA, u.FE, u.DET, u.TC, u.SUC, u.NUM, u.LET, u.NCB, "
                         "u.ODC, u.IDV, MAX(u.TIT)")
        + ventana + QStringLiteral(", u.DEBE, u.HABER, CASE WHEN u.K = 1 THEN ")
        + redondeado(p, QStringLiteral("SUM(u.MOV)") + ventana)
        + QStringLiteral(" END, u.ANT, CASE WHEN u.K = 1 THEN MAX(u.PER)") + ventana
        + QStringLiteral(" END, CASE WHEN u.K = 1 THEN MAX(u.ACT)") + ventana
        + QStringLiteral(" END, u.TREG, u.VTO, u.CONVTO") + valoresAplicacion
        + QStringLiteral(" FROM (") + cabecera + QStringLiteral(" UNION ALL ") + movimientos
        + QStringLiteral(") u ORDER BY u.CUENTA, ") + ordenExterno;
}

// The accounts with a movement line without amount in the period, read once for the run
// (a query per stretch cost the ledger a third of its time at 5,000 accounts). Such a line
// cannot be written: its stretch goes to the guard first (going on writes it as 0).
QStringList cuentasSinImporte(const Plan &p)
{
    ado::Recordset rs = consulta(
        QStringLiteral("SELECT DISTINCT l.CUENTA FROM MV_ASIENTOS l")
        + (p.porAplicacion ? QStringLiteral(" INNER JOIN PLANOR pl ON l.CUENTA = pl.CODIGO")
                           : QString())
        + QStringLiteral(" WHERE l.FECHA >= ") + p.d1 + QStringLiteral(" AND l.FECHA <= ") + p.d2
        + QStringLiteral(" AND (l.ESRESUMEN = 0)") + p.cond
        + QStringLiteral(" AND l.IMPORTE IS NULL"));
    QStringList r;
    for (; !rs.EOF_(); rs.MoveNext())
        r << data::standardText(rs.Fields(0).Value());
    return r;
}

// Whether one of the codes lies in the stretch, compared as the stretch's condition does.
bool enTramo(const QStringList &codigos, const Tramo &t)
{
    return std::any_of(codigos.cbegin(), codigos.cend(), [&](const QString &c) {
        return (t.desde.isEmpty() || c.compare(t.desde, Qt::CaseInsensitive) >= 0)
            && (t.hasta.isEmpty() || c.compare(t.hasta, Qt::CaseInsensitive) < 0);
    });
}

// When no account moved in the period: one row per account that moved before it, with
// its balance carried forward (never converted).
QString sentenciaSaldosPrevios(const Plan &p)
{
    return QStringLiteral("INSERT INTO AUX_MAYORES (Usuario, CUENTA, Saldo_Anterior, "
                          "Saldo_Actual, TituloCopiador) SELECT ")
        + p.usuario + QStringLiteral(", x.CUENTA, x.ANT, x.ANT, ")
        + tituloCopiador(p, QStringLiteral("x.CUENTA"))
        + QStringLiteral(" FROM (SELECT l.CUENTA, ROUND(SUM(CASE WHEN l.FECHA < %1 AND "
                         "l.[DEBE-HABER] = 'D' THEN l.IMPORTE ELSE 0 END) - SUM(CASE WHEN "
                         "l.FECHA < %1 AND l.[DEBE-HABER] = 'H' THEN l.IMPORTE ELSE 0 END), 4) "
                         "AS ANT FROM MV_ASIENTOS l WHERE l.FECHA <= %1 AND (l.ESRESUMEN = 0)")
              .arg(p.d1)
        + p.cond + QStringLiteral(" GROUP BY l.CUENTA) x ORDER BY x.CUENTA");
}

// Whether any account the run asks for moved between the report dates.
bool algoMovido(const Plan &p)
{
    return !consulta(QStringLiteral("SELECT TOP 1 l.CUENTA FROM MV_ASIENTOS l WHERE l.FECHA >= ")
                     + p.d1 + QStringLiteral(" AND l.FECHA <= ") + p.d2
                     + QStringLiteral(" AND (l.ESRESUMEN = 0)") + p.cond)
                .EOF_();
}

// The quotations the run names must give a rate: refused before any row is written. A line
// that names none (no id, 0, or one the table lacks) is divided by 1.
void compruebaCotizaciones(const Plan &p, const QString &moneda, bool hayColumna)
{
    const QString enPeriodo = QStringLiteral("l.FECHA >= %1 AND l.FECHA <= %2").arg(p.d1, p.d2);
    // A foreign-currency run converts the balances too: every line up to the end of the
    // period of each account that moved.
    const QString alcance = p.extranjera
        ? QStringLiteral("l.FECHA <= %1 AND (l.ESRESUMEN = 0)%2 AND EXISTS (SELECT 1 FROM "
                         "MV_ASIENTOS m WHERE m.CUENTA = l.CUENTA AND m.FECHA >= %3 AND "
                         "m.FECHA <= %1 AND (m.ESRESUMEN = 0))")
              .arg(p.d2, p.cond, p.d1)
        : enPeriodo + QStringLiteral(" AND (l.ESRESUMEN = 0)") + p.cond;
    const QString conCotizacion =
        QStringLiteral("l.ID_Cotiz IS NOT NULL AND l.ID_Cotiz <> 0 AND q.ID IS NOT NULL");
    const QString mala = hayColumna
        ? conCotizacion + QStringLiteral(" AND (q.MONEDA%1 IS NULL OR q.MONEDA%1 = 0)").arg(moneda)
        : conCotizacion;
    ado::Recordset rs = consulta(
        QStringLiteral("SELECT TOP 1 l.CUENTA, l.ID_Cotiz FROM MV_ASIENTOS l "
                       "LEFT OUTER JOIN TA_COTIZACION q ON q.ID = l.ID_Cotiz WHERE ")
        + alcance + QStringLiteral(" AND (") + mala + QStringLiteral(") ORDER BY l.CUENTA"));
    if (rs.EOF_())
        return;
    const QString cuenta = platform::Trim(data::standardText(rs.value(QStringLiteral("CUENTA"))));
    const QVariant id = rs.value(QStringLiteral("ID_Cotiz"));
    if (!hayColumna)
        throw platform::VbError(
            ado::adErrItemNotFound,
            QStringLiteral("La moneda %1 no tiene columna en TA_COTIZACION.").arg(moneda));
    throw platform::VbError(platform::vbErrInvalidCall,
                            QStringLiteral("La cotización %1 no tiene tasa para la moneda %2 "
                                           "(cuenta %3).")
                                .arg(data::standardText(id), moneda, cuenta));
}

Plan armaPlan(const rules::ContextoReporte &ctx, const QString &Fecha_Desde,
              const QString &Fecha_Hasta, const rules::OpcionesMayor &op)
{
    Plan p;
    p.usuario = literal(ctx.usuario);
    p.d1 = fechaSql(Fecha_Desde);
    p.d2 = fechaSql(Fecha_Hasta);
    p.cond = condicionCuentas(op, QStringLiteral("l.CUENTA"));
    p.sinCopiador = literal(rules::SinCopiador());
    p.porVto = op.CtaPorVto;
    p.porAplicacion = op.CtaPorAplicacion && !op.CtaPorVto;
    p.extranjera = platform::Val(op.Moneda) > 1;
    const QString moneda = platform::Trim(op.Moneda);
    // No currency asked: the report is in the local currency and nothing is divided.
    if (moneda.isEmpty())
        return p;
    // The code names a column: only a plain code may get there.
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9_]{1,20}$"));
    if (!forma.match(moneda).hasMatch())
        throw platform::VbError(platform::vbErrInvalidCall,
                                QStringLiteral("La moneda \"%1\" no es válida.").arg(moneda));
    const bool hayColumna = data::gDB().ExisteCampoDB(QStringLiteral("TA_COTIZACION"),
                                                      QStringLiteral("MONEDA") + moneda);
    compruebaCotizaciones(p, moneda, hayColumna);
    if (hayColumna) {
        p.tasa = QStringLiteral("(CASE WHEN l.ID_Cotiz IS NULL OR l.ID_Cotiz = 0 OR q.ID IS NULL "
                                "THEN 1 ELSE q.MONEDA%1 END)")
                     .arg(moneda);
        p.unionTasa = QStringLiteral(" LEFT OUTER JOIN TA_COTIZACION q ON q.ID = l.ID_Cotiz");
    }
    return p;
}

// Whether a cost-centre line is passed over: its account outside the range asked (a bound
// left blank asks nothing), or its date outside the report's days.
bool fueraDelReporte(const QString &cuenta, const QString &desde, const QString &hasta,
                     const QVariant &fecha, const QDateTime &fechaDesde,
                     const QDateTime &fechaHasta)
{
    if (!desde.isEmpty() && cuenta.compare(desde, Qt::CaseInsensitive) < 0)
        return true;
    if (!hasta.isEmpty() && cuenta.compare(hasta, Qt::CaseInsensitive) > 0)
        return true;
    if (fecha.isNull())
        return false;
    const QDate dia = fecha.toDateTime().date();
    return dia < fechaDesde.date() || dia > fechaHasta.date();
}

// The account mode's rows, stretch by stretch, each stretch asked about a stop before it is
// written.
void escribeTramos(Corrida &corrida, const Plan &plan, bool EsMayor, const QStringList &sinImporte,
                   const QString &texto, const QString &textoTrasNo)
{
    TramosPorTiempo cortes;
    bool quedan = true;
    while (quedan && corrida.sigue() && !corrida.detenida()) {
        std::optional<Tramo> t;
        corrida.pasos({
            [&] {
                t = cortes.siguiente();
                quedan = t.has_value();
            },
            [&] {
                if (t && corrida.avanza(texto, t->primero, kPreguntaAbortar, textoTrasNo))
                    corrida.detiene(); // the rows of the accounts before this one stay
            },
            [&] {
                if (t && enTramo(sinImporte, *t))
                    platform::VbError::raise(platform::vbErrInvalidUseOfNull);
            },
            [&] {
                if (!t)
                    return;
                QElapsedTimer reloj;
                reloj.start();
                const long filas =
                    ejecuta(EsMayor ? sentenciaMayor(plan, *t) : sentenciaBalance(plan, *t));
                // A stretch is written at once: its last line is the one the window shows,
                // as it would while that line was written.
                if (EsMayor && filas > 0) {
                    ado::Recordset rs = consulta(sentenciaUltimaLinea(plan, *t));
                    if (!rs.EOF_())
                        corrida.muestraLinea(texto, data::standardText(rs.Fields(0).Value()),
                                             data::standardText(rs.Fields(1).Value())
                                                 + QStringLiteral("       -          ")
                                                 + data::standardText(rs.Fields(2).Value()));
                }
                cortes.tomo(double(reloj.nsecsElapsed()) / 1e9);
            },
        });
    }
}

} // namespace

void Generadores::Mayor(const rules::ContextoReporte &ctx, const QString &Ejercicio,
                        const QString &Fecha_Desde, const QString &Fecha_Hasta, bool EsMayor,
                        bool AgrupaCcostos, QStringList &gCcostos, const rules::OpcionesMayor &op)
{
    Corrida corrida(ctx);
    bool legal = false;
    // The delete stands alone: whatever ends the run, the user's previous report is gone.
    if (!corrida.pasos({
            [&] { borraFilasUsuario(QStringLiteral("AUX_MAYORES"), ctx.usuario); },
            [&] { legal = esVerdadero(op.EsArchivoLegal); },
        }))
        return;
    const bool conCancelar = !(EsMayor && legal);

    if (AgrupaCcostos) {
        MayorCentrosDeCosto(ctx, Ejercicio, Fecha_Desde, Fecha_Hasta, conCancelar, gCcostos, op,
                            corrida);
        return;
    }

    // Each stretch's rows stand by themselves once written: a stop or an error keeps the
    // rows of the accounts before.
    Plan plan;
    bool nadaMovido = false;
    QStringList sinImporte;
    if (!corrida.pasos({[&] { plan = armaPlan(ctx, Fecha_Desde, Fecha_Hasta, op); },
                        [&] { nadaMovido = !algoMovido(plan); },
                        [&] {
                            if (EsMayor && !nadaMovido)
                                sinImporte = cuentasSinImporte(plan);
                        }}))
        return;

    // No account moved in the period: the balances carried forward are written at once,
    // with no progress window, busy pointer or stop to offer (a stop there left the ledger
    // without them).
    if (nadaMovido) {
        if (EsMayor)
            corrida.pasos({[&] { ejecuta(sentenciaSaldosPrevios(plan)); }});
        if (corrida.sigue())
            corrida.termina();
        return;
    }

    QString titulo = QStringLiteral("Generando Balance de Sumas y Saldos");
    if (EsMayor)
        titulo = esVerdadero(op.TodosLosCopiadores)
            ? QStringLiteral("Generando Reporte Copiadores")
            : QStringLiteral("Generando Reporte de Cuentas");
    const QString texto = legal ? QStringLiteral("Procesando") : titulo;
    const QString textoTrasNo = legal ? QStringLiteral("Procesando Cuenta") : titulo;
    corrida.iniciaProgreso(titulo, conCancelar);
    corrida.muestraEspera(true);

    escribeTramos(corrida, plan, EsMayor, sinImporte, texto, textoTrasNo);
    if (corrida.sigue())
        corrida.termina();
}

void Generadores::MayorCentrosDeCosto(const rules::ContextoReporte &ctx, const QString &Ejercicio,
                                      const QString &Fecha_Desde, const QString &Fecha_Hasta,
                                      bool conCancelar, QStringList &gCcostos,
                                      const rules::OpcionesMayor &op, Corrida &corrida)
{
    suite::UtilGeneral &u = suite::utilGeneral();
    data::DB_Dll &db = data::gDB();
    const QString desde = optionalBound(op.CuentaDesde);
    const QString hasta = optionalBound(op.CuentaHasta);
    QDateTime fechaDesde, fechaHasta;
    if (!corrida.pasos({[&] { corrida.iniciaTransaccion(); },
                        [&] {
                            if (!ctx.reglas)
                                throw platform::VbError(
                                    platform::vbErrInvalidCall,
                                    QStringLiteral("El mayor por centro de costo necesita "
                                                   "la clase de reglas."));
                            const auto a = platform::DateTimeFromText(Fecha_Desde);
                            const auto b = platform::DateTimeFromText(Fecha_Hasta);
                            if (!a || !b)
                                throw platform::VbError(
                                    platform::vbErrTypeMismatch,
                                    QStringLiteral("Las fechas del reporte no son válidas."));
                            fechaDesde = *a;
                            fechaHasta = *b;
                            corrida.iniciaProgreso(QStringLiteral("Generando el Reporte"),
                                                   conCancelar);
                        },
                        // A list with no elements has no bounds to read.
                        [&] {
                            if (gCcostos.isEmpty())
                                platform::VbError::raise(platform::vbErrSubscriptOutOfRange);
                        }}))
        return;

    QString ultimoCentro, ultimaCuenta;
    platform::Currency anterior, periodo, parcial;
    std::vector<std::function<void()>> pasos;
    for (const QString &entrada : gCcostos) {
        if (u.EstaVacio(entrada) || platform::Trim(entrada).isEmpty())
            continue;
        pasos.emplace_back([&, entrada] {
            ado::Recordset rs = consulta(
                QStringLiteral("SELECT * FROM MV_ASIENTOSCCOSTO WHERE RTRIM(LTRIM(CCOSTO)) = ")
                + literal(platform::Trim(entrada))
                + QStringLiteral(" AND RTRIM(LTRIM(PERIODO)) = ")
                + literal(platform::Trim(Ejercicio))
                + QStringLiteral(" ORDER BY CCOSTO, CUENTA, FECHA, [NUMERO ASIENTO]"));
            for (; !rs.EOF_() && !corrida.detenida(); rs.MoveNext()) {
                const QString cuenta = platform::Trim(data::standardText(rs.value("Cuenta")));
                const QString centro = platform::Trim(data::standardText(rs.value("CCosto")));
                const QVariant fecha = rs.value("fecha");
                if (fueraDelReporte(cuenta, desde, hasta, fecha, fechaDesde, fechaHasta))
                    continue;
                if (corrida.avanza(entrada, cuenta, kPreguntaAbortar, entrada)) {
                    corrida.detiene();
                    return;
                }
                const QString ccostoLeido = data::standardText(rs.value("CCosto"));
                const QString cuentaLeida = data::standardText(rs.value("Cuenta"));
                if (centro.compare(ultimoCentro, Qt::CaseInsensitive) != 0
                    || cuenta.compare(ultimaCuenta, Qt::CaseInsensitive) != 0) {
                    anterior = ObtieneSaldos(*ctx.reglas, ccostoLeido, Ejercicio, Fecha_Desde,
                                             Fecha_Hasta, cuentaLeida,
                                             QVariant(QStringLiteral("ANTERIOR")));
                    periodo = ObtieneSaldos(*ctx.reglas, ccostoLeido, Ejercicio, Fecha_Desde,
                                            Fecha_Hasta, cuentaLeida);
                    parcial = anterior;
                }
                const QVariant na = rs.value("numero asiento");
                const QString treg = data::standardText(rs.value("Tipo_Reg"));
                const QString per = data::standardText(rs.value("Periodo"));
                const QString mes = data::standardText(rs.value("Mes_Operativo"));
                const auto dato = [&](const char *campo) {
                    return literal(data::standardText(u.ValorNoNulo(ctx.reglas->DatosMvAsientos(
                        na, treg, per, mes, cuentaLeida, QLatin1String(campo)))));
                };
                const platform::Currency monto = u.ConvierteImporte(rs.value("Importe"));
                const bool esDebe =
                    data::standardText(rs.value("Debe-Haber")).compare("D", Qt::CaseInsensitive)
                    == 0;
                parcial = esDebe ? parcial + monto : parcial - monto;
                const QString fechaTexto =
                    fecha.isNull() ? QStringLiteral("NULL") : u.FechaSQL(fecha.toDateTime());
                ejecuta(
                    QStringLiteral("INSERT INTO AUX_MAYORES (CUENTA, Usuario, CCosto, "
                                   "[NUMERO ASIENTO], Secuencia, Fecha, Tipo_Reg, Detalle, TC, "
                                   "SUCURSAL, NUMERO, Letra, [Importe-Debe], [Importe-Haber], "
                                   "SALDO_PARCIAL, Saldo_Anterior, Saldo_Periodo, Saldo_Actual) "
                                   "VALUES (")
                    + QStringList{literal(cuenta), literal(ctx.usuario),
                                  literal(u.AlineaDerecha(ccostoLeido, 4)),
                                  db.SQLValue(na, QString()).toString(),
                                  db.SQLValue(rs.value("Secuencia"), QString()).toString(),
                                  fechaTexto, literal(treg), dato("DETALLE"), dato("TC"),
                                  dato("SUCURSAL"), dato("NUMERO"), dato("LETRA"),
                                  importeSql(esDebe ? monto : platform::Currency{}),
                                  importeSql(esDebe ? platform::Currency{} : monto),
                                  importeSql(parcial), importeSql(anterior), importeSql(periodo),
                                  importeSql(anterior + periodo)}
                          .join(QStringLiteral(", "))
                    + u')');
                ultimoCentro = centro;
                ultimaCuenta = cuenta;
            }
        });
    }
    corrida.pasos(pasos);
    if (!corrida.sigue())
        return;
    gCcostos.clear();
    corrida.termina();
}

} // namespace report_tables
