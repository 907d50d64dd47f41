#!/usr/bin/env bash
# Runs COMMAND with Qt's real OCI driver (QOCI, built from the installed Qt's
# source with our patches) and the stand-in Oracle client library found as a
# plant's would be: the plug-in on Qt's plug-in path, libclntsh.so on the
# library path. The stand-in answers any Easy Connect server name
# (//localhost:1521/KALDO) from the embedded DATABASE, with its accounts.
#
#   scripts/with-oracle-standin.sh DATABASE COMMAND [ARGS...]
#
# ORA_SDTZ sets the session's time zone, as with Oracle's client (else the
# PC's offset at log-on); R101_OCI_STANDIN_LOG=FILE appends one line per round
# trip (the call, bytes=N of statement text sent, the bind types);
# R101_OCI_STANDIN_FAIL=CALL:CODE[:TEXT][#N] fails a step with Oracle's
# message. The programs come from $R101_BUILD (default build/release), built
# here when missing.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "uso: scripts/with-oracle-standin.sh BANCO COMANDO [ARGUMENTOS...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${R101_BUILD:-$root/build/release}
database=$1
shift
if [ ! -f "$database" ]; then
  echo "with-oracle-standin.sh: o banco $database não existe" >&2
  exit 2
fi
standin=$build/oci-standin
if [ ! -f "$standin/plugins/sqldrivers/libqsqloci.so" ] || [ ! -x "$standin/r101-oci-standin-server" ]; then
  "$root/scripts/install-deps.sh"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DR101_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j 2 --target r101_qoci >/dev/null
fi
export R101_OCI_STANDIN_DATABASE
R101_OCI_STANDIN_DATABASE=$(cd "$(dirname "$database")" && pwd)/$(basename "$database")
export LD_LIBRARY_PATH=$standin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export QT_PLUGIN_PATH=$standin/plugins${QT_PLUGIN_PATH:+:$QT_PLUGIN_PATH}
exec "$@"
