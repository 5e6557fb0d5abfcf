#pragma once

// The large company the benchmarks run on, built once per run.

#include <QString>

struct sqlite3;

namespace bench {

// Name of the large company on the embedded server. The first call points the embedded
// folder at PLANOR_BENCH_DATA (kept between runs) or at a temporary folder, and generates
// the company there when it is missing: 50,000 accounts and 1,000,000 journal lines, or
// the numbers in PLANOR_BENCH_ACCOUNTS and PLANOR_BENCH_LINES.
QString largeCompany();

// The company's file opened with SQLite's own calls, with the layer's collation and
// functions registered, for the raw side of a comparison. Close with sqlite3_close.
sqlite3 *openRaw();

} // namespace bench
