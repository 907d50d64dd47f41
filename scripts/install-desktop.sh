#!/usr/bin/env bash
# Registers the report archive's file type with the desktop of the current
# user (shared-mime-info, by the archive's magic) and the archive viewer as
# the program that opens it: r101-report --view FILE, the program given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
viewer=$(realpath "${1:?usage: install-desktop.sh PATH-OF-r101-report}")
if [[ $viewer =~ [[:cntrl:]] ]]; then
  echo "install-desktop.sh: the viewer's path holds a control character: $viewer" >&2
  exit 1
fi
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/mime/packages" "$data/applications"
install -m 0644 "$root/packaging/linux/r101-report-archive.xml" "$data/mime/packages/"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$data/mime"
fi

# The Exec key's one quoted argument: inside the quotes \ " ` $ take a
# backslash, the key's string value doubles every backslash, and % is %%.
quoted=$viewer
quoted=${quoted//\\/\\\\}
quoted=${quoted//\"/\\\"}
quoted=${quoted//\`/\\\`}
quoted=${quoted//\$/\\\$}
quoted=${quoted//\\/\\\\}
quoted=${quoted//%/%%}
# A & in the replacement is the matched text in newer shells: off.
shopt -u patsub_replacement 2>/dev/null || true
template=$(<"$root/packaging/linux/r101-viewer.desktop.in")

# Whole or not at all: the entry is written beside its place and renamed.
entry="$data/applications/r101-viewer.desktop"
partial=$(mktemp "$entry.XXXXXX")
trap 'rm -f "$partial"' EXIT
printf '%s\n' "${template//@R101_REPORT@/$quoted}" >"$partial"
chmod 0644 "$partial"
mv -f "$partial" "$entry"
trap - EXIT
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$data/applications"
fi
if command -v xdg-mime >/dev/null; then
  xdg-mime default r101-viewer.desktop application/x-r101-report-archive
fi
