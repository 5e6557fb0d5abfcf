// Walking the whole account master through a recordset of the layer, against a raw program
// stepping the same statement with SQLite and converting every value to a QVariant, as a
// caller reading the fields gets them. Each benchmark runs the raw walk beside the layer's
// in the same loop (untimed by the framework), so "x_raw" compares the two under the same
// machine load. Goals: forward-only at most 1.3x; static at most 1.6x, holding at most
// twice the raw result's size ("mem_x_result").
#include "LargeCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"

#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

const char *const kStatement = "SELECT * FROM PLANOR";

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t0)
{
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

QVariant rawValue(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                              sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                                   sqlite3_column_bytes(st, i)));
    default:
        return QVariant();
    }
}

// Steps every row and converts every column, with the statement prepared once.
long rawWalk(sqlite3_stmt *st)
{
    const int cols = sqlite3_column_count(st);
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < cols; ++i)
            benchmark::DoNotOptimize(rawValue(st, i));
        ++rows;
    }
    sqlite3_reset(st);
    return rows;
}

// What the rows weigh as SQLite hands them over: text and blob bytes, 8 per number.
double rawResultBytes(sqlite3_stmt *st)
{
    const int cols = sqlite3_column_count(st);
    double bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < cols; ++i) {
            const int t = sqlite3_column_type(st, i);
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                bytes += 8;
            else if (t != SQLITE_NULL)
                bytes += sqlite3_column_bytes(st, i);
        }
    }
    sqlite3_reset(st);
    return bytes;
}

long layerWalk(ado::Connection &cn, int cursorType)
{
    ado::Recordset rs;
    rs.Open(QString::fromLatin1(kStatement), cn, cursorType, ado::adLockReadOnly);
    const int cols = rs.fieldCount();
    long rows = 0;
    while (!rs.EOF_()) {
        for (int i = 0; i < cols; ++i)
            benchmark::DoNotOptimize(rs.Fields(i).Value());
        rs.MoveNext();
        ++rows;
    }
    rs.Close();
    return rows;
}

void compareWalk(benchmark::State &state, int cursorType)
{
    const int accounts = int(state.range(0));
    const QString company = bench::largeCompany(accounts);
    sqlite3 *h = bench::openRaw(accounts);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, kStatement, -1, &st, nullptr);
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(company));
    long rows = 0;
    double layer = 0, raw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = clock_type::now();
        rawWalk(st);
        raw += since(t0);
        state.ResumeTiming();
        t0 = clock_type::now();
        rows = layerWalk(cn, cursorType);
        layer += since(t0);
    }
    const double rawPeak = bench::peakMemoryOf([&] { rawWalk(st); });
    const double layerPeak = bench::peakMemoryOf([&] { layerWalk(cn, cursorType); });
    const double result = rawResultBytes(st);
    cn.Close();
    sqlite3_finalize(st);
    sqlite3_close(h);
    state.counters["rows"] = double(rows);
    state.counters["x_raw"] = layer / raw;
    state.counters["peak_MB"] = bench::megabytes(layerPeak);
    state.counters["raw_peak_MB"] = bench::megabytes(rawPeak);
    state.counters["result_MB"] = bench::megabytes(result);
    state.counters["mem_x_result"] = (layerPeak - rawPeak) / result;
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_RecordsetForwardOnly(benchmark::State &state)
{
    compareWalk(state, ado::adOpenForwardOnly);
}

void BM_RecordsetStatic(benchmark::State &state)
{
    compareWalk(state, ado::adOpenStatic);
}

} // namespace

BENCHMARK(BM_RecordsetForwardOnly)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_RecordsetStatic)
    ->Apply(bench::atEverySize)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
