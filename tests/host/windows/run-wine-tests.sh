#!/usr/bin/env bash
# The Windows package under Wine: the suite's host conventions through
# r101-wine-host, and r101-report.exe's PDF against the Linux build's.
#
#   tests/host/windows/run-wine-tests.sh OUT CACHE
# OUT is scripts/windows.sh's build folder (package/, module/), CACHE its cache
# (the Wine prefix is kept there). Prints one line per case and
# "N passed, N failed"; exits non-zero when a case failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=$1
cache=$2
here=$root/tests/host/windows
run=$out/wine-run
passed=0
failed=0

# ---- a 32-bit Windows program must run here ----
# Wine runs i686 programs through its 32-bit loader. A kernel without 32-bit
# support (some virtual machines) refuses that loader; qemu's user-mode
# emulator can run it instead, registered for 32-bit x86 programs, but Wine is
# then slow (a new prefix takes the better part of an hour) and not always
# sound, so that path is taken only when asked for (R101_WINE_EMULATED=1).
if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386 || ! /usr/lib/wine/wineserver32 --version > /dev/null 2>&1; then
  if [ "${R101_WINE_EMULATED:-0}" != 1 ]; then
    echo "run-wine-tests: not run: this machine's kernel runs no 32-bit x86 program (R101_WINE_EMULATED=1 runs them through qemu's emulator)"
    exit 0
  fi
  mountpoint -q /proc/sys/fs/binfmt_misc || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      > /proc/sys/fs/binfmt_misc/register
  fi
  /usr/lib/wine/wineserver32 --version > /dev/null 2>&1 || {
    echo "run-wine-tests: this machine runs no 32-bit x86 program, not even through qemu" >&2
    exit 1
  }
  echo "run-wine-tests: 32-bit programs run through qemu's emulator here (slow)"
fi

# ---- a display and a Wine prefix of our own ----
# Bounds that keep a stuck Wine from taking CI's whole time: a case takes
# seconds, a new prefix a few minutes.
case_limit=300
prefix_limit=900
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
# Wine hands the environment to Windows programs: no Linux Qt settings there.
unset QT_QPA_PLATFORM QT_PLUGIN_PATH
# No Mono or Gecko: the module needs neither, and their installers would ask;
# no debugger, so a crash ends its case instead of waiting for one.
export WINEPREFIX=$cache/wineprefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" DISPLAY=$display
cleanup() {
  wineserver -k > /dev/null 2>&1 || true
  kill "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT
if [ ! -f "$WINEPREFIX/.r101-ready" ]; then
  echo "run-wine-tests: making the Wine prefix (once per machine)"
  rm -rf "$WINEPREFIX"
  timeout "$prefix_limit" wineboot -i > /dev/null 2>&1 || {
    echo "run-wine-tests: the Wine prefix was not made within ${prefix_limit} s" >&2
    exit 1
  }
  # The report's font is Arial; Wine has none. Liberation Sans has Arial's
  # metrics, and Wine's replacement list makes it answer to that name.
  wine regedit /S "Z:${here//\//\\}\\arial-replacement.reg" > /dev/null 2>&1
  timeout "$prefix_limit" wineserver -w
  touch "$WINEPREFIX/.r101-ready"
fi

windows_path() { echo "Z:${1//\//\\}"; }
# The calls the DPI case has Wine trace (with WINEDEBUG=+relay, those only).
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude \
  /d 'user32.SetProcessDpiAwarenessContext;user32.SetProcessDPIAware;shcore.SetProcessDpiAwareness' /f > /dev/null 2>&1

# ---- the Linux build's report on the demo's busiest day ----
# Wine's Windows speaks American English here (its locale when the system
# names none), and the report's number marks follow the system's locale: the
# Linux report is made under the same one, so the words compare.
demo_output=$(env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=en_US.UTF-8 "$root/scripts/demo.sh" 2> >(grep -v 'setlocale' >&2))
linux_pdf=$(sed -n 's/^  PDF: //p' <<< "$demo_output")
read -r _ day _ line _ <<< "$(sed -n '/^day /{p;q}' <<< "$demo_output")"
demo=$(dirname "$linux_pdf")

# The plant's layout: the host in Suite, the package in a folder of its own,
# Suite\Modulos, loaded by its full path; r101.conf (the role password)
# beside r101.dll, the connection files beside the host.
rm -rf "$run" && mkdir -p "$run/Suite" && cp -r "$out/package" "$run/Suite/Modulos"
suite=$run/Suite
modules=$suite/Modulos
cp "$out/module/r101-wine-host.exe" "$out/module/r101-pascal-host.exe" "$suite/"
sed "s|^SERVER NAME=.*|SERVER NAME=$(windows_path "$demo/kaldo.db" | sed 's/\\/\\\\/g')|" "$demo/connection.txt" > "$suite/connection.txt"
sed 's/^PASSWORD=.*/PASSWORD=not-the-password/' "$suite/connection.txt" > "$suite/wrong-password.txt"
cp "$demo/r101.conf" "$modules/r101.conf"
# Strangers of the package's names: DLLs that are not ours (r101.dll's
# loader, which holds none of Qt's functions) in the host's folder, and in a
# folder of their own for a host that has loaded one already.
cp "$modules/r101.dll" "$suite/Qt6Core.dll"
cp "$modules/r101.dll" "$suite/libstdc++-6.dll"
mkdir -p "$run/Other" && cp "$modules/r101.dll" "$run/Other/Qt6Gui.dll"
# A package copied without its subfolders' platform plug-in.
cp -r "$modules" "$run/Incomplete" && rm "$run/Incomplete/platforms/qwindows.dll"
# The C host again beside the package, as the package was installed before.
cp "$out/module/r101-wine-host.exe" "$suite/connection.txt" "$modules/"

check() {
  local name=$1 status=$2 expected=$3 log=$4
  if [ "$status" -eq "$expected" ] && ! grep -q '^FAIL' "$log"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name (exit $status, expected $expected)"
    sed 's/^/    /' "$log"
    failed=$((failed + 1))
  fi
}

# ---- the host's cases: name | host | steps [| package folder, Suite/Modulos unless named] ----
# Hosts: pascal (PascalHost.pas, the suite's way: SEH try ... except, junk in
# the unused argument bytes, callee-saved registers, DPI awareness, a window
# of its own) and c (WineHost.c: the C run-time's locale), both in Suite
# loading Suite\Modulos\r101.dll by its full path. Wine starts every process
# per-monitor aware and refuses Qt's per-monitor-v2 context, so the awareness
# the host reads cannot change here: pascal-traced also has Wine trace every
# call that would set it, and any such call fails the case. c-beside runs the
# C host from the package's folder with a relative r101.dll (the package
# copied beside the host).
session="load exports sync=connection.txt company=1 modal modeless libexit unload"
cases=(
  "a whole session, the package in Suite\\Modulos, strangers of its names beside the host|pascal|$session"
  "errors reach the host's try ... except and the host goes on|pascal|load fails=informado company=1 fails=ORA-01017 sync=wrong-password.txt sync=connection.txt company=1 libexit unload"
  "Qt divides by zero in a modeless window under the host's own loop|pascal|load sync=connection.txt company=1 modeless-inf libexit unload"
  "leaves without LibExit and without unloading, a modeless window open|pascal|load sync=connection.txt company=1 modeless"
  "Qt leaves the process's DPI awareness alone (no call to set it)|pascal-traced|load sync=connection.txt modeless libexit unload"
  "a stranger's Qt6Gui.dll already in the process: refused with a message|pascal|preload=$(windows_path "$run/Other/Qt6Gui.dll") load fails=Qt6Gui.dll sync=connection.txt"
  "a package without its platform plug-in: refused with a message, the host goes on|pascal|load fails=qwindows.dll sync=connection.txt fails=qwindows.dll company=1 unload|Incomplete"
  "a whole session through the C run-time, the package in Suite\\Modulos|c|$session"
  "errors reach a C host and the host goes on|c|load fails=informado company=1 fails=ORA-01017 sync=wrong-password.txt sync=connection.txt company=1 libexit unload"
  "a whole session, the package beside the host|c-beside|$session"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name host steps_text folder <<< "$entry"
  read -r -a steps <<< "$steps_text"
  dll=$(windows_path "$run/${folder:-Suite/Modulos}/r101.dll")
  log=$suite/case.log
  status=0
  case "$host" in
    pascal) (cd "$suite" && timeout "$case_limit" wine r101-pascal-host.exe "$dll" "${steps[@]}") ;;
    pascal-traced) (cd "$suite" && WINEDEBUG=+relay timeout "$case_limit" wine r101-pascal-host.exe "$dll" "${steps[@]}" \
                      2> "$suite/relay.log") ;;
    c) (cd "$suite" && timeout "$case_limit" wine r101-wine-host.exe "$dll" "${steps[@]}") ;;
    c-beside) (cd "$modules" && timeout "$case_limit" wine r101-wine-host.exe r101.dll "${steps[@]}") ;;
  esac > "$log" 2>&1 || status=$?
  if [ "$host" = pascal-traced ] && grep -qi 'Call [a-z0-9]*\.SetProcessDpiAware' "$suite/relay.log"; then
    echo "FAIL the process's DPI awareness was set: $(grep -i -m 1 'Call [a-z0-9]*\.SetProcessDpiAware' "$suite/relay.log")" >> "$log"
  fi
  check "$name ($host host)" "$status" 0 "$log"
done

# ---- images of the windows under Wine (artefacts, not a case) ----
# The parameter window, the preview and the print dialog, to set beside the
# same windows on Linux (test_r101's artefacts under build/test/artifacts/r101).
shots=$out/screenshots
rm -rf "$shots" && mkdir -p "$shots"
status=0
(cd "$suite" && timeout "$case_limit" wine r101-pascal-host.exe "$(windows_path "$modules/r101.dll")" load \
  sync=connection.txt company=1 "shots=$(windows_path "$shots")" libexit unload) > "$shots/log.txt" 2>&1 || status=$?
for image in "$shots"/*.bmp; do
  [ -f "$image" ] && python3 "$here/bmp_to_png.py" "$image" && rm "$image"
done
if [ "$status" -eq 0 ]; then
  echo "run-wine-tests: images of the windows under Wine in $shots"
else
  echo "run-wine-tests: not every image of the windows was made under Wine (see $shots/log.txt)"
fi

# The command-line programs run from the package's folder.
run=$modules

# ---- the same report, word for word, within 0.2 mm ----
log=$run/pdf.log
status=0
(cd "$run" && timeout "$case_limit" wine r101-report.exe --connection connection.txt --config r101.conf \
  --pdf windows.pdf --line "$line" --date "$day") > "$log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  python3 "$here/compare_pdf_words.py" "$linux_pdf" "$run/windows.pdf" 0.2 >> "$log" 2>&1 || status=$?
fi
check "r101-report.exe --pdf matches the Linux report ($day, line $line)" "$status" 0 "$log"

# ---- the other outputs, written through Windows' own file calls ----
report_exe() { (cd "$run" && timeout "$case_limit" wine r101-report.exe "$@") >> "$log" 2>&1; }
request=(--connection connection.txt --config r101.conf --line "$line" --date "$day")

log=$run/archive.log
: > "$log"
status=0
report_exe "${request[@]}" --archive windows.raf || status=$?
[ "$status" -ne 0 ] || report_exe --view windows.raf --pdf from-archive.pdf || status=$?
[ "$status" -ne 0 ] || python3 "$here/compare_pdf_words.py" "$linux_pdf" "$run/from-archive.pdf" 0.2 >> "$log" 2>&1 || status=$?
check "r101-report.exe --archive, reopened with --view --pdf, matches the Linux report" "$status" 0 "$log"

log=$run/xlsx.log
: > "$log"
status=0
for round in first second; do
  report_exe "${request[@]}" --xlsx windows.xlsx || status=$?
  python3 -c 'import sys, zipfile; sys.exit("xl/workbook.xml" not in zipfile.ZipFile(sys.argv[1]).namelist())' \
    "$run/windows.xlsx" >> "$log" 2>&1 || status=$?
done
check "r101-report.exe --xlsx writes a workbook and replaces its own" "$status" 0 "$log"

log=$run/kind.log
: > "$log"
printf 'notas do supervisor\n' > "$run/notas.pdf"
status=0
report_exe "${request[@]}" --pdf notas.pdf || status=$?
if [ "$status" -ne 0 ] && [ "$(cat "$run/notas.pdf")" = "notas do supervisor" ] && [ -s "$log" ]; then
  status=0
else
  echo "exit $status; notas.pdf now: $(head -c 80 "$run/notas.pdf")" >> "$log"
  status=1
fi
check "r101-report.exe --pdf refuses to replace a file that is not a PDF, and says so" "$status" 0 "$log"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
