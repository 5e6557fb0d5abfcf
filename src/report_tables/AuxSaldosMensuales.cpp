// AUX_SALDOSMENSUALES: for each account adjustable by index (not a fixed asset, not an
// accumulated depreciation), an opening row and one row per month of a range; plain, or
// restated by the account's index to the closing month of the active fiscal year.

#include "report_tables/Comun.h"
#include "report_tables/Log.h"

#include "data/DB_Dll.h"
#include "data/ValueText.h"
#include "platform/Dialogs.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"

#include <QDate>
#include <QHash>

#include <array>
#include <cmath>

namespace report_tables {

namespace {

const int kTramos = 32;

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
        throw platform::VbError(platform::vbErrTypeMismatch,
                                QStringLiteral("El período \"%1\" no tiene la forma mm/aaaa.")
                                    .arg(texto));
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
    const QVariant v = data::gDB().DatosTabla(QStringLiteral("MV_EJERCICIOS"), periodo,
                                              QStringLiteral("FECHA HASTA"),
                                              QStringLiteral("PERIODO"), 20, QString(), true, false);
    const QString t = v.isNull() ? QString() : data::standardText(v);
    const auto f = platform::DateFromText(t);
    if (!f)
        throw platform::VbError(platform::vbErrTypeMismatch,
                                QStringLiteral("No existe la fecha de cierre del ejercicio %1.")
                                    .arg(periodo));
    return *f;
}

QString numero(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

void Generadores::SaldosMensuales(const rules::ContextoReporte &ctx, const QString &PeriodoDesde,
                                  const QString &PeriodoHasta, bool Ajustado)
{
    Corrida corrida(ctx);
    Periodo desde, hasta;
    const QString activo = platform::Trim(startup::gPeriodoActivo);
    std::vector<Cuenta> cuentas;
    std::vector<Periodo> meses;
    if (!corrida.pasos({
            [&] {
                desde = leePeriodo(PeriodoDesde);
                hasta = leePeriodo(PeriodoHasta);
                for (Periodo m = desde; m.primero() <= hasta.primero();) {
                    meses.push_back(m);
                    m = m.mes == 12 ? Periodo{1, m.anio + 1} : Periodo{m.mes + 1, m.anio};
                }
            },
            [&] {
                corrida.iniciaTransaccion();
                borraFilasUsuario(QStringLiteral("AUX_SALDOSMENSUALES"), ctx.usuario);
            },
            [&] {
                cuentas.clear();
                ado::Recordset rs = consulta(
                    QStringLiteral(
                        "SELECT RTRIM(LTRIM(p.CODIGO)) AS COD, p.INDICE, CASE WHEN EXISTS "
                        "(SELECT 1 FROM MV_ASIENTOS m WHERE m.CUENTA = p.CODIGO AND "
                        "RTRIM(LTRIM(m.PERIODO)) = %1 AND (m.ES_SALDO_APERTURA = 1)) THEN 1 "
                        "ELSE 0 END AS APERTURA, CASE WHEN EXISTS (SELECT 1 FROM MV_ASIENTOS m "
                        "WHERE m.CUENTA = p.CODIGO AND m.FECHA >= %2 AND m.FECHA <= %3) THEN 1 "
                        "ELSE 0 END AS MOVS FROM PLANOR p WHERE (p.AJUSTE = 1) AND "
                        "(p.BIENES = 0) AND NOT EXISTS (SELECT 1 FROM PLANOR d WHERE "
                        "d.CODIGO_DEPREC_ACUMULADA = p.CODIGO) ORDER BY p.CODIGO")
                        .arg(literal(activo),
                             suite::utilGeneral().FechaSQL(desde.primero()),
                             suite::utilGeneral().FechaSQL(hasta.ultimo())));
                for (; !rs.EOF_(); rs.MoveNext()) {
                    Cuenta c;
                    c.codigo = rs.Fields(0).Value().toString();
                    const QVariant s = rs.Fields(1).Value();
                    c.serie = s.isNull() ? 0 : s.toInt();
                    c.apertura = rs.Fields(2).Value().toInt() == 1;
                    c.movimientos = rs.Fields(3).Value().toInt() == 1;
                    cuentas.push_back(c);
                }
            },
        }))
        return;
    if (cuentas.empty()) {
        corrida.termina();
        return;
    }
    corrida.iniciaProgreso(Ajustado ? QStringLiteral("Generando Reporte de Saldos Ajustados")
                                    : QStringLiteral("Generando Reporte de Saldos Mensuales"),
                           true);

    // Adjusted mode: the ratio of each series to the closing month, for the opening rows
    // and for each month. The first account (in code order) that would meet a missing
    // index stops the run with its message before anything is written.
    std::array<double, 4> razonApertura{};
    std::vector<std::array<double, 4>> razonMes(meses.size());
    if (Ajustado) {
        std::optional<QString> mensaje;
        if (!corrida.pasos({[&] {
                Indices indices;
                indices.lee();
                const QDate cierre = cierreDe(activo);
                const bool hayApertura =
                    std::any_of(cuentas.begin(), cuentas.end(), [](const Cuenta &c) { return c.apertura; });
                QDate cierrePrevio;
                QString mesPrevio, anioPrevio;
                if (hayApertura && platform::Val(activo) >= 1) {
                    cierrePrevio = cierreDe(platform::NumberText(platform::Val(activo) - 1));
                    mesPrevio = QString::number(cierrePrevio.month());
                    anioPrevio = QString::number(cierrePrevio.year());
                }
                const QString mesCierre = QString::number(cierre.month());
                const QString anioCierre = QString::number(cierre.year());
                const QString cierreMesAnio = cierre.toString(QStringLiteral("MM/yyyy"));
                const QString cierreFecha = cierre.toString(QStringLiteral("dd/MM/yyyy"));
                const auto indice = [&](int serie, const QDate &d) {
                    return d.isValid() ? indices.de(serie, d.year(), d.month()) : 0.0;
                };
                for (int s = 1; s <= 4; ++s) {
                    const double c = indices.de(s, cierre.year(), cierre.month());
                    razonApertura[size_t(s - 1)] = c == 0 ? 0 : indice(s, cierrePrevio) / c;
                    for (size_t i = 0; i < meses.size(); ++i)
                        razonMes[i][size_t(s - 1)] =
                            c == 0 ? 0 : indices.de(s, meses[i].anio, meses[i].mes) / c;
                }
                for (const Cuenta &c : cuentas) {
                    if (c.apertura) {
                        if (indice(c.serie, cierrePrevio) == 0) {
                            mensaje = QStringLiteral("No Existe el Indice para el Período ")
                                + mesPrevio + u'/' + anioPrevio
                                + QStringLiteral("  - mes de Cierre del Ejercicio: ") + cierreMesAnio;
                            return;
                        }
                        if (indice(c.serie, cierre) == 0) {
                            mensaje = QStringLiteral("No Existe el Indice para el Período ")
                                + mesCierre + u'/' + anioCierre
                                + QStringLiteral("  - mes de Cierre del Ejercicio: ") + cierreFecha;
                            return;
                        }
                    }
                    if (!(c.apertura || c.movimientos) || meses.empty())
                        continue;
                    if (indice(c.serie, cierre) == 0) {
                        mensaje = QStringLiteral("No Existe el Indice el Periodo ") + mesCierre
                            + u'/' + anioCierre
                            + QStringLiteral("  - mes de Cierre del Ejercicio: ") + cierreMesAnio;
                        return;
                    }
                    for (const Periodo &m : meses)
                        if (indices.de(c.serie, m.anio, m.mes) == 0) {
                            mensaje = QStringLiteral("No Existe el Indice para el Periodo: ")
                                + QString::number(m.mes) + u'/' + QString::number(m.anio)
                                + QStringLiteral("  - mes de Cierre del Ejercicio: ") + cierreFecha;
                            return;
                        }
                }
            }}))
            return;
        if (mensaje) {
            corrida.abandona();
            platform::MsgBox(*mensaje, platform::vbCritical, QStringLiteral("Aviso al operador"));
            return;
        }
    }

    // The statement of a stretch of accounts: opening rows and monthly rows, by account.
    const QString usuario = literal(ctx.usuario);
    // The value of the account's series among four (an account outside 1 to 4 has none).
    const auto porSerie = [](const QString &serie, const QStringList &r) {
        return QStringLiteral("(CASE %1 WHEN 1 THEN %2 WHEN 2 THEN %3 WHEN 3 THEN %4 WHEN 4 "
                              "THEN %5 ELSE 0 END)")
            .arg(serie, r.at(0), r.at(1), r.at(2), r.at(3));
    };
    const auto textos = [](const std::array<double, 4> &r) {
        return QStringList{numero(r[0]), numero(r[1]), numero(r[2]), numero(r[3])};
    };
    QStringList filasMeses;
    for (size_t i = 0; i < meses.size(); ++i)
        filasMeses << QStringLiteral("SELECT %1 AS ANIO, %2 AS MES, %3 AS R1, %4 AS R2, %5 AS R3, "
                                     "%6 AS R4")
                          .arg(meses[i].anio)
                          .arg(meses[i].mes)
                          .arg(numero(razonMes[i][0]), numero(razonMes[i][1]),
                               numero(razonMes[i][2]), numero(razonMes[i][3]));
    const auto sentencia = [&](const Tramo &t) {
        const QString cuentasTramo =
            QStringLiteral("(SELECT RTRIM(LTRIM(p.CODIGO)) AS COD, p.CODIGO, p.INDICE, CASE WHEN "
                           "EXISTS (SELECT 1 FROM MV_ASIENTOS m WHERE m.CUENTA = p.CODIGO AND "
                           "RTRIM(LTRIM(m.PERIODO)) = %1 AND (m.ES_SALDO_APERTURA = 1)) THEN 1 "
                           "ELSE 0 END AS APERTURA, CASE WHEN EXISTS (SELECT 1 FROM MV_ASIENTOS "
                           "m WHERE m.CUENTA = p.CODIGO AND m.FECHA >= %2 AND m.FECHA <= %3) "
                           "THEN 1 ELSE 0 END AS MOVS FROM PLANOR p WHERE (p.AJUSTE = 1) AND "
                           "(p.BIENES = 0) AND NOT EXISTS (SELECT 1 FROM PLANOR d WHERE "
                           "d.CODIGO_DEPREC_ACUMULADA = p.CODIGO)")
                .arg(literal(activo), suite::utilGeneral().FechaSQL(desde.primero()),
                     suite::utilGeneral().FechaSQL(hasta.ultimo()))
            + condicionTramo(t, QStringLiteral("RTRIM(LTRIM(p.CODIGO))")) + u')';
        const auto primera = [&](const char *campo) {
            return QStringLiteral("(SELECT TOP 1 m.%1 FROM MV_ASIENTOS m WHERE m.CUENTA = a.CODIGO "
                                  "AND RTRIM(LTRIM(m.PERIODO)) = %2 AND (m.ES_SALDO_APERTURA = 1) "
                                  "ORDER BY m.PERIODO, m.MES_OPERATIVO, m.[NUMERO ASIENTO], "
                                  "m.TIPO_REG, m.SECUENCIA)")
                .arg(QLatin1String(campo), literal(activo));
        };
        QString apertura;
        if (!Ajustado)
            apertura = QStringLiteral("CASE WHEN o.DH = 'D' THEN ISNULL(o.IM, 0) ELSE 0 END AS S, "
                                      "CASE WHEN o.DH = 'D' THEN 0 ELSE ISNULL(o.IM, 0) END AS SA, "
                                      "CASE WHEN o.DH = 'D' THEN o.IM ELSE -o.IM END AS D");
        else {
            const QString r = QStringLiteral("ROUND(ISNULL(o.IM, 0) * %1, 4)")
                                  .arg(porSerie(QStringLiteral("o.INDICE"), textos(razonApertura)));
            apertura = QStringLiteral("CASE WHEN o.DH = 'D' THEN ISNULL(o.IM, 0) ELSE "
                                      "-ISNULL(o.IM, 0) END AS S, CASE WHEN o.DH = 'D' THEN %1 "
                                      "ELSE -%1 END AS SA, CASE WHEN o.DH = 'D' THEN %1 - "
                                      "ISNULL(o.IM, 0) ELSE -(%1 - ISNULL(o.IM, 0)) END AS D")
                           .arg(r);
        }
        QString sql =
            QStringLiteral("INSERT INTO AUX_SALDOSMENSUALES (Usuario, Cuenta, Anio, Mes, Saldo, "
                           "SaldoAjustado, Diferencia) SELECT ")
            + usuario
            + QStringLiteral(", r.C, r.A, r.M, r.S, r.SA, r.D FROM (SELECT o.COD AS C, 0 AS K, "
                             "YEAR(o.FE) AS A, NULL AS M, ")
            + apertura
            + QStringLiteral(" FROM (SELECT a.COD, a.INDICE, ") + primera("FECHA")
            + QStringLiteral(" AS FE, ") + primera("[DEBE-HABER]") + QStringLiteral(" AS DH, ")
            + primera("IMPORTE") + QStringLiteral(" AS IM FROM ") + cuentasTramo
            + QStringLiteral(" a WHERE a.APERTURA = 1) o UNION ALL SELECT a.COD, 0, %1, NULL, 0, "
                             "0, 0 FROM ")
                  .arg(desde.anio)
            + cuentasTramo + QStringLiteral(" a WHERE a.APERTURA = 0 AND a.MOVS = 1");
        if (!meses.empty()) {
            const QString mov = QStringLiteral("ROUND(ISNULL(s.DEBE, 0) - ISNULL(s.HABER, 0), 4)");
            const QString montos = Ajustado
                ? QStringLiteral("%1, ROUND(%1 * %2, 4), ROUND(%1 * %2, 4) - %1")
                      .arg(mov, porSerie(QStringLiteral("a.INDICE"),
                                         {QStringLiteral("mm.R1"), QStringLiteral("mm.R2"),
                                          QStringLiteral("mm.R3"), QStringLiteral("mm.R4")}))
                : QStringLiteral("ROUND(ISNULL(s.DEBE, 0), 4), ROUND(ISNULL(s.HABER, 0), 4), ") + mov;
            sql += QStringLiteral(" UNION ALL SELECT a.COD, 1, mm.ANIO, mm.MES, ") + montos
                + QStringLiteral(" FROM ") + cuentasTramo + QStringLiteral(" a CROSS JOIN (")
                + filasMeses.join(QStringLiteral(" UNION ALL "))
                + QStringLiteral(") mm LEFT OUTER JOIN (SELECT l.CUENTA, YEAR(l.FECHA) AS Y, "
                                 "MONTH(l.FECHA) AS M, SUM(CASE WHEN l.[DEBE-HABER] = 'D' THEN "
                                 "l.IMPORTE ELSE 0 END) AS DEBE, SUM(CASE WHEN l.[DEBE-HABER] = "
                                 "'H' THEN l.IMPORTE ELSE 0 END) AS HABER FROM MV_ASIENTOS l "
                                 "WHERE l.FECHA >= %1 AND l.FECHA <= %2 AND (l.ESRESUMEN = 0) AND "
                                 "(l.ESAJUSTE = 0) AND (l.ES_SALDO_APERTURA = 0)")
                      .arg(suite::utilGeneral().FechaSQL(desde.primero()),
                           suite::utilGeneral().FechaSQL(hasta.ultimo()))
                + condicionTramo(t, QStringLiteral("l.CUENTA"))
                + QStringLiteral(" GROUP BY l.CUENTA, YEAR(l.FECHA), MONTH(l.FECHA)) s ON "
                                 "s.CUENTA = a.CODIGO AND s.Y = mm.ANIO AND s.M = mm.MES WHERE "
                                 "a.APERTURA = 1 OR a.MOVS = 1");
        }
        return sql + QStringLiteral(") r ORDER BY r.C, r.K, r.A, r.M");
    };

    QStringList codigos;
    for (const Cuenta &c : cuentas)
        if (c.apertura || c.movimientos)
            codigos << c.codigo;
    std::vector<std::function<void()>> pasos;
    if (!codigos.isEmpty())
        for (const Tramo &t : tramos(codigos, kTramos))
            pasos.emplace_back([&, t] {
                if (corrida.avanza(QStringLiteral("Procesando ") + t.primero, t.primero,
                                   QStringLiteral("¿Realmente desea Cancelar el Proceso?"),
                                   QStringLiteral("Procesando") + t.primero)) {
                    corrida.detiene();
                    return;
                }
                ejecuta(sentencia(t));
            });
    corrida.pasos(pasos);
    if (corrida.sigue())
        corrida.termina();
}

} // namespace report_tables
