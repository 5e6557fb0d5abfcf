#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them all at 5,000, 50,000 and 200,000 accounts.
# The companies are generated once into build/bench-cache (or PLANOR_BENCH_DATA) and kept.
# Arguments go to Google Benchmark, e.g. --benchmark_filter=Recordset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANOR_BENCH=ON
cmake --build build -j"$(nproc)" --target planor_bench
uptime
exec build/bench/planor_bench "$@"
