#!/usr/bin/env bash
# Builds Qt's OCI driver plug-in (libqsqloci.so) from Debian's qtbase source of
# the installed Qt, with our patches (scripts/qoci/*.patch), against the
# stand-in Oracle client, and links LINK_DIR/plugins to it (Qt's plug-in
# folder layout: plugins/sqldrivers/libqsqloci.so).
#
#   scripts/qoci/build-qoci.sh LIBCLNTSH LINK_DIR
#
# The plug-in is built once into a cache outside the work tree
# ($R101_QOCI_CACHE, default /var/cache/r101-qoci, else ~/.cache/r101-qoci when
# that cannot be written), keyed by the Qt version and a digest of the
# patches, the stand-in's oci.h and this build's own files; later builds link
# the cached one. It links the client library by its name (libclntsh.so), as
# a plant's plug-in links Oracle's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
client=$1
link_dir=$2
default_cache=/var/cache/r101-qoci
if [ -z "${R101_QOCI_CACHE:-}" ] && ! { mkdir -p "$default_cache" 2>/dev/null && [ -w "$default_cache" ]; }; then
  default_cache=${XDG_CACHE_HOME:-$HOME/.cache}/r101-qoci
fi
cache=${R101_QOCI_CACHE:-$default_cache}
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
key=$(cat "$here"/*.patch "$here/CMakeLists.txt" "$here/build-qoci.sh" "$root/tools/r101-oci-standin/include/oci.h" |
  sha256sum | cut -c1-12)
prefix=$cache/qt-${qt_version//[^A-Za-z0-9.]/_}-$key
if [ ! -f "$prefix/plugins/sqldrivers/libqsqloci.so" ]; then
  echo "build-qoci.sh: building Qt's OCI driver from Debian's qt6-base $qt_version source"
  # enable_sources, fetch_source, source_tree
  . "$root/scripts/debian-source.sh"
  fetch_source qt6-base
  src=$(source_tree qt6-base)
  work=$cache/work/qoci-$key
  rm -rf "$work" && mkdir -p "$work/src/plugins/sqldrivers"
  cp -r "$src/src/plugins/sqldrivers/oci" "$work/src/plugins/sqldrivers/"
  for patch_file in "$here"/*.patch; do
    patch -d "$work" -p1 -s < "$patch_file"
  done
  cmake -S "$here" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.tmp" \
    -DQOCI_SOURCE="$work/src/plugins/sqldrivers/oci" -DOCI_INCLUDE="$root/tools/r101-oci-standin/include" \
    -DOCI_LIBRARY="$client" > "$work/configure.log"
  cmake --build "$work/build" -j 2 > "$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; exit 1; }
  rm -rf "$prefix.tmp"
  cmake --install "$work/build" > /dev/null
  rm -rf "$prefix" && mv "$prefix.tmp" "$prefix"
  rm -rf "$work"
fi
mkdir -p "$link_dir"
ln -sfn "$prefix/plugins" "$link_dir/plugins"
