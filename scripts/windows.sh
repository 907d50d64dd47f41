#!/usr/bin/env bash
# Builds the 32-bit Windows package of the module (r101.dll, r101-report.exe,
# r101-sql.exe and everything they load) and proves it under Wine.
#
#   scripts/windows.sh [--oracle-sdk DIR] [--no-tests]
#
# Qt for Windows, SQLite, libxlsxwriter and Intel's decimal library are built
# once from Debian's own sources into a cache outside the work tree
# ($R101_WINDOWS_CACHE, default /var/cache/r101-windows), keyed by their
# version and options, so later runs reuse them. The package lands in
# build/windows/package and build/windows/r101-windows.zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${R101_WINDOWS_CACHE:-/var/cache/r101-windows}
oracle_sdk=""
run_tests=1
while [ $# -gt 0 ]; do
  case "$1" in
    --oracle-sdk) oracle_sdk=$(cd "$2" && pwd); shift 2 ;;
    --no-tests) run_tests=0; shift ;;
    *) echo "uso: scripts/windows.sh [--oracle-sdk PASTA] [--no-tests]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)
toolchain="$root/scripts/windows/toolchain-i686.cmake"
qt_patch="$root/scripts/windows/qtbase-directwrite-without-direct2d.patch"
say() { echo "windows.sh: $*"; }

install_packages() {
  local packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools libz-mingw-w64-dev
                  ninja-build dpkg-dev patch tcl xvfb xauth zip fonts-liberation qt6-translations-l10n
                  qt6-base-dev qt6-base-dev-tools poppler-utils python3 qemu-user-static wine wine32:i386
                  fp-compiler-3.2.2 fp-units-rtl-3.2.2 fp-utils-3.2.2 fpc-source-3.2.2)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# enable_sources, fetch_source, source_tree: Debian source packages in $cache/src.
. "$root/scripts/debian-source.sh"

# SQLite: one DLL that Qt's SQLite driver and our backend both load, so the
# process holds one copy of the engine. Built from Debian's sqlite3 source.
sqlite_options=(-DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3
                -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_DBSTAT_VTAB
                -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_DEFAULT_FOREIGN_KEYS=0)
build_sqlite() {
  local prefix=$1
  [ -f "$prefix/bin/sqlite3.dll" ] && return 0
  say "building SQLite for Windows"
  fetch_source sqlite3
  local src work=$cache/work/sqlite
  src=$(source_tree sqlite3)
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && "$src/configure" --quiet >/dev/null && make -s sqlite3.c >/dev/null 2>&1)
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
  i686-w64-mingw32-gcc-posix -O2 -shared "${sqlite_options[@]}" "$work/sqlite3.c" \
    -o "$prefix/bin/sqlite3.dll" -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
  cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$prefix/include/"
}

# Qt: qtbase only, with what the module uses and nothing more.
qt_options=(-DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON
            -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
            -DFEATURE_testlib=OFF -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF
            -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_zstd=OFF
            -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_freetype=OFF
            -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF
            -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF
            -DFEATURE_system_zlib=ON -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
            -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF)
build_qt() {
  local prefix=$1
  [ -f "$prefix/qt/bin/qt-cmake" ] && return 0
  say "building Qt for Windows (the first time on a machine only; about an hour)"
  fetch_source qt6-base
  local src work=$cache/work/qtbase
  src=$(source_tree qt6-base)
  patch -d "$src" -p1 -R --dry-run -s -f < "$qt_patch" > /dev/null 2>&1 || patch -d "$src" -p1 -s < "$qt_patch"
  # A build that was stopped part way (a session's end, a lost machine) goes
  # on where it stopped when it was configured for this same prefix, whose
  # name carries the key; ninja rebuilds whatever it did not log as finished.
  if ! grep -qsx "CMAKE_INSTALL_PREFIX:PATH=$prefix/qt" "$work/CMakeCache.txt" || [ ! -f "$work/build.ninja" ]; then
    rm -rf "$work"
    cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DR101_WINDOWS_PREFIX="$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_INSTALL_PREFIX="$prefix/qt" -DSQLite3_INCLUDE_DIR="$prefix/include" \
      -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" "${qt_options[@]}" > "$cache/work/qt-configure.log"
  else
    say "going on with the Qt build that stopped part way"
  fi
  ninja -C "$work" -j "$jobs" > "$cache/work/qt-build.log"
  cmake --install "$work" > /dev/null
  rm -rf "$work"
}

# libxlsxwriter, static, from Debian's source, on the zlib DLL Qt uses too.
build_xlsxwriter() {
  local prefix=$1
  [ -f "$prefix/lib/libxlsxwriter.a" ] && return 0
  say "building libxlsxwriter for Windows"
  fetch_source libxlsxwriter
  local src work=$cache/work/xlsxwriter
  src=$(source_tree libxlsxwriter)
  rm -rf "$work"
  cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DR101_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_SHARED_LIBS=OFF > "$cache/work/xlsxwriter.log"
  ninja -C "$work" -j "$jobs" >> "$cache/work/xlsxwriter.log"
  cmake --install "$work" >> "$cache/work/xlsxwriter.log"
  rm -rf "$work"
}

# Intel's decimal library (the engine's NUMBER arithmetic), static, from
# Debian's source with Debian's patches, in the configuration the module
# links on Linux (libbidgcc000: arguments by value, rounding and flags per call).
build_decimal() {
  local prefix=$1
  [ -f "$prefix/lib/libbidgcc000.a" ] && return 0
  say "building Intel's decimal library for Windows"
  fetch_source intelrdfpmath
  local work=$cache/work/intelrdfpmath patch_name
  rm -rf "$work" && mkdir -p "$work"
  cp -r "$(source_tree intelrdfpmath)"/. "$work/"
  tar -xf "$cache"/src/intelrdfpmath/*.debian.tar.* -C "$work"
  while read -r patch_name; do
    patch -d "$work" -p1 -s < "$work/debian/patches/$patch_name"
  done < "$work/debian/patches/series"
  # Its makefile knows gcc on Linux only: wnt makes its system header take
  # the Windows branch (no <sys/signal.h>).
  make -C "$work/LIBRARY" -j "$jobs" CC=i686-w64-mingw32-gcc-posix AR_CMD="i686-w64-mingw32-ar rv" CPPFLAGS=-Dwnt \
    CC_NAME_INDEX=3 CC_INDEX=3 _HOST_ARCH=i686 CALL_BY_REF=0 GLOBAL_RND=0 GLOBAL_FLAGS=0 UNCHANGED_BINARY_FLAGS=0 \
    > "$cache/work/intelrdfpmath.log" 2>&1 || {
    tail -n 20 "$cache/work/intelrdfpmath.log" >&2
    exit 1
  }
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$work/LIBRARY/libbid.a" "$prefix/lib/libbidgcc000.a"
  cp "$work/LIBRARY/src/bid_conf.h" "$work/LIBRARY/src/bid_functions.h" "$prefix/include/"
  rm -rf "$work"
}

# Free Pascal's i386-win32 cross compiler and run-time library, for the test
# host written as the suite's Delphi programmers write theirs. Built from
# Debian's fpc-source with the installed compiler: Debian ships the sources
# without their generated makefiles, the compiler's message files or the
# i386 run-time's processor makefile fragment, so those are made or copied
# here. Free Pascal links Windows programs with its own linker.
build_fpc() {
  local dir=$1
  [ -x "$dir/bin/ppc386" ] && return 0
  say "building Free Pascal's i386-win32 cross compiler"
  local version src=$dir/src
  version=$(fpc -iV)
  rm -rf "$dir" && mkdir -p "$dir/bin"
  cp -r "/usr/share/fpcsrc/$version" "$src"
  cp -r "/usr/lib/x86_64-linux-gnu/fpc/$version/msg" "$src/compiler/msg"
  printf 'CPUNAMES=i386 math set fastmove\nCPUINCNAMES=$(addsuffix .inc,$(CPUNAMES))\n' > "$src/rtl/i386/makefile.cpu"
  (cd "$src/compiler" && fpcmake -Tall -w > /dev/null && cd "$src/rtl" && fpcmake -Tall -w > /dev/null &&
   cd "$src/rtl/win32" && fpcmake -Tall -w > /dev/null)
  make -C "$src/compiler" -j "$jobs" PPC_TARGET=i386 FPC=ppcx64 compiler > "$dir/build.log" 2>&1 &&
  make -C "$src/rtl/win32" -j "$jobs" FPC="$src/compiler/ppc386" OS_TARGET=win32 CPU_TARGET=i386 \
    BINUTILSPREFIX=i686-w64-mingw32- all >> "$dir/build.log" 2>&1 || {
    tail -n 20 "$dir/build.log" >&2
    exit 1
  }
  cp "$src/compiler/ppc386" "$dir/bin/"
  mkdir -p "$dir/units"
  cp -r "$src/rtl/units/i386-win32" "$dir/units/"
  rm -rf "$src"
}

# The module and its two programs, cross-built against that Qt.
build_module() {
  local prefix=$1 build=$2
  local launcher=()
  if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$root
  fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    "$prefix/qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DR101_TESTS=OFF "${launcher[@]}" \
      -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DR101_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
      > /dev/null
  fi
  ninja -C "$build" -j "$jobs" r101 r101-loader r101-report r101-sql r101-wine-host > "$build/build.log" || {
    tail -n 40 "$build/build.log" >&2
    exit 1
  }
}

# The test host in Free Pascal's Delphi mode (tests/host/windows/PascalHost.pas).
build_pascal_host() {
  local fpc_dir=$1 build=$2
  mkdir -p "$build/pascal"
  "$fpc_dir/bin/ppc386" -Twin32 -Pi386 -O2 -Fu"$fpc_dir/units/i386-win32" -FU"$build/pascal" \
    -o"$build/r101-pascal-host.exe" "$root/tests/host/windows/PascalHost.pas" > "$build/pascal/build.log" 2>&1 || {
    tail -n 20 "$build/pascal/build.log" >&2
    exit 1
  }
}

# Qt's OCI driver, from the same Qt source, when Oracle's client SDK is given.
build_oci_driver() {
  local prefix=$1 sdk=$2
  local src work=$cache/work/oci
  src=$(source_tree qt6-base)
  [ -f "$sdk/include/oci.h" ] || [ -f "$sdk/sdk/include/oci.h" ] || {
    echo "windows.sh: $sdk has no include/oci.h: not Oracle's client SDK" >&2
    exit 2
  }
  local include=$sdk/include library
  [ -f "$include/oci.h" ] || include=$sdk/sdk/include
  library=$(find "$sdk" -iname 'oci.lib' -o -iname 'oci.dll' | head -n 1)
  say "building Qt's OCI driver with $sdk"
  rm -rf "$work"
  "$prefix/qt/bin/qt-cmake" -S "$src/src/plugins/sqldrivers" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DFEATURE_sql_oci=ON -DFEATURE_sql_sqlite=OFF \
    -DOracle_INCLUDE_DIR="$include" -DOracle_LIBRARY="$library" > "$cache/work/oci.log"
  ninja -C "$work" -j "$jobs" >> "$cache/work/oci.log"
  cp "$work"/plugins/sqldrivers/qsqloci.dll "$out/module/"
}

# The suite's host binds to these four names only: exactly they, undecorated,
# and nothing else may stand in r101.dll's export table.
check_exports() {
  local dll=$1 names
  names=$(i686-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
  if [ "$names" != "DBSyncXE Ex_F_RResumoDesclassificacoesRastreabilidade LibExit SetEmpresa " ]; then
    echo "windows.sh: r101.dll exports '$names' instead of the four plain names" >&2
    exit 1
  fi
}

# The oldest Windows the package runs on, from its import tables: Windows
# stubs nothing, so a function it lacks fails the load. Functions that came
# after Windows 8, with the build of Windows 10 that brought each (Qt 6
# itself needs Windows 10). The package's floor is the newest of them it
# imports; a newer one than the stated floor fails the build.
windows_floor=15063 # Windows 10 version 1703
late_functions="
14393 AdjustWindowRectExForDpi AreDpiAwarenessContextsEqual EnableNonClientDpiScaling GetAwarenessFromDpiAwarenessContext
14393 GetDpiForSystem GetDpiForWindow GetSystemMetricsForDpi GetThreadDpiAwarenessContext GetWindowDpiAwarenessContext
14393 IsValidDpiAwarenessContext LogicalToPhysicalPointForPerMonitorDPI PhysicalToLogicalPointForPerMonitorDPI
14393 SetThreadDpiAwarenessContext SystemParametersInfoForDpi
15063 SetProcessDpiAwarenessContext
16299 GetDpiForShellUIComponent
17134 GetDpiFromDpiAwarenessContext GetSystemDpiForProcess GetThreadDpiHostingBehavior GetWindowDpiHostingBehavior
17134 SetThreadDpiHostingBehavior
17763 GetDpiAwarenessContextForProcess
18362 SetThreadDescription GetThreadDescription
"
check_windows_floor() {
  local package=$1 file name build floor=0 newest=""
  for file in $(find "$package" -iname '*.dll' -o -iname '*.exe'); do
    for name in $(i686-w64-mingw32-objdump -p "$file" | awk '/^\tDLL Name:/ {in_dll = 1; next} /^[A-Z]/ {in_dll = 0} in_dll && NF == 3 && $2 ~ /^[0-9]+$/ {print $3}'); do
      build=$(awk -v name="$name" '{for (i = 2; i <= NF; ++i) if ($i == name) print $1}' <<< "$late_functions")
      [ -n "$build" ] || continue
      if [ "$build" -gt "$windows_floor" ]; then
        echo "windows.sh: $(basename "$file") imports $name, which needs Windows 10 build $build; the stated floor is build $windows_floor" >&2
        exit 1
      fi
      if [ "$build" -gt "$floor" ]; then
        floor=$build
        newest="$name in $(basename "$file")"
      fi
    done
  done
  say "the package needs Windows 10 build $floor or later ($newest); stated floor: build $windows_floor"
}

# Everything the three binaries load, in one folder, and a zip of it.
make_package() {
  local prefix=$1 build=$2 package=$3
  local qt=$prefix/qt runtime
  rm -rf "$package" && mkdir -p "$package"/{platforms,sqldrivers,styles,translations}
  cp "$build"/r101.dll "$build"/r101core.dll "$build"/r101-report.exe "$build"/r101-sql.exe "$package/"
  cp "$qt"/bin/Qt6{Core,Gui,Widgets,PrintSupport,Sql}.dll "$prefix/bin/sqlite3.dll" "$package/"
  cp /usr/i686-w64-mingw32/lib/zlib1.dll "$package/"
  for runtime in libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    cp "$(i686-w64-mingw32-g++-posix -print-file-name="$runtime")" "$package/"
  done
  cp "$qt"/plugins/platforms/qwindows.dll "$package/platforms/"
  cp "$qt"/plugins/sqldrivers/qsqlite.dll "$package/sqldrivers/"
  cp "$qt"/plugins/styles/qwindowsvistastyle.dll "$package/styles/"
  if [ -n "$oracle_sdk" ]; then
    cp "$build/qsqloci.dll" "$package/sqldrivers/"
  else
    say "no Oracle client SDK given (--oracle-sdk DIR): the package has the embedded engine only"
  fi
  # qt_pt_BR.qm, which the module loads, names the other two and loads only
  # when both are there.
  cp /usr/share/qt6/translations/{qt,qtbase,qtmultimedia}_pt_BR.qm "$package/translations/"
  # Qt finds its plug-ins beside the program that loads it; this names the
  # translations folder for the same place.
  printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' > "$package/qt.conf"
  i686-w64-mingw32-strip --strip-unneeded "$package"/*.dll "$package"/*.exe "$package"/*/*.dll
  # Generic names a host's process may already hold (Wine's own user32 loads
  # a zlib1.dll) become names of our own. The compiler's run-time keeps its
  # names: its libraries find one another by name at run time.
  python3 "$root/scripts/windows/rename-imports.py" "$package" zlib1.dll=r101z.dll sqlite3.dll=r101sq3.dll
  (cd "$(dirname "$package")" && rm -f r101-windows.zip && zip -qr r101-windows.zip "$(basename "$package")")
}

install_packages
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/+.*//')
key=$(printf '%s\n' "$qt_version" "${qt_options[@]}" "${sqlite_options[@]}" "$(cat "$toolchain" "$qt_patch")" | sha256sum | cut -c1-12)
prefix=$cache/qt-$qt_version-$key
mkdir -p "$cache/work" "$prefix"
build_sqlite "$prefix"
build_qt "$prefix"
build_xlsxwriter "$prefix"
build_decimal "$prefix"
fpc_dir=$cache/fpc-$(fpc -iV)
build_fpc "$fpc_dir"
out=$root/build/windows
build_module "$prefix" "$out/module"
build_pascal_host "$fpc_dir" "$out/module"
check_exports "$out/module/r101.dll"
check_exports "$out/module/r101core.dll"
[ -z "$oracle_sdk" ] || build_oci_driver "$prefix" "$oracle_sdk"
make_package "$prefix" "$out/module" "$out/package"
check_windows_floor "$out/package"
say "package: $out/package ($(du -sh "$out/package" | cut -f1)), $out/r101-windows.zip"
[ "$run_tests" -eq 1 ] || exit 0
"$root/tests/host/windows/run-wine-tests.sh" "$out" "$cache"
