#!/usr/bin/env bash
# Builds the benchmarks in Release (reusing build/bench when present) and prints
# R101's ratios to its floor and its peak memory on a long day.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/bench"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DR101_TESTS=OFF -DR101_BENCH=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target r101_bench >/dev/null
export QT_QPA_PLATFORM=offscreen
"$build/bench/r101_bench" "$@"
