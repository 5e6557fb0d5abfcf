// Reading the whole account master: a recordset of the layer against SQLite stepping the
// same statement. The layer's figure carries its ratio to the raw one ("x_raw"); the aim is
// at most 2.
#include "LargeCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

const char *const kStatement = "SELECT * FROM PLANOR";

// Steps every row and fetches every column in its own type, as a caller reading the
// values would.
long rawWalk(sqlite3 *h)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, kStatement, -1, &st, nullptr);
    const int cols = sqlite3_column_count(st);
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < cols; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(st, i));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(st, i));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

long layerWalk(ado::Connection &cn)
{
    ado::Recordset rs;
    rs.Open(QString::fromLatin1(kStatement), cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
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

void BM_PlanorRawSqlite(benchmark::State &state)
{
    sqlite3 *h = bench::openRaw();
    long rows = 0;
    for (auto _ : state)
        rows = rawWalk(h);
    sqlite3_close(h);
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PlanorRecordset(benchmark::State &state)
{
    const QString company = bench::largeCompany();
    sqlite3 *h = bench::openRaw();
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(company));
    long rows = 0;
    double layer = 0, raw = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // The raw walk runs beside each layer walk (untimed by the framework), so the
        // ratio compares the two under the same machine load.
        state.PauseTiming();
        auto t0 = clock::now();
        rawWalk(h);
        raw += std::chrono::duration<double>(clock::now() - t0).count();
        state.ResumeTiming();
        t0 = clock::now();
        rows = layerWalk(cn);
        layer += std::chrono::duration<double>(clock::now() - t0).count();
    }
    cn.Close();
    sqlite3_close(h);
    state.counters["rows"] = double(rows);
    state.counters["x_raw"] = layer / raw;
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(BM_PlanorRawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanorRecordset)->Unit(benchmark::kMillisecond)->MinTime(2.0);
