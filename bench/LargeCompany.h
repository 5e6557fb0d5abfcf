#pragma once

// The large companies the benchmarks run on, and the measures they share.

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

#include <sqlite3.h>

namespace bench {

// The chart sizes every comparison runs at, as the benchmark's argument.
inline constexpr int kSizes[] = {5000, 50000, 200000};

inline void atEverySize(benchmark::internal::Benchmark *b)
{
    for (int n : kSizes)
        b->Arg(n);
}

// The embedded folder the benchmarks' databases live in (set on the first call).
QString dataFolder();

// Name of the company with `accounts` accounts on the embedded server ("GRANDE_<n>"), with
// twenty journal lines per account. The first call points the embedded folder at
// PLANOR_BENCH_DATA, else at the build's "bench-cache" folder; a company missing there is
// generated once and kept for later runs.
QString largeCompany(int accounts);

// The program's main connection (the data layer's gDB) opened on the company, as the program
// opens it, with every message box printed and answered at once with `answer` (a
// platform::MsgBoxResult), so no measurement waits for a user.
void openAsProgram(int accounts, int answer);

// The company's file opened with SQLite's own calls, with the layer's collation and
// functions registered, as the embedded engine opens it (write-ahead log, full syncing),
// for the raw side of a comparison. Close with sqlite3_close.
sqlite3 *openRaw(int accounts, bool writable = false);
// A database of the folder opened the same way, with no setting changed (`flags` as
// sqlite3_open_v2 takes them); throws when it does not open.
sqlite3 *openRawFile(const QString &base, int flags = SQLITE_OPEN_READWRITE);

// The raw side's journal in the company file, made once: MV_ASIENTOS_CRUDO, with
// MV_ASIENTOS's own declaration, indexes and statistics and its money columns as bigint of
// whole ten-thousandths, as a program on SQLite alone keeps money (SQLite's own functions
// read the layer's exact amounts as 0). Made by the report benchmarks' file.
void prepareRawJournal(int accounts);

// How much resident memory `work` adds at its highest point, in bytes: freed heap is
// handed back first and the peak mark reset, so each measure starts from the same floor.
double peakMemoryOf(const std::function<void()> &work);

inline double megabytes(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

} // namespace bench
