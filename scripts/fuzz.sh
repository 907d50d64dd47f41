#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under build/fuzz and runs each for
# SECONDS (default 60) from the committed seed corpus in fuzz/corpus; the
# corpus a run grows stays under build/fuzz/corpus. Names after SECONDS run
# only those targets. A crash stops the script with the input's file named.
#
#   scripts/fuzz.sh [SECONDS] [fuzz_connection_text|fuzz_sql_dialect|fuzz_display_format|fuzz_number_text|fuzz_page_archive ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_connection_text fuzz_sql_dialect fuzz_display_format fuzz_number_text fuzz_page_archive)

"$root/scripts/install-deps.sh" --fuzz
build="$root/build/fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DR101_FUZZ=ON -DR101_TESTS=OFF -DR101_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "${JOBS:-2}" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# The tests' list of system libraries that keep their caches for the whole
# process (fontconfig learns every font family a fuzzed archive names).
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/crashes/$target/"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: ${seconds}s"
  log="$build/$target.log"
  status=0
  # One process on one core; new inputs go to the first folder, the
  # committed seeds are only read.
  "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "$target found a failure (exit $status); its input is under $artifacts" >&2
    exit 1
  fi
done
