#!/usr/bin/env bash
# Prints the round trips and the statement bytes of one R101 request through
# Qt's real OCI driver and the stand-in Oracle client (scripts/with-oracle-standin.sh),
# on the busiest line of a demo day of 60 lots and of one of 2,000 lots:
# what a plant's line to its server carries per report.
#
#   scripts/bench-oracle.sh [LOTS...]      (default: 60 2000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${R101_BUILD:-$root/build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR101_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j 2 --target r101-report r101-demo-db r101_qoci >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- 60 2000
printf '%-10s %-10s %-5s %12s %12s %16s %14s\n' "lots (day)" day line "round trips" executions "statement bytes" "texts sent"
for lots in "$@"; do
  demo=$work/demo-$lots
  days=$("$build/r101-demo-db" --out "$demo" --days 1 --lots-per-day "$lots" --seed 7)
  read -r _ day _ line _ on_line <<<"$(head -n 1 <<<"$days")"
  sed 's#^SERVER NAME=.*#SERVER NAME=//localhost:1521/KALDO#' "$demo/connection.txt" > "$demo/oracle.txt"
  chmod 600 "$demo/oracle.txt"
  log=$demo/oci.log
  R101_BUILD=$build R101_OCI_STANDIN_LOG=$log QT_QPA_PLATFORM=offscreen \
    "$root/scripts/with-oracle-standin.sh" "$demo/kaldo.db" "$build/r101-report" --connection "$demo/oracle.txt" \
    --config "$demo/r101.conf" --pdf "$demo/r101.pdf" --line "$line" --date "$day" >/dev/null
  awk -v lots="$on_line ($lots)" -v day="$day" -v line="$line" '
    { trips++ }
    $2 == "EXECUTE" { executions++ }
    match($0, / bytes=[0-9]+/) { n = substr($0, RSTART + 7, RLENGTH - 7) + 0; bytes += n; if (n > 0) texts++ }
    END { printf "%-10s %-10s %-5s %12d %12d %16d %14d\n", lots, day, line, trips, executions, bytes, texts }' "$log"
done
