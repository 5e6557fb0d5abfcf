// The report work tables on the large companies, each beside a raw program that writes the
// same rows with SQLite directly, in one transaction with the same syncing, in the same loop
// (untimed by the framework), so "x_raw" compares the two under the same load (goal: time
// 1.3x, peak memory 1.5x):
// - the general ledger by date of every account over the year against one INSERT … SELECT
//   with the balances in a common table and the running balance as a window sum;
// - the trial balance against one INSERT … SELECT … GROUP BY;
// - the monthly balances of the year against one INSERT … SELECT with the same rows: for
//   each account that moved, its opening row and a row for every month of the range, months
//   without lines included, the chart's codes joined trimmed to the journal's;
// - the ledger one account per statement (5,000 accounts), beside the stretches sized by time.
// Each side first deletes its previous rows, as a run does, and runs once untimed before the
// measured runs, so that neither pays alone for reading its journal from the disk. A raw program
// cannot read the layer's exact form of an amount (SQLite reads it as 0), so the raw side reads a
// plain copy of the journal, MV_ASIENTOS_CRUDO, with the same columns, indexes and statistics and
// its amounts as whole ten-thousandths in an integer column, as such a program keeps money (made
// once, kept in the company); after the runs both sides' amounts are compared, and a
// difference stops the benchmark. Reported: rows written, rows per second, peak memory.
#include "LargeCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/TsqlDecimal.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "report_tables/ReportTables.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "suite/VentanaProgreso.h"

#include <QPushButton>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using reloj = std::chrono::steady_clock;

double segundos(reloj::time_point desde)
{
    return std::chrono::duration<double>(reloj::now() - desde).count();
}

// The program's main connection on the large company; boxes answered at once.
void abreEmpresa(int cuentas)
{
    bench::openAsProgram(cuentas, platform::vbAbort);
    report_tables::InstalaGeneradores();
}

void ejecutaCrudo(sqlite3 *h, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", error);
        sqlite3_free(error);
        throw std::runtime_error("raw statement failed");
    }
}

long cuenta(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

// A money value in whole ten-thousandths, read from the layer's stored form (NULL stays
// NULL): how the raw copy of the journal gets its amounts, and how the layer's rows are
// compared with the raw side's.
void diezmilesimos(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    ado::tsql::Decimal d;
    if (sqlite3_value_type(argv[0]) != SQLITE_BLOB
        || !ado::tsql::decimalFromStored(sqlite3_value_blob(argv[0]), sqlite3_value_bytes(argv[0]),
                                         d))
        return sqlite3_result_value(ctx, argv[0]);
    d = ado::tsql::decimalRounded(d, 4);
    for (; d.scale < 4; ++d.scale)
        d.m *= 10;
    sqlite3_result_int64(ctx, sqlite3_int64(d.m));
}

void registraDiezmilesimos(sqlite3 *h)
{
    sqlite3_create_function(h, "bench_diezmilesimos", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                            nullptr, diezmilesimos, nullptr, nullptr);
}

std::string textoDe(sqlite3 *h, const std::string &sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
}

std::string conCrudo(std::string ddl)
{
    for (size_t at = ddl.find("MV_ASIENTOS"); at != std::string::npos;
         at = ddl.find("MV_ASIENTOS", at + 1))
        ddl.insert(at + 11, "_CRUDO");
    return ddl;
}

} // namespace

// The raw side's journal: MV_ASIENTOS's own declaration, indexes and statistics under
// another name, its money columns as bigint of ten-thousandths.
void bench::prepareRawJournal(int cuentas)
{
    sqlite3 *h = bench::openRaw(cuentas, true);
    if (cuenta(h, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'MV_ASIENTOS_CRUDO'") == 0) {
        registraDiezmilesimos(h);
        std::string tabla =
            conCrudo(textoDe(h, "SELECT sql FROM sqlite_master WHERE name = 'MV_ASIENTOS'"));
        std::string columnas;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "PRAGMA table_info(MV_ASIENTOS)", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string nombre = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            const std::string tipo = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
            const std::string columna = "\"" + nombre + "\"";
            columnas += (columnas.empty() ? "" : ", ")
                + (tipo == "money" ? "bench_diezmilesimos(" + columna + ")" : columna);
            if (tipo == "money")
                for (size_t at = tabla.find(nombre + " money"); at != std::string::npos;
                     at = tabla.find(nombre + " money", at + 1))
                    tabla.replace(at + nombre.size() + 1, 5, "bigint");
        }
        sqlite3_finalize(st);
        std::string indices;
        sqlite3_prepare_v2(h,
                           "SELECT sql FROM sqlite_master WHERE tbl_name = 'MV_ASIENTOS' AND "
                           "type = 'index' AND sql IS NOT NULL",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            indices += conCrudo(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + ";";
        sqlite3_finalize(st);
        ejecutaCrudo(h,
                     ("BEGIN; " + tabla + "; INSERT INTO MV_ASIENTOS_CRUDO SELECT " + columnas
                      + " FROM MV_ASIENTOS; " + indices
                      + "INSERT INTO sqlite_stat1 SELECT 'MV_ASIENTOS_CRUDO', "
                        "replace(idx, 'MV_ASIENTOS', 'MV_ASIENTOS_CRUDO'), stat FROM "
                        "sqlite_stat1 WHERE tbl = 'MV_ASIENTOS'; COMMIT;")
                         .c_str());
    }
    sqlite3_close(h);
}

namespace {

// What one side wrote: its rows and each amount column's sum in ten-thousandths (the layer's
// exact stored form read through bench_diezmilesimos, the raw side's integers as they are).
struct Escrito {
    long filas = 0;
    std::vector<std::string> sumas;
};

Escrito escritoPor(sqlite3 *h, const char *tabla, const std::vector<const char *> &importes,
                   bool capa)
{
    const std::string de =
        std::string(" FROM ") + tabla + " WHERE Usuario = " + (capa ? "'bench'" : "'raw'");
    Escrito e;
    e.filas = cuenta(h, ("SELECT COUNT(*)" + de).c_str());
    for (const char *columna : importes) {
        const std::string c = std::string("\"") + columna + "\"";
        e.sumas.push_back(
            textoDe(h, "SELECT sum(" + (capa ? "bench_diezmilesimos(" + c + ")" : c) + ")" + de));
    }
    return e;
}

const char *const kMayorCrudo = R"(
BEGIN;
DELETE FROM AUX_MAYORES WHERE trim(Usuario) = 'raw';
INSERT INTO AUX_MAYORES (Usuario, CUENTA, "NUMERO ASIENTO", Fecha, Detalle, TC, SUCURSAL, NUMERO,
  Letra, NroComprobanteBancario, OrdenDeCompra, IdVendedor, TituloCopiador, "Importe-Debe",
  "Importe-Haber", SALDO_PARCIAL, Saldo_Anterior, Saldo_Periodo, Saldo_Actual, Tipo_Reg,
  vencimiento, ConVto)
WITH b AS (
  SELECT x.CUENTA, x.AD - x.AH AS ANT, x.PD AS DEBE, x.PH AS HABER,
    ifnull((SELECT t.CODIGO FROM TA_TITCOPIADORES t WHERE x.CUENTA >= t.Desde
            AND x.CUENTA <= t.Hasta ORDER BY t.CODIGO LIMIT 1), 'ÿÿÿÿ') AS TIT
  FROM (SELECT CUENTA,
      SUM(CASE WHEN FECHA < '2024-01-01T00:00:00' AND "DEBE-HABER" = 'D' THEN IMPORTE ELSE 0 END) AS AD,
      SUM(CASE WHEN FECHA < '2024-01-01T00:00:00' AND "DEBE-HABER" = 'H' THEN IMPORTE ELSE 0 END) AS AH,
      SUM(CASE WHEN FECHA >= '2024-01-01T00:00:00' AND "DEBE-HABER" = 'D' THEN IMPORTE ELSE 0 END) AS PD,
      SUM(CASE WHEN FECHA >= '2024-01-01T00:00:00' AND "DEBE-HABER" = 'H' THEN IMPORTE ELSE 0 END) AS PH,
      SUM(CASE WHEN FECHA >= '2024-01-01T00:00:00' THEN 1 ELSE 0 END) AS N
    FROM MV_ASIENTOS_CRUDO WHERE FECHA <= '2024-12-31T00:00:00' AND ESRESUMEN = 0 GROUP BY CUENTA) x
  WHERE x.N > 0)
SELECT 'raw', u.CUENTA, u.NA, u.FE, u.DET, u.TC, u.SUC, u.NUM, u.LET, u.NCB, u.ODC, u.IDV, u.TIT,
  u.DEBE, u.HABER,
  CASE WHEN u.K = 1 THEN u.ANT + SUM(u.MOV) OVER (PARTITION BY u.CUENTA ORDER BY u.K, u.O1,
    u.O2, u.O3, u.O4, u.O5, u.O6, u.O7, u.O8, u.O9, u.O10 ROWS UNBOUNDED PRECEDING) END,
  CASE WHEN u.K = 0 THEN u.ANT END, u.PER, CASE WHEN u.K = 1 THEN u.ANT + u.PER END,
  u.TREG, u.VTO, u.CONVTO
FROM (
  SELECT 0 AS K, b.CUENTA, NULL AS NA, NULL AS FE, NULL AS DET, NULL AS TC, NULL AS SUC,
    NULL AS NUM, NULL AS LET, NULL AS NCB, NULL AS ODC, NULL AS IDV, b.TIT, NULL AS DEBE,
    NULL AS HABER, 0 AS MOV, b.ANT, NULL AS PER, NULL AS TREG, NULL AS VTO, NULL AS CONVTO,
    NULL AS O1, NULL AS O2, NULL AS O3, NULL AS O4, NULL AS O5, NULL AS O6, NULL AS O7,
    NULL AS O8, NULL AS O9, NULL AS O10
  FROM b
  UNION ALL
  SELECT 1, l.CUENTA, l."NUMERO ASIENTO", substr(l.FECHA, 1, 10) || 'T00:00:00',
    CASE WHEN trim(ifnull(l.DETALLE, '')) = '' THEN '  ' ELSE replace(trim(l.DETALLE), '''', '') END,
    ifnull(l.TC, ''), ifnull(l.SUCURSAL, ''), ifnull(l.NUMERO, ''), ifnull(l.LETRA, ''),
    trim(ifnull(l.NroComprobanteBancario, '')), trim(ifnull(l.OrdenDeCompra, '')),
    ifnull(l.IdVendedor, ''), b.TIT,
    CASE WHEN l."DEBE-HABER" = 'D' THEN ifnull(l.IMPORTE, 0) ELSE 0 END,
    CASE WHEN l."DEBE-HABER" = 'D' THEN 0 ELSE ifnull(l.IMPORTE, 0) END,
    CASE WHEN l."DEBE-HABER" = 'D' THEN ifnull(l.IMPORTE, 0) ELSE -ifnull(l.IMPORTE, 0) END,
    b.ANT, b.DEBE - b.HABER, trim(ifnull(l.TIPO_REG, '')),
    substr(l.vencimiento, 1, 10) || 'T00:00:00',
    CASE WHEN l.vencimiento IS NULL THEN 'N' ELSE 'S' END,
    l.FECHA, l.TC, l.SUCURSAL, l.NUMERO, l.LETRA, l.PERIODO, l.MES_OPERATIVO,
    l."NUMERO ASIENTO", l.TIPO_REG, l.SECUENCIA
  FROM MV_ASIENTOS_CRUDO l JOIN b ON b.CUENTA = l.CUENTA
  WHERE l.FECHA >= '2024-01-01T00:00:00' AND l.FECHA <= '2024-12-31T00:00:00' AND l.ESRESUMEN = 0
) u ORDER BY u.CUENTA, u.K, u.O1, u.O2, u.O3, u.O4, u.O5, u.O6, u.O7, u.O8, u.O9, u.O10;
COMMIT;
)";

const char *const kBalanceCrudo = R"(
BEGIN;
DELETE FROM AUX_MAYORES WHERE trim(Usuario) = 'raw';
INSERT INTO AUX_MAYORES (CUENTA, Usuario, Saldo_Anterior, "Importe-Debe", "Importe-Haber",
  Saldo_Actual)
SELECT CUENTA, 'raw', AD - AH, PD, PH, AD - AH + PD - PH
FROM (SELECT CUENTA,
    SUM(CASE WHEN FECHA < '2024-01-01T00:00:00' AND "DEBE-HABER" = 'D' THEN IMPORTE ELSE 0 END) AS AD,
    SUM(CASE WHEN FECHA < '2024-01-01T00:00:00' AND "DEBE-HABER" = 'H' THEN IMPORTE ELSE 0 END) AS AH,
    SUM(CASE WHEN FECHA >= '2024-01-01T00:00:00' AND "DEBE-HABER" = 'D' THEN IMPORTE ELSE 0 END) AS PD,
    SUM(CASE WHEN FECHA >= '2024-01-01T00:00:00' AND "DEBE-HABER" = 'H' THEN IMPORTE ELSE 0 END) AS PH,
    SUM(CASE WHEN FECHA >= '2024-01-01T00:00:00' THEN 1 ELSE 0 END) AS N
  FROM MV_ASIENTOS_CRUDO WHERE FECHA <= '2024-12-31T00:00:00' AND ESRESUMEN = 0 GROUP BY CUENTA)
WHERE N > 0 ORDER BY CUENTA;
COMMIT;
)";

const char *const kSaldosCrudo = R"(
BEGIN;
DELETE FROM AUX_SALDOSMENSUALES WHERE trim(Usuario) = 'raw';
INSERT INTO AUX_SALDOSMENSUALES (Usuario, Cuenta, Anio, Mes, Saldo, SaldoAjustado, Diferencia)
WITH mm(ANIO, MES) AS (VALUES (2024, 1), (2024, 2), (2024, 3), (2024, 4), (2024, 5), (2024, 6),
  (2024, 7), (2024, 8), (2024, 9), (2024, 10), (2024, 11), (2024, 12)),
S AS (
  SELECT l.CUENTA, CAST(substr(l.FECHA, 1, 4) AS INTEGER) AS Y,
    CAST(substr(l.FECHA, 6, 2) AS INTEGER) AS M,
    SUM(CASE WHEN l.FECHA >= '2024-01-01T00:00:00' AND l.FECHA <= '2024-12-31T00:00:00'
      AND l.ESRESUMEN = 0 AND l.EsAjuste = 0 AND l.ES_SALDO_APERTURA = 0
      AND l."DEBE-HABER" = 'D' THEN l.IMPORTE ELSE 0 END) AS DEBE,
    SUM(CASE WHEN l.FECHA >= '2024-01-01T00:00:00' AND l.FECHA <= '2024-12-31T00:00:00'
      AND l.ESRESUMEN = 0 AND l.EsAjuste = 0 AND l.ES_SALDO_APERTURA = 0
      AND l."DEBE-HABER" = 'H' THEN l.IMPORTE ELSE 0 END) AS HABER,
    MAX(CASE WHEN l.FECHA >= '2024-01-01T00:00:00' AND l.FECHA <= '2024-12-31T00:00:00'
      THEN 1 ELSE 0 END) AS MOVS,
    MAX(CASE WHEN trim(l.PERIODO) = '2' AND l.ES_SALDO_APERTURA = 1 THEN 1 ELSE 0 END) AS AP
  FROM MV_ASIENTOS_CRUDO l
  WHERE (l.FECHA >= '2024-01-01T00:00:00' AND l.FECHA <= '2024-12-31T00:00:00')
    OR l.ES_SALDO_APERTURA = 1
  GROUP BY l.CUENTA, CAST(substr(l.FECHA, 1, 4) AS INTEGER),
    CAST(substr(l.FECHA, 6, 2) AS INTEGER)),
V AS (
  SELECT p.CODIGO, trim(p.CODIGO) AS COD, MAX(s.AP) AS AP, MAX(s.MOVS) AS MOVS
  FROM PLANOR p JOIN S s ON s.CUENTA = trim(p.CODIGO)
  WHERE p.AJUSTE = 1 AND p.BIENES = 0 AND p.CODIGO NOT IN (SELECT CODIGO_DEPREC_ACUMULADA
    FROM PLANOR WHERE CODIGO_DEPREC_ACUMULADA IS NOT NULL)
  GROUP BY p.CODIGO HAVING MAX(s.AP) = 1 OR MAX(s.MOVS) = 1)
SELECT 'raw', r.C, r.A, r.M, r.S, r.SA, r.D FROM (
  SELECT v.COD AS C, 0 AS K, CAST(substr(o.FECHA, 1, 4) AS INTEGER) AS A, NULL AS M,
    CASE WHEN o."DEBE-HABER" = 'D' THEN ifnull(o.IMPORTE, 0) ELSE 0 END AS S,
    CASE WHEN o."DEBE-HABER" = 'D' THEN 0 ELSE ifnull(o.IMPORTE, 0) END AS SA,
    CASE WHEN o."DEBE-HABER" = 'D' THEN o.IMPORTE ELSE -o.IMPORTE END AS D
  FROM V v JOIN MV_ASIENTOS_CRUDO o ON o.rowid = (SELECT m.rowid FROM MV_ASIENTOS_CRUDO m
    WHERE m.CUENTA = v.COD AND trim(m.PERIODO) = '2' AND m.ES_SALDO_APERTURA = 1
    ORDER BY m.PERIODO, m.MES_OPERATIVO, m."NUMERO ASIENTO", m.TIPO_REG, m.SECUENCIA LIMIT 1)
  WHERE v.AP = 1
  UNION ALL
  SELECT v.COD, 0, 2024, NULL, 0, 0, 0 FROM V v WHERE v.AP = 0 AND v.MOVS = 1
  UNION ALL
  SELECT v.COD, 1, mm.ANIO, mm.MES, ifnull(s.DEBE, 0), ifnull(s.HABER, 0),
    ifnull(s.DEBE, 0) - ifnull(s.HABER, 0)
  FROM V v CROSS JOIN mm LEFT JOIN S s ON s.CUENTA = v.COD AND s.Y = mm.ANIO AND s.M = mm.MES
) r ORDER BY r.C, r.K, r.A, r.M;
COMMIT;
)";

// Runs the generator and its raw twin in the same loop; reports the ratio, the rows and
// their rate, and the peak memory of one run of each.
void compara(benchmark::State &state, const char *crudo, const char *tabla,
             const std::function<void()> &generador)
{
    const int cuentas = int(state.range(0));
    abreEmpresa(cuentas);
    bench::prepareRawJournal(cuentas);
    sqlite3 *h = bench::openRaw(cuentas, true);
    registraDiezmilesimos(h);
    // Wall time and the process's processor time of each side: on a loaded machine the
    // wall ratio carries other programs' load, the processor ratio does not.
    // Each side's peak memory is taken over its own timed runs (a run at 200,000 accounts
    // takes minutes: none is repeated for the measure).
    double capa = 0, crudoSeg = 0, capaCpu = 0, crudoCpu = 0, picoCapa = 0, picoCrudo = 0;
    const std::vector<const char *> importes = qstrcmp(tabla, "AUX_SALDOSMENSUALES") == 0
        ? std::vector<const char *>{"Saldo", "SaldoAjustado", "Diferencia"}
        : std::vector<const char *>{"Importe-Debe", "Importe-Haber", "SALDO_PARCIAL",
                                    "Saldo_Anterior", "Saldo_Actual"};
    // Each side's rows are counted, summed and deleted (untimed) right after its run, so that
    // each side writes into the table as the other found it: the work tables are indexed by
    // user, and rows written in front of another user's go into the middle of the index
    // (a search from its root and page splits for every row) where rows written after them
    // are appended. Left in place, the raw side's rows ('raw') would stand after every
    // layer row ('bench') and only the layer would pay that.
    const QByteArray quedan =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Usuario IN ('bench', 'raw')")
            .arg(tabla)
            .toUtf8();
    const auto borra = [&](const char *usuario) {
        ejecutaCrudo(h,
                     QStringLiteral("DELETE FROM %1 WHERE Usuario = '%2'")
                         .arg(tabla, QLatin1String(usuario))
                         .toUtf8()
                         .constData());
    };
    // A run stopped half-way leaves its rows: they go first.
    borra("bench");
    borra("raw");
    // Each side runs once untimed first: the sides read different copies of the journal, and
    // a first run reads its copy from the disk, or not when the copy was just made, which
    // would weigh on one side's first measure only.
    ejecutaCrudo(h, crudo);
    borra("raw");
    generador();
    borra("bench");
    Escrito porCapa, porCrudo;
    const char *mezclada = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (cuenta(h, quedan.constData()) != 0)
            mezclada = "the raw side found the layer's rows in the table";
        picoCrudo = std::max(picoCrudo, bench::peakMemoryOf([&] {
                                 const auto t0 = reloj::now();
                                 const std::clock_t c0 = std::clock();
                                 ejecutaCrudo(h, crudo);
                                 crudoCpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
                                 crudoSeg += segundos(t0);
                             }));
        porCrudo = escritoPor(h, tabla, importes, false);
        borra("raw");
        if (cuenta(h, quedan.constData()) != 0)
            mezclada = "the layer found the raw side's rows in the table";
        state.ResumeTiming();
        picoCapa = std::max(picoCapa, bench::peakMemoryOf([&] {
                                const auto t0 = reloj::now();
                                const std::clock_t c0 = std::clock();
                                generador();
                                capaCpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
                                capa += segundos(t0);
                            }));
        state.PauseTiming();
        porCapa = escritoPor(h, tabla, importes, true);
        borra("bench");
        state.ResumeTiming();
    }
    const long filas = porCapa.filas;
    const long filasRaw = porCrudo.filas;
    const char *distinto = nullptr;
    for (size_t k = 0; k < importes.size() && !distinto; ++k)
        if (porCapa.sumas.at(k) != porCrudo.sumas.at(k))
            distinto = importes.at(k);
    sqlite3_close(h);
    const double iteraciones = double(state.iterations());
    state.counters["rows"] = double(filas);
    state.counters["raw_rows"] = double(filasRaw);
    state.counters["rows_per_s"] = double(filas) * iteraciones / capa;
    state.counters["raw_rows_per_s"] = double(filasRaw) * iteraciones / crudoSeg;
    state.counters["x_raw"] = capa / crudoSeg;
    state.counters["x_raw_cpu"] = capaCpu / crudoCpu;
    state.counters["peak_MB"] = bench::megabytes(picoCapa);
    state.counters["raw_peak_MB"] = bench::megabytes(picoCrudo);
    state.counters["mem_x_raw"] = picoCapa / picoCrudo;
    if (mezclada)
        state.SkipWithError(mezclada);
    else if (distinto)
        state.SkipWithError((std::string("the raw side's amounts differ: ") + distinto).c_str());
}

// The ledger (or the trial balance) of every account over the year.
void mayor(benchmark::State &state, bool esMayor, const char *crudo)
{
    abreEmpresa(int(state.range(0)));
    rules::KXDLL kx;
    kx.gUsuarioLogeado = QStringLiteral("bench");
    compara(state, crudo, "AUX_MAYORES", [&] {
        QStringList centros;
        kx.GeneraAuxiliarMayor("2", "01/01/2024", "31/12/2024", esMayor, false, centros);
    });
}

void BM_MayorPorFecha(benchmark::State &state)
{
    mayor(state, true, kMayorCrudo);
}

void BM_BalanceSumasYSaldos(benchmark::State &state)
{
    mayor(state, false, kBalanceCrudo);
}

// The ledger written one account per statement, each account asked about a stop before it:
// what the stretches sized by time save.
void BM_MayorCuentaPorCuenta(benchmark::State &state)
{
    report_tables::FijaCuentasPorTramo(1);
    mayor(state, true, kMayorCrudo);
    report_tables::FijaCuentasPorTramo(0);
}

void BM_SaldosMensuales(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    abreEmpresa(cuentas);
    // The generated accounts are not adjustable by index: the postable ones become so for
    // the measurement, and go back afterwards.
    sqlite3 *h = bench::openRaw(cuentas, true);
    ejecutaCrudo(h, "UPDATE PLANOR SET AJUSTE = 1 WHERE TITULO = 0");
    startup::gPeriodoActivo = QStringLiteral("2");
    rules::KXDLL kx;
    kx.gUsuarioLogeado = QStringLiteral("bench");
    compara(state, kSaldosCrudo, "AUX_SALDOSMENSUALES",
            [&] { kx.GeneraAuxiliarSaldosMensuales("01/2024", "12/2024", false); });
    ejecutaCrudo(h, "UPDATE PLANOR SET AJUSTE = 0");
    sqlite3_close(h);
}

// A stop of the ledger of every account: Cancel pressed half-way through the run (by the time
// of a full run made first) and the question answered Yes at once. Reported: the longest wait
// between two looks at the Cancel button once the window is shown (how long a press waits
// for its question), the time from the press (the question answered at once) to the run's
// end, and the rows the stop kept.
void BM_DetenerMayor(benchmark::State &state)
{
    const int cuentas = int(state.range(0));
    bench::openAsProgram(cuentas, platform::vbYes);
    report_tables::InstalaGeneradores();
    rules::KXDLL kx;
    kx.gUsuarioLogeado = QStringLiteral("bench");
    QStringList centros;
    const auto corre = [&] {
        kx.GeneraAuxiliarMayor("2", "01/01/2024", "31/12/2024", true, false, centros);
    };
    const auto entera = reloj::now();
    corre();
    const double total = segundos(entera);
    double espera = 0, hastaElFin = 0;
    long filas = 0;
    for (auto _ : state) {
        const auto inicio = reloj::now();
        // From the first look on: before it the window with its Cancel button is not shown.
        std::optional<reloj::time_point> previa, pulsado;
        report_tables::FijaAvance([&](const QString &) {
            const auto ahora = reloj::now();
            if (previa)
                espera = std::max(espera, std::chrono::duration<double>(ahora - *previa).count());
            previa = ahora;
            if (!pulsado && segundos(inicio) >= total / 2) {
                pulsado = ahora;
                suite::ventanaProgreso().Ventana()->botonCancelar()->click();
            }
        });
        corre();
        hastaElFin = pulsado ? segundos(*pulsado) : -1;
        report_tables::FijaAvance({});
        state.PauseTiming();
        ado::Recordset rs = data::gDB().gCnn().Execute(
            QStringLiteral("SELECT COUNT(*) FROM AUX_MAYORES WHERE Usuario = 'bench'"));
        filas = rs.Fields(0).Value().toLongLong();
        state.ResumeTiming();
    }
    state.counters["full_run_s"] = total;
    state.counters["longest_wait_ms"] = espera * 1000;
    state.counters["press_to_end_ms"] = hastaElFin * 1000;
    state.counters["rows_kept"] = double(filas);
}

} // namespace

BENCHMARK(BM_DetenerMayor)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_MayorPorFecha)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSumasYSaldos)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaldosMensuales)->Apply(bench::atEverySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MayorCuentaPorCuenta)->Arg(5000)->Unit(benchmark::kMillisecond);
