#!/usr/bin/env bash
# Builds the module and its programs (reusing the build when present), creates
# the embedded demo database and shows what it holds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR101_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
demo="$build/demo"
"$build/r101-demo-db" --out "$demo"
echo "Demo database: $demo/kaldo.db"
