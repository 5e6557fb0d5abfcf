// AUX_SALDOSMENSUALES: for each account adjustable by index (not a fixed asset, not an
// accumulated depreciation), an opening row and one row per month of a range; plain, or
// restated by the account's index to the closing month of the active fiscal year.

#include "report_tables/Comun.h"
#include "report_tables/Log.h"

#include "data/DB_Dll.h"
#include "data/ValueText.h"
#include "platform/Dialogs.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace report_tables {

namespace {

struct Periodo {
    int mes = 0;
    int anio = 0;
    QDate primero() const { return QDate(anio, mes, 1); }
    QDate ultimo() const { return QDate(anio, mes, 1).addMonths(1).addDays(-1); }
};

// "mm/yyyy"; anything else is refused before a row is deleted.
Periodo leePeriodo(const QString &texto)
{
    const int barra = int(texto.indexOf(u'/'));
    Periodo p;
    if (barra == 2) {
        p.mes = int(std::lround(platform::Val(texto.left(2))));
        p.anio = int(std::lround(platform::Val(texto.mid(3))));
    }
    if (barra != 2 || p.mes < 1 || p.mes > 12 || p.anio < 1753 || p.anio > 9999
        || !platform::DateFromText(QStringLiteral("01/") + texto))
        throw platform::VbError(
            platform::vbErrTypeMismatch,
            QStringLiteral("El período \"%1\" no tiene la forma mm/aaaa.").arg(texto));
    return p;
}

struct Cuenta {
    QString codigo;
    int serie = 0;
    bool apertura = false;
    bool movimientos = false;
};

// The adjustment indexes: series 1 to 4 by year and month; a missing or Null one is 0.
class Indices {
public:
    void lee()
    {
        ado::Recordset rs = consulta(QStringLiteral(
            "SELECT [AÑO] AS ANIO, MES, INDICE1, INDICE2, INDICE3, INDICE4 FROM MA_INDAJUSTE"));
        for (; !rs.EOF_(); rs.MoveNext()) {
            std::array<double, 4> v{};
            for (int i = 0; i < 4; ++i) {
                const QVariant x = rs.Fields(2 + i).Value();
                v[size_t(i)] = x.isNull() ? 0 : x.toDouble();
            }
            m_valores.insert(rs.Fields(0).Value().toInt() * 100 + rs.Fields(1).Value().toInt(), v);
        }
    }
    double de(int serie, int anio, int mes) const
    {
        if (serie < 1 || serie > 4)
            return 0;
        const auto it = m_valores.constFind(anio * 100 + mes);
        return it == m_valores.cend() ? 0 : (*it)[size_t(serie - 1)];
    }

private:
    QHash<int, std::array<double, 4>> m_valores;
};

QDate cierreDe(const QString &periodo)
{
    const QVariant v = data::gDB().DatosTabla(
        QStringLiteral("MV_EJERCICIOS"), periodo, QStringLiteral("FECHA HASTA"),
        QStringLiteral("PERIODO"), 20, QString(), true, false);
    const QString t = v.isNull() ? QString() : data::standardText(v);
    const auto f = platform::DateFromText(t);
    if (!f)
        throw platform::VbError(
            platform::vbErrTypeMismatch,
            QStringLiteral("No existe la fecha de cierre del ejercicio %1.").arg(periodo));
    return *f;
}

QString numero(double v)
{
    return QString::number(v, 'g', 17);
}

// The months a run covers and the range's first and last days as statement literals.
struct Rango {
    Periodo desde;
    Periodo hasta;
    std::vector<Periodo> meses;
    QString d1, d2;
};

Rango leeRango(const QString &PeriodoDesde, const QString &PeriodoHasta)
{
    Rango r;
    r.desde = leePeriodo(PeriodoDesde);
    r.hasta = leePeriodo(PeriodoHasta);
    for (Periodo m = r.desde; m.primero() <= r.hasta.primero();) {
        r.meses.push_back(m);
        m = m.mes == 12 ? Periodo{1, m.anio + 1} : Periodo{m.mes + 1, m.anio};
    }
    suite::UtilGeneral &u = suite::utilGeneral();
    r.d1 = u.FechaSQL(r.desde.primero());
    r.d2 = u.FechaSQL(r.hasta.ultimo());
    return r;
}

// The accounts some account names as its accumulated depreciation, upper case and trimmed:
// few, and the only codes a run keeps.
QSet<QString> leeDepreciaciones()
{
    QSet<QString> r;
    ado::Recordset dep =
        consulta(QStringLiteral("SELECT DISTINCT CODIGO_DEPREC_ACUMULADA FROM "
                                "PLANOR WHERE CODIGO_DEPREC_ACUMULADA IS NOT NULL"));
    for (; !dep.EOF_(); dep.MoveNext())
        r.insert(platform::Trim(dep.Fields(0).Value().toString()).toUpper());
    return r;
}

// The accounts adjustable by index that are no fixed asset, in code order.
const QString kCuentasAjustables = QStringLiteral(
    "SELECT CODIGO, INDICE FROM PLANOR WHERE (AJUSTE = 1) AND (BIENES = 0) ORDER BY CODIGO");

// Each account a run covers with the marks of an opening line in the active period and of
// a line in the range (those decide which accounts get rows), in code order as the rows
// stream by; `cada` answers whether to go on.
void recorreCuentas(const QString &activo, const Rango &rango,
                    const std::function<bool(const QString &)> &incluida,
                    const std::function<bool(const Cuenta &)> &cada)
{
    ado::Recordset rs = consulta(
        QStringLiteral("SELECT p.CODIGO, p.INDICE, m.AP, m.MOVS FROM PLANOR p LEFT OUTER "
                       "JOIN (SELECT RTRIM(LTRIM(l.CUENTA)) AS CUENTA, MAX(CASE WHEN "
                       "(l.ES_SALDO_APERTURA = 1) AND "
                       "RTRIM(LTRIM(l.PERIODO)) = %1 THEN 1 ELSE 0 END) AS AP, "
                       "MAX(CASE WHEN l.FECHA >= %2 AND l.FECHA <= %3 THEN 1 ELSE 0 END) "
                       "AS MOVS FROM MV_ASIENTOS l WHERE (l.FECHA >= %2 AND l.FECHA <= %3) "
                       "OR (l.ES_SALDO_APERTURA = 1) GROUP BY RTRIM(LTRIM(l.CUENTA))) m ON "
                       "m.CUENTA = RTRIM(LTRIM(p.CODIGO)) WHERE (p.AJUSTE = 1) AND "
                       "(p.BIENES = 0) ORDER BY p.CODIGO")
            .arg(literal(activo), rango.d1, rango.d2));
    for (; !rs.EOF_(); rs.MoveNext()) {
        Cuenta c;
        c.codigo = rs.Fields(0).Value().toString();
        if (!incluida(c.codigo))
            continue;
        const QVariant serie = rs.Fields(1).Value();
        c.serie = serie.isNull() ? 0 : serie.toInt();
        c.apertura = rs.Fields(2).Value().toInt() == 1;
        c.movimientos = rs.Fields(3).Value().toInt() == 1;
        if (!cada(c))
            return;
    }
}

// Adjusted mode: the ratio of each series to the closing month of the active year, for
// the opening rows and for each month.
struct Ajuste {
    Indices indices;
    QDate cierre;
    QDate cierrePrevio; // the previous year's close, when an account has an opening line
    std::array<double, 4> razonApertura{};
    std::vector<std::array<double, 4>> razonMes;

    double indice(int serie, const QDate &d) const
    {
        return d.isValid() ? indices.de(serie, d.year(), d.month()) : 0.0;
    }
    void calculaRazones(const std::vector<Periodo> &meses);
    // The message of the first index the account's opening row would miss, if any.
    std::optional<QString> faltanteApertura(const Cuenta &c) const;
    // The same for its monthly rows.
    std::optional<QString> faltanteMeses(const Cuenta &c, const std::vector<Periodo> &meses) const;
};

void Ajuste::calculaRazones(const std::vector<Periodo> &meses)
{
    razonMes.assign(meses.size(), {});
    for (int s = 1; s <= 4; ++s) {
        const double c = indices.de(s, cierre.year(), cierre.month());
        razonApertura[size_t(s - 1)] = c == 0 ? 0 : indice(s, cierrePrevio) / c;
        for (size_t i = 0; i < meses.size(); ++i)
            razonMes[i][size_t(s - 1)] =
                c == 0 ? 0 : indices.de(s, meses[i].anio, meses[i].mes) / c;
    }
}

namespace {
const QString kPieCierre = QStringLiteral("  - mes de Cierre del Ejercicio: ");
}

std::optional<QString> Ajuste::faltanteApertura(const Cuenta &c) const
{
    if (!c.apertura)
        return std::nullopt;
    if (indice(c.serie, cierrePrevio) == 0) {
        const QString mesPrevio =
            cierrePrevio.isValid() ? QString::number(cierrePrevio.month()) : QString();
        const QString anioPrevio =
            cierrePrevio.isValid() ? QString::number(cierrePrevio.year()) : QString();
        return QStringLiteral("No Existe el Indice para el Período ") + mesPrevio + u'/'
            + anioPrevio + kPieCierre + cierre.toString(QStringLiteral("MM/yyyy"));
    }
    if (indice(c.serie, cierre) == 0)
        return QStringLiteral("No Existe el Indice para el Período ")
            + QString::number(cierre.month()) + u'/' + QString::number(cierre.year()) + kPieCierre
            + cierre.toString(QStringLiteral("dd/MM/yyyy"));
    return std::nullopt;
}

std::optional<QString> Ajuste::faltanteMeses(const Cuenta &c,
                                             const std::vector<Periodo> &meses) const
{
    const QString mesCierre = QString::number(cierre.month());
    const QString anioCierre = QString::number(cierre.year());
    const QString cierreMesAnio = cierre.toString(QStringLiteral("MM/yyyy"));
    const QString cierreFecha = cierre.toString(QStringLiteral("dd/MM/yyyy"));
    const QString &pie = kPieCierre;
    if (!(c.apertura || c.movimientos) || meses.empty())
        return std::nullopt;
    if (indice(c.serie, cierre) == 0)
        return QStringLiteral("No Existe el Indice el Periodo ") + mesCierre + u'/' + anioCierre
            + pie + cierreMesAnio;
    for (const Periodo &m : meses)
        if (indices.de(c.serie, m.anio, m.mes) == 0)
            return QStringLiteral("No Existe el Indice para el Periodo: ") + QString::number(m.mes)
                + u'/' + QString::number(m.anio) + pie + cierreFecha;
    return std::nullopt;
}

// What the check of an adjusted run found, in the order the rows would meet it: the first
// account whose opening line has no amount (when it comes before any missing index), and
// the message of the first missing index.
struct Comprobacion {
    std::optional<QString> sinImporte;
    std::optional<QString> mensaje;
};

// The accounts (trimmed, upper case) whose first opening line of the active period has no
// amount.
QSet<QString> aperturasSinImporte(const QString &activo)
{
    const QString orden = QStringLiteral("ORDER BY m.PERIODO, m.MES_OPERATIVO, "
                                         "m.[NUMERO ASIENTO], m.TIPO_REG, m.SECUENCIA");
    ado::Recordset rs = consulta(
        QStringLiteral("SELECT c.CUENTA FROM (SELECT DISTINCT RTRIM(LTRIM(n.CUENTA)) AS CUENTA "
                       "FROM MV_ASIENTOS n WHERE (n.ES_SALDO_APERTURA = 1) AND n.IMPORTE IS "
                       "NULL AND RTRIM(LTRIM(n.PERIODO)) = %1) c WHERE (SELECT TOP 1 m.IMPORTE "
                       "FROM MV_ASIENTOS m WHERE RTRIM(LTRIM(m.CUENTA)) = c.CUENTA AND "
                       "RTRIM(LTRIM(m.PERIODO)) = %1 AND (m.ES_SALDO_APERTURA = 1) %2) IS NULL")
            .arg(literal(activo), orden));
    QSet<QString> r;
    for (; !rs.EOF_(); rs.MoveNext())
        r.insert(platform::Trim(data::standardText(rs.Fields(0).Value())).toUpper());
    return r;
}

// Reads the indexes and the closes, and checks every account in code order: the first
// that would meet a missing index stops the run with its message before anything is
// written.
Comprobacion preparaAjuste(Ajuste &a, const QString &activo, const Rango &rango,
                           const std::function<bool(const QString &)> &incluida)
{
    a.indices.lee();
    a.cierre = cierreDe(activo);
    bool hayApertura = false;
    recorreCuentas(activo, rango, incluida, [&](const Cuenta &c) {
        hayApertura = c.apertura;
        return !hayApertura;
    });
    if (hayApertura && platform::Val(activo) >= 1)
        a.cierrePrevio = cierreDe(platform::NumberText(platform::Val(activo) - 1));
    a.calculaRazones(rango.meses);
    const QSet<QString> sinImporte = aperturasSinImporte(activo);
    Comprobacion r;
    recorreCuentas(activo, rango, incluida, [&](const Cuenta &c) {
        r.mensaje = a.faltanteApertura(c);
        if (r.mensaje)
            return false;
        if (c.apertura && !r.sinImporte && sinImporte.contains(platform::Trim(c.codigo).toUpper()))
            r.sinImporte = platform::Trim(c.codigo);
        r.mensaje = a.faltanteMeses(c, rango.meses);
        return !r.mensaje;
    });
    return r;
}

// The value of the account's series among four (an account outside 1 to 4 has none).
QString porSerie(const QString &serie, const QStringList &r)
{
    return QStringLiteral("(CASE %1 WHEN 1 THEN %2 WHEN 2 THEN %3 WHEN 3 THEN %4 WHEN 4 "
                          "THEN %5 ELSE 0 END)")
        .arg(serie, r.at(0), r.at(1), r.at(2), r.at(3));
}

QStringList textos(const std::array<double, 4> &r)
{
    return QStringList{numero(r[0]), numero(r[1]), numero(r[2]), numero(r[3])};
}

// The opening row's amounts from its first opening line (o.DH, o.IM, o.INDICE).
QString montosApertura(const Ajuste *a)
{
    if (!a)
        return QStringLiteral("CASE WHEN o.DH = 'D' THEN ISNULL(o.IM, 0) ELSE 0 END AS S, "
                              "CASE WHEN o.DH = 'D' THEN 0 ELSE ISNULL(o.IM, 0) END AS SA, "
                              "CASE WHEN o.DH = 'D' THEN o.IM ELSE -o.IM END AS D");
    const QString r = QStringLiteral("ROUND(ISNULL(o.IM, 0) * %1, 4)")
                          .arg(porSerie(QStringLiteral("o.INDICE"), textos(a->razonApertura)));
    return QStringLiteral("CASE WHEN o.DH = 'D' THEN ISNULL(o.IM, 0) ELSE "
                          "-ISNULL(o.IM, 0) END AS S, CASE WHEN o.DH = 'D' THEN %1 "
                          "ELSE -%1 END AS SA, CASE WHEN o.DH = 'D' THEN %1 - "
                          "ISNULL(o.IM, 0) ELSE -(%1 - ISNULL(o.IM, 0)) END AS D")
        .arg(r);
}

// A month row's three amounts from the month's lines (s) and its ratios (mm). The sums are
// money, four decimals, as are their difference: rounding them to four gives them back, so
// only a restated amount is rounded.
QString montosMes(const Ajuste *a)
{
    const QString mov = QStringLiteral("ISNULL(s.DEBE, 0) - ISNULL(s.HABER, 0)");
    if (!a)
        return QStringLiteral("ISNULL(s.DEBE, 0), ISNULL(s.HABER, 0), ") + mov;
    return QStringLiteral("(%1), ROUND((%1) * %2, 4), ROUND((%1) * %2, 4) - (%1)")
        .arg(mov,
             porSerie(QStringLiteral("v.INDICE"),
                      {QStringLiteral("mm.R1"), QStringLiteral("mm.R2"), QStringLiteral("mm.R3"),
                       QStringLiteral("mm.R4")}));
}

// The months of the range as a derived table, each with its four ratios (0 unadjusted).
QString tablaMeses(const std::vector<Periodo> &meses, const Ajuste *a)
{
    QStringList filas;
    for (size_t i = 0; i < meses.size(); ++i) {
        const std::array<double, 4> r = a ? a->razonMes[i] : std::array<double, 4>{};
        filas << QStringLiteral("SELECT %1 AS ANIO, %2 AS MES, %3 AS R1, %4 AS R2, %5 AS R3, "
                                "%6 AS R4")
                     .arg(meses[i].anio)
                     .arg(meses[i].mes)
                     .arg(numero(r[0]), numero(r[1]), numero(r[2]), numero(r[3]));
    }
    return filas.join(QStringLiteral(" UNION ALL "));
}

// One statement per stretch of accounts: A the stretch's accounts, S their lines by month
// (with the marks of an opening line and of a line in the range), V the accounts that get
// rows: an opening line in the active period or a line in the range (an opening line of
// another period alone gives none); then the opening rows and the monthly rows, by account.
class SentenciaSaldos {
public:
    SentenciaSaldos(const QString &usuario, const QString &activo, const Rango &rango,
                    const QSet<QString> &depreciaciones, const Ajuste *ajuste)
        : m_usuario(literal(usuario)), m_activo(literal(activo)), m_rango(rango),
          m_depreciaciones(depreciaciones), m_apertura(montosApertura(ajuste)),
          m_montosMes(montosMes(ajuste)), m_meses(tablaMeses(rango.meses, ajuste)),
          m_deLaCuenta(QStringLiteral("(%1.CUENTA = %2 OR (%1.CUENTA < '0' AND "
                                      "RTRIM(LTRIM(%1.CUENTA)) = %2))"))
    {
    }
    QString para(const Tramo &t) const;

private:
    QString excluidasEn(const Tramo &t) const;
    QString primeraApertura(const char *campo) const;

    QString m_usuario, m_activo;
    const Rango &m_rango;
    const QSet<QString> &m_depreciaciones;
    QString m_apertura, m_montosMes, m_meses;
    // A line of the account whose trimmed code is %2, the line's table being %1: the codes
    // compare without surrounding blanks. The journal's index finds the lines by the trimmed
    // code itself (trailing blanks count for nothing in a comparison), and a line whose
    // account begins with a blank among the few it keeps before "0": the year of the
    // 5,000-account bench company took 0.97 s so (1.13x the raw program's time) where both
    // sides trimmed took 256 s.
    QString m_deLaCuenta;
};

// The stretch's accumulated depreciations as a list of literals.
QString SentenciaSaldos::excluidasEn(const Tramo &t) const
{
    QString excluidas;
    for (const QString &d : m_depreciaciones)
        if ((t.desde.isEmpty() || d.compare(t.desde, Qt::CaseInsensitive) >= 0)
            && (t.hasta.isEmpty() || d.compare(t.hasta, Qt::CaseInsensitive) < 0))
            excluidas += (excluidas.isEmpty() ? QString() : QStringLiteral(", ")) + literal(d);
    return excluidas;
}

// A column of the account's first opening line of the active period.
QString SentenciaSaldos::primeraApertura(const char *campo) const
{
    return QStringLiteral("(SELECT TOP 1 m.%1 FROM MV_ASIENTOS m WHERE %3 "
                          "AND RTRIM(LTRIM(m.PERIODO)) = %2 AND (m.ES_SALDO_APERTURA = 1) "
                          "ORDER BY m.PERIODO, m.MES_OPERATIVO, m.[NUMERO ASIENTO], "
                          "m.TIPO_REG, m.SECUENCIA)")
        .arg(QLatin1String(campo), m_activo,
             m_deLaCuenta.arg(QStringLiteral("m"), QStringLiteral("v.COD")));
}

QString SentenciaSaldos::para(const Tramo &t) const
{
    const QString enRango =
        QStringLiteral("l.FECHA >= %1 AND l.FECHA <= %2").arg(m_rango.d1, m_rango.d2);
    // The mark first: nearly no line is an opening line, so the period is seldom trimmed.
    const QString esApertura =
        QStringLiteral("(l.ES_SALDO_APERTURA = 1) AND RTRIM(LTRIM(l.PERIODO)) = %1").arg(m_activo);
    const QString excluidas = excluidasEn(t);
    QString sql =
        QStringLiteral("WITH A AS (SELECT p.CODIGO, RTRIM(LTRIM(p.CODIGO)) AS COD, p.INDICE "
                       "FROM PLANOR p WHERE (p.AJUSTE = 1) AND (p.BIENES = 0)")
        + condicionTramo(t, QStringLiteral("p.CODIGO"))
        + (excluidas.isEmpty() ? QString()
                               : QStringLiteral(" AND p.CODIGO NOT IN (%1)").arg(excluidas))
        // The lines of the stretch's accounts, by the account's trimmed code.
        + QStringLiteral("), C AS (SELECT DISTINCT COD FROM A), S AS (SELECT c.COD AS CUENTA, "
                         "YEAR(l.FECHA) AS Y, MONTH(l.FECHA) AS M, "
                         "SUM(CASE WHEN %1 AND (l.ESRESUMEN = 0) AND (l.ESAJUSTE = 0) AND "
                         "(l.ES_SALDO_APERTURA = 0) AND l.[DEBE-HABER] = 'D' THEN l.IMPORTE "
                         "ELSE 0 END) AS DEBE, SUM(CASE WHEN %1 AND (l.ESRESUMEN = 0) AND "
                         "(l.ESAJUSTE = 0) AND (l.ES_SALDO_APERTURA = 0) AND "
                         "l.[DEBE-HABER] = 'H' THEN l.IMPORTE ELSE 0 END) AS HABER, "
                         "MAX(CASE WHEN %1 THEN 1 ELSE 0 END) AS MOVS, MAX(CASE WHEN %2 THEN "
                         "1 ELSE 0 END) AS AP FROM C c INNER JOIN MV_ASIENTOS l ON %3 WHERE "
                         "((%1) OR (l.ES_SALDO_APERTURA = 1))")
              .arg(enRango, esApertura,
                   m_deLaCuenta.arg(QStringLiteral("l"), QStringLiteral("c.COD")))
        + QStringLiteral(" GROUP BY c.COD, YEAR(l.FECHA), MONTH(l.FECHA)), V AS (SELECT "
                         "a.CODIGO, a.COD, a.INDICE, MAX(s.AP) AS AP, MAX(s.MOVS) AS MOVS "
                         "FROM A a INNER JOIN S s ON s.CUENTA = a.COD GROUP BY a.CODIGO, "
                         "a.COD, a.INDICE HAVING MAX(s.AP) = 1 OR MAX(s.MOVS) = 1) INSERT INTO "
                         "AUX_SALDOSMENSUALES (Usuario, Cuenta, "
                         "Anio, Mes, Saldo, SaldoAjustado, Diferencia) SELECT ")
        + m_usuario
        + QStringLiteral(", r.C, r.A, r.M, r.S, r.SA, r.D FROM (SELECT o.COD AS C, 0 AS K, "
                         "YEAR(o.FE) AS A, NULL AS M, ")
        + m_apertura + QStringLiteral(" FROM (SELECT v.COD, v.INDICE, ") + primeraApertura("FECHA")
        + QStringLiteral(" AS FE, ") + primeraApertura("[DEBE-HABER]") + QStringLiteral(" AS DH, ")
        + primeraApertura("IMPORTE")
        + QStringLiteral(" AS IM FROM V v WHERE v.AP = 1) o UNION ALL SELECT v.COD, 0, %1, "
                         "NULL, 0, 0, 0 FROM V v WHERE v.AP = 0 AND v.MOVS = 1")
              .arg(m_rango.desde.anio);
    if (!m_rango.meses.empty())
        sql += QStringLiteral(" UNION ALL SELECT v.COD, 1, mm.ANIO, mm.MES, ") + m_montosMes
            + QStringLiteral(" FROM V v CROSS JOIN (") + m_meses
            + QStringLiteral(") mm LEFT OUTER JOIN S s ON s.CUENTA = v.COD AND s.Y = mm.ANIO "
                             "AND s.M = mm.MES");
    return sql + QStringLiteral(") r ORDER BY r.C, r.K, r.A, r.M");
}

} // namespace

void Generadores::SaldosMensuales(const rules::ContextoReporte &ctx, const QString &PeriodoDesde,
                                  const QString &PeriodoHasta, bool Ajustado)
{
    Corrida corrida(ctx);
    const QString activo = platform::Trim(startup::gPeriodoActivo);
    Rango rango;
    QSet<QString> depreciaciones;
    long cuantas = 0;
    // No account some account names as its accumulated depreciation gets rows.
    const auto incluida = [&](const QString &codigo) {
        return !depreciaciones.contains(platform::Trim(codigo).toUpper());
    };
    if (!corrida.pasos({
            [&] { rango = leeRango(PeriodoDesde, PeriodoHasta); },
            // The delete stands before the transaction: a stop, a missing index or an
            // error never brings the previous report back.
            [&] { borraFilasUsuario(QStringLiteral("AUX_SALDOSMENSUALES"), ctx.usuario); },
            [&] { corrida.iniciaTransaccion(); },
            [&] {
                depreciaciones = leeDepreciaciones();
                ado::Recordset rs = consulta(kCuentasAjustables);
                for (; !rs.EOF_(); rs.MoveNext())
                    cuantas += incluida(rs.Fields(0).Value().toString()) ? 1 : 0;
            },
        }))
        return;
    if (cuantas == 0) {
        corrida.termina();
        return;
    }
    corrida.iniciaProgreso(Ajustado ? QStringLiteral("Generando Reporte de Saldos Ajustados")
                                    : QStringLiteral("Generando Reporte de Saldos Mensuales"),
                           true);

    std::optional<Ajuste> ajuste;
    if (Ajustado) {
        Comprobacion comprobacion;
        if (!corrida.pasos({
                [&] {
                    ajuste.emplace();
                    comprobacion = preparaAjuste(*ajuste, activo, rango, incluida);
                },
                // An opening line without amount cannot be restated: it goes to the
                // guard before any row is written (going on writes it as 0).
                [&] {
                    if (comprobacion.sinImporte)
                        platform::VbError::raise(platform::vbErrInvalidUseOfNull);
                },
            }))
            return;
        const std::optional<QString> &mensaje = comprobacion.mensaje;
        if (mensaje) {
            corrida.abandona();
            platform::MsgBox(*mensaje, platform::vbCritical, QStringLiteral("Aviso al operador"));
            return;
        }
    }

    const SentenciaSaldos sentencia(ctx.usuario, activo, rango, depreciaciones,
                                    ajuste ? &*ajuste : nullptr);
    TramosPorTiempo cortes(QStringLiteral("(AJUSTE = 1) AND (BIENES = 0)"));
    bool quedan = true;
    while (quedan && corrida.sigue() && !corrida.detenida()) {
        std::optional<Tramo> t;
        corrida.pasos({
            [&] {
                t = cortes.siguiente();
                quedan = t.has_value();
            },
            [&] {
                if (!t)
                    return;
                const QString codigo = platform::Trim(t->primero);
                if (corrida.avanza(QStringLiteral("Procesando ") + codigo, codigo,
                                   QStringLiteral("¿Realmente desea Cancelar el Proceso?"),
                                   QStringLiteral("Procesando") + codigo)) {
                    // The accounts before this one keep their rows.
                    corrida.detiene();
                    return;
                }
                QElapsedTimer reloj;
                reloj.start();
                ejecuta(sentencia.para(*t));
                cortes.tomo(double(reloj.nsecsElapsed()) / 1e9);
            },
        });
    }
    if (corrida.sigue())
        corrida.termina();
}

} // namespace report_tables
