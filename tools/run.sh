#!/usr/bin/env bash
# Installs what is needed, builds the program and opens it on the embedded demo company.
# Further arguments are added to the command line (a start word such as PLANORADIC).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target planor
# The demo databases (company DEMO, its statistics, points of sale and group) are created
# once, in the program folder's "datos/" (or $PLANOR_DATA), with the query masks
# ("consultas.qvr") when the program folder has none.
./build/src/app/planor --crear-demo
# The demo user of the company; the embedded server takes any password.
exec ./build/src/app/planor \
  "@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;@Password=;@UsuarioLogeado=demo;@Caja=1;" "$@"
