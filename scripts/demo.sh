#!/usr/bin/env bash
# The main job: builds the module and its programs (reusing the build when
# present), creates the embedded demo database, writes report R101 of the
# demo's busiest day and line to a PDF and a PNG of its first page, and, when
# a display is available, opens R101 through the host program.
# r101-report writes the PDF in its own process; r101-host loads the module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR101_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target r101 r101-host r101-report r101-demo-db
# A report archive opens in the viewer from the file manager, not as a photo.
"$root/scripts/install-desktop.sh" "$build/r101-report"

demo="$build/demo"
days=$("$build/r101-demo-db" --out "$demo" --force)
echo "$days"
echo "Demo database: $demo/kaldo.db"

# First line of the generator's output: "day YYYY-MM-DD line N lots K", the busiest.
read -r _ day _ line _ <<<"$(head -n 1 <<<"$days")"
connection=(--connection "$demo/connection.txt" --config "$demo/r101.conf")

pdf="$demo/r101-$day-linha-$line.pdf"
platform=${QT_QPA_PLATFORM:-}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  platform=offscreen
fi
QT_QPA_PLATFORM=$platform "$build/r101-report" "${connection[@]}" --pdf "$pdf" --line "$line" --date "$day"
pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$pdf" "${pdf%.pdf}"
echo "R101 of $day, line $line:"
echo "  PDF: $pdf"
echo "  PNG (page 1): ${pdf%.pdf}.png"

if [ -n "${DISPLAY:-}" ]; then
  echo "Opening R101 through the host program (close the window to finish)."
  "$build/r101-host" "${connection[@]}"
fi
