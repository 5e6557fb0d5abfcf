#!/usr/bin/env bash
# Cyclomatic complexity of every function under src/, by pmccabe, with its blind spots
# removed first: `namespace a::b {` is written as nested namespaces (pmccabe skips the
# functions inside otherwise), `noexcept` is dropped (it hides the function's name) and so is
# `final` after a class name (pmccabe skips every member of such a class).
# Columns: complexity, traditional complexity, statements, first line, lines,
# file(line): function. With a number N, only the functions over N, most complex first.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v pmccabe > /dev/null || bash tools/install-deps.sh complexity
find src -name '*.cpp' -o -name '*.h' | sort | while read -r f; do
    sed -E 's/namespace ([A-Za-z_0-9]+)::([A-Za-z_0-9]+)::([A-Za-z_0-9]+) *\{/namespace \1 { namespace \2 { namespace \3 {/
            s/namespace ([A-Za-z_0-9]+)::([A-Za-z_0-9]+) *\{/namespace \1 { namespace \2 {/
            s/\bnoexcept\b//g
            s/ final( *[:{])/\1/g' "$f" | pmccabe 2> /dev/null | sed "s#stdin(#$f(#" || true
done | if [ $# -gt 0 ]; then awk -F'\t' -v n="$1" '$1 > n' | sort -t$'\t' -k1,1nr; else cat; fi
