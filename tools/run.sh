#!/usr/bin/env bash
# Installs what is needed, builds the program and opens it on the embedded demo company.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target planor
exec ./build/src/app/planor "$@"
