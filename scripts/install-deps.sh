#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; quiet when all is there.
# --fuzz adds what scripts/fuzz.sh needs: clang and its libFuzzer runtime.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-sqlite libgl-dev
  libsqlite3-dev libintelrdfpmath-dev libxlsxwriter-dev libpng-dev qt6-translations-l10n googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core poppler-utils unzip xvfb xauth x11-utils shared-mime-info binutils locales tzdata
  dpkg-dev patch xz-utils
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
