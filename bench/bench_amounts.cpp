// The embedded engine's text order and amounts against SQLite's own: ordering the account
// names by the SQL Server collation against the built-in NOCASE (aim: at most 2x), and
// summing the journal amounts by account exactly against the same GROUP BY over a plain
// integer copy of the journal, and over REAL columns (aim: at most 1.5x). Each figure carries
// its ratio ("x_raw").
// The layer's own amounts, as a caller meets them: the sum of a million money lines and a
// money column ordered at 200,000 rows, read through a recordset, against SQLite summing
// and ordering a plain INTEGER copy of the same amounts in ten-thousandths.
#include "LargeCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "ado/SqliteTranslator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

long walk(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

double seconds(sqlite3 *h, const char *sql, long &rows)
{
    const auto t0 = std::chrono::steady_clock::now();
    rows = walk(h, sql);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times `ours` against `theirs` on the same file; both run in each iteration, so the ratio
// compares them under the same machine load.
void compare(benchmark::State &state, sqlite3 *h, const char *ours, const char *theirs)
{
    long rows = 0, rawRows = 0;
    double layer = 0, raw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raw += seconds(h, theirs, rawRows);
        state.ResumeTiming();
        layer += seconds(h, ours, rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["x_raw"] = layer / raw;
    state.counters["peak_MB"] =
        bench::megabytes(bench::peakMemoryOf([&] { seconds(h, ours, rows); }));
}

void BM_OrderNamesCollation(benchmark::State &state)
{
    sqlite3 *h = bench::openRaw(int(state.range(0)));
    compare(state, h, "SELECT DESCRIPCION FROM PLANOR ORDER BY DESCRIPCION COLLATE SSCI",
            "SELECT DESCRIPCION FROM PLANOR ORDER BY DESCRIPCION COLLATE NOCASE");
    sqlite3_close(h);
}

// The layer's own translation of a journal query, with IMPORTE known as money.
QByteArray translated(const char *tsql)
{
    const ado::Translation t =
        ado::translateForSqlite(QString::fromLatin1(tsql), [](const QString &, const QString &c) {
            return c.compare(QLatin1String("IMPORTE"), Qt::CaseInsensitive) == 0
                ? ado::ColumnType(6, 19, 4)
                : ado::ColumnType();
        });
    return t.statements.value(0).toUtf8();
}

double firstDouble(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const double value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
    sqlite3_finalize(st);
    return value;
}

// The journal's amounts as a REAL column of a temporary table ("PLAIN"), converted through
// the layer: SQLite's own SUM reads the stored exact amounts as zeros.
void plainReal(sqlite3 *h)
{
    ado::registerSqlServerFunctions(h);
    const QByteArray select =
        translated("SELECT CUENTA, CONVERT(float, IMPORTE) AS IMPORTE FROM MV_ASIENTOS");
    if (sqlite3_exec(h, ("CREATE TEMP TABLE PLAIN AS " + select).constData(), nullptr, nullptr,
                     nullptr)
        != SQLITE_OK)
        qFatal("no plain copy of the amounts: %s", sqlite3_errmsg(h));
}

// Stops the run when the raw side's amounts are not the journal's, instead of timing sums of
// something else. `binaryRows` is how many binary doubles the raw total adds up, none for a
// total summed exactly: SQLite's SUM over REAL adds them one after another, each addition
// rounding to the running total's precision, so two totals of the same amounts differ by
// up to rows x epsilon x total (a few units at 50,000 accounts), where a copy that is not
// the journal's (read as zeros, say) misses by the whole total.
void sameAmounts(sqlite3 *h, const char *rawTotal, double binaryRows = 0)
{
    const QByteArray exact =
        translated("SELECT CONVERT(float, SUM(ABS(IMPORTE))) FROM MV_ASIENTOS");
    const double wanted = firstDouble(h, exact.constData());
    const double copied = firstDouble(h, rawTotal);
    const double allowed =
        std::max(0.5, binaryRows * std::numeric_limits<double>::epsilon() * wanted);
    if (wanted == 0 || std::abs(wanted - copied) > allowed)
        qFatal("the raw side's amounts (%f) differ from the journal's (%f) by more than %f",
               copied, wanted, allowed);
}

// The journal's amounts summed by account: exactly (ss_sum_money over the stored amounts)
// against SQLite's integer SUM over the raw journal, the same rows and indexes in the same
// file with the amounts as whole ten-thousandths.
void BM_SumAmountsByAccount(benchmark::State &state)
{
    bench::prepareRawJournal(int(state.range(0)));
    sqlite3 *h = bench::openRaw(int(state.range(0)));
    ado::registerSqlServerFunctions(h);
    sameAmounts(h, "SELECT SUM(ABS(IMPORTE)) / 10000.0 FROM MV_ASIENTOS_CRUDO");
    const QByteArray ours =
        translated("SELECT CUENTA, SUM(IMPORTE) FROM MV_ASIENTOS GROUP BY CUENTA");
    compare(state, h, ours.constData(),
            "SELECT CUENTA, SUM(IMPORTE) FROM MV_ASIENTOS_CRUDO GROUP BY CUENTA");
    sqlite3_close(h);
}

// The same REAL copy summed by both sides: the layer's exact money sum over plain numbers
// against SQLite's own.
void BM_SumAmountsPlainReal(benchmark::State &state)
{
    sqlite3 *h = bench::openRaw(int(state.range(0)));
    plainReal(h);
    sameAmounts(h, "SELECT SUM(ABS(IMPORTE)) FROM PLAIN",
                firstDouble(h, "SELECT COUNT(*) FROM PLAIN"));
    const QByteArray ours = translated("SELECT CUENTA, SUM(IMPORTE) FROM PLAIN GROUP BY CUENTA");
    compare(state, h, ours.constData(), "SELECT CUENTA, SUM(IMPORTE) FROM PLAIN GROUP BY CUENTA");
    sqlite3_close(h);
}

// The company's amounts as whole ten-thousandths in a plain INTEGER column of a temporary
// table ("U"), made through the layer's own conversion so that it holds the same amounts
// whatever the stored form.
void plainTenThousandths(sqlite3 *h)
{
    const QByteArray select =
        translated("SELECT CONVERT(bigint, CONVERT(numeric(38, 4), IMPORTE) * 10000) AS U "
                   "FROM MV_ASIENTOS");
    // The translation calls the layer's functions: without them there is no copy, and the
    // raw side would time a failing statement.
    ado::registerSqlServerFunctions(h);
    if (sqlite3_exec(h, ("CREATE TEMP TABLE PLAIN AS " + select).constData(), nullptr, nullptr,
                     nullptr)
        != SQLITE_OK)
        qFatal("no plain copy of the amounts: %s", sqlite3_errmsg(h));
}

// The sum of every journal line of the company (a million at 50,000 accounts) through a
// recordset of the layer.
void BM_SumMoneyLines(benchmark::State &state)
{
    const int accounts = int(state.range(0));
    sqlite3 *h = bench::openRaw(accounts);
    plainTenThousandths(h);
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(bench::largeCompany(accounts)));
    long rows = 0;
    double layer = 0, raw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raw += seconds(h, "SELECT SUM(U) FROM PLAIN", rows);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ado::Recordset rs = cn.Execute(QStringLiteral("SELECT SUM(IMPORTE) FROM MV_ASIENTOS"));
        benchmark::DoNotOptimize(rs.Fields(0).Value());
        layer += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_raw"] = layer / raw;
    sqlite3_close(h);
}

// A money column ordered: every line of a company of 10,000 accounts (200,000 lines) read
// through a forward-only recordset of the layer, each value taken as a caller takes it.
void BM_OrderByMoney(benchmark::State &state)
{
    const int accounts = int(state.range(0));
    sqlite3 *h = bench::openRaw(accounts);
    plainTenThousandths(h);
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(bench::largeCompany(accounts)));
    long rows = 0, rawRows = 0;
    double layer = 0, raw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raw += seconds(h, "SELECT U FROM PLAIN ORDER BY U", rawRows);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ado::Recordset rs = cn.Execute(QStringLiteral("SELECT IMPORTE FROM MV_ASIENTOS "
                                                      "ORDER BY IMPORTE"));
        rows = 0;
        for (; !rs.EOF_(); rs.MoveNext(), ++rows)
            benchmark::DoNotOptimize(rs.Fields(0).Value());
        layer += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["rows"] = double(rows);
    state.counters["x_raw"] = layer / raw;
    sqlite3_close(h);
}

} // namespace

BENCHMARK(BM_SumMoneyLines)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OrderByMoney)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SumAmountsByAccount)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_SumAmountsPlainReal)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_OrderNamesCollation)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
