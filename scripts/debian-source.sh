# Debian's source packages for the scripts that build from them (windows.sh,
# qoci/build-qoci.sh); sourced, with $cache naming the script's cache folder.

# Debian's source packages: a deb-src twin of each deb entry, added once.
enable_sources() {
  local list=/etc/apt/sources.list.d/r101-deb-src.sources
  [ -f "$list" ] && return 0
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$list.tmp"
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "${list%.sources}.list"
    apt-get update -qq
    return 0
  fi
  mv "$list.tmp" "$list"
  apt-get update -qq
}

# Unpacks the upstream tarball of a Debian source package into $cache/src/NAME.
fetch_source() {
  local package=$1 dir=$cache/src/$1
  [ -f "$dir/.unpacked" ] && return 0
  enable_sources
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get source --download-only -qq "$package" >/dev/null)
  local tarball
  tarball=$(ls "$dir"/*.orig.tar.* | head -n 1)
  tar -xf "$tarball" -C "$dir"
  touch "$dir/.unpacked"
}

source_tree() { find "$cache/src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1; }
