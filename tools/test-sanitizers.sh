#!/usr/bin/env bash
# The test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, leak detection
# on: any memory error, leak or undefined behaviour fails its test. Run by CI after the
# plain suite; its build folder is build-sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DPLANOR_SANITIZE=ON -DPLANOR_BENCH=OFF
cmake --build build-sanitize -j"$(nproc)"
cd build-sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/../tools/lsan.supp:print_suppressions=0
# The instrumented programs run a few times slower: the kill-at-random and purge tests need
# more than QtTest's five minutes for one function.
export QTEST_FUNCTION_TIMEOUT=1500000
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 2700
