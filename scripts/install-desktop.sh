#!/usr/bin/env bash
# Registers the report archive's file type with the desktop of the current
# user (shared-mime-info, by the archive's magic) and the archive viewer as
# the program that opens it: r101-report --view FILE, the program given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
viewer=$(realpath "${1:?usage: install-desktop.sh PATH-OF-r101-report}")
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/mime/packages" "$data/applications"
install -m 0644 "$root/packaging/linux/r101-report-archive.xml" "$data/mime/packages/"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$data/mime"
fi
# Whole or not at all: the entry is written beside its place and renamed.
entry="$data/applications/r101-viewer.desktop"
sed "s|@R101_REPORT@|$viewer|" "$root/packaging/linux/r101-viewer.desktop.in" >"$entry.tmp"
mv -f "$entry.tmp" "$entry"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$data/applications"
fi
if command -v xdg-mime >/dev/null; then
  xdg-mime default r101-viewer.desktop application/x-r101-report-archive
fi
