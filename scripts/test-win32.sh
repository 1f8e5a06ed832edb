#!/usr/bin/env bash
# Checks the 32-bit Windows driver of a win32 build directory:
#  1. r3driver.dll exports exactly the names of driver/r3driver.def, each with
#     its ordinal, and ordinals 3 to 52 follow the names in character order;
#  2. each export's stdcall symbol in the compiled core carries the argument
#     bytes that r3driver.def gives it (4 x its argument slots);
#  3. the DLL imports nothing but Windows' own DLLs and librfc32.dll, and
#     librfc32.dll nothing but Windows' own DLLs and Winsock (ws2_32.dll);
#  4. the test program driver_check.exe passes under Wine, next to the DLL;
#  5. logon_check.exe logs on through the DLL under Wine to a fresh demo
#     system that the native `r3sim serve` runs (librfc32.dll talks to it
#     over TCP on 127.0.0.1), and rfc_link_check.exe checks the library's
#     links through it and against servers that fail; memo_file_check.exe
#     reads long texts through the memo files in Wine's temporary folder;
#  6. reopen_check.exe runs queries through the host library while the
#     script stops and starts the server between them (the driver reopens
#     its link; with the server down a query fails with the RFC text);
#  7. r3report.exe runs the reports of tests/windows/report_cases.txt under
#     Wine through r3driver.dll and the server, and the native r3report runs
#     them on the same system file: their standard output, standard error
#     and exit status must be the same bytes;
#  8. dialog_check.exe works the driver's dialogs with Wine's user32 on a
#     virtual X display (Xvfb) in a Wine desktop window, through the same
#     server on a system of its own named r3demo, and saves screenshots of
#     them, converted to PNG files in BUILD/screenshots (the README shows
#     copies from docs/screenshots).
# Usage: scripts/test-win32.sh [build-dir [r3sim [native-r3report]]]
#   (defaults build/win32, build/asan/platform/sap/tool/r3sim and
#   build/asan/host/r3report)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
r3sim=${2:-build/asan/platform/sap/tool/r3sim}
native_report=${3:-build/asan/host/r3report}
def=driver/r3driver.def
dll=$build/driver/r3driver.dll
core=$build/driver/libr3driver_core.a
rfc=$build/platform/rfc/librfc32.dll
program=$build/tests/windows/driver_check.exe
served_programs="logon_check rfc_link_check memo_file_check"
dialog_program=dialog_check
# The host name the dialogs show: a system of its own in the server's folder.
dialog_host=r3demo
objdump=i686-w64-mingw32-objdump
nm=i686-w64-mingw32-nm
work=$(mktemp -d)
server_pid=
display_pid=
cleanup() {
  for pid in $server_pid $display_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "test-win32: FAIL: $*"; failed=1; }

for f in "$dll" "$core" "$rfc" "$program" "$build/tests/windows/logon_check.exe" \
  "$build/tests/windows/rfc_link_check.exe" "$build/tests/windows/$dialog_program.exe" \
  "$build/host/r3report.exe" "$build/tests/windows/reopen_check.exe" \
  "$build/tests/windows/memo_file_check.exe"; do
  [ -f "$f" ] || { echo "test-win32: missing $f (build the win32 preset first)"; exit 1; }
done
[ -x "$native_report" ] || { echo "test-win32: missing $native_report (build the asan preset first)"; exit 1; }
[ -x "$r3sim" ] || { echo "test-win32: missing $r3sim (build the asan preset first)"; exit 1; }
r3sim=$(realpath "$r3sim")

# "name ordinal bytes" per export of the .def file.
sed -n 's/^  *\([A-Za-z0-9_]*\) *= *\([A-Za-z0-9_]*\)@\([0-9]*\) *@\([0-9]*\).*/\1 \4 \3 \2/p' "$def" \
  >"$work/def"
awk '$1 != $4 { print "test-win32: FAIL: " $1 " maps to another body " $4 }' "$work/def" \
  | grep . && failed=1 || true
awk '{ print $1, $2 }' "$work/def" | LC_ALL=C sort >"$work/expected"
[ "$(wc -l <"$work/expected")" -eq 52 ] || fail "$def lists $(wc -l <"$work/expected") exports, not 52"

# 1. The DLL's export table: names with their ordinals (index + ordinal base).
$objdump -p "$dll" >"$work/objdump"
base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p' "$work/objdump")
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/objdump" \
  | sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\2 \1/p' \
  | awk -v base="$base" '{ print $1, $2 + base }' | LC_ALL=C sort >"$work/actual"
if ! diff -u "$work/expected" "$work/actual" >"$work/diff"; then
  fail "r3driver.dll export table differs from $def (- expected, + found):"
  sed -n '3,$p' "$work/diff"
fi
sort -k2,2n "$work/actual" | awk '$2 >= 3 { print $1 }' >"$work/by_ordinal"
LC_ALL=C sort -c "$work/by_ordinal" 2>/dev/null \
  || fail "ordinals 3 to 52 do not follow the names in character order"

# 2. Decorated stdcall names as the compiler made them, against the .def.
$nm -g --defined-only "$core" 2>/dev/null \
  | sed -n 's/^[0-9a-f]* T _\([A-Za-z0-9_]*\)@\([0-9]*\)$/\1 \2/p' | LC_ALL=C sort -u >"$work/symbols"
while read -r name ordinal bytes _; do
  found=$(awk -v n="$name" '$1 == n { print $2 }' "$work/symbols" | tr '\n' ' ')
  if [ "$found" != "$bytes " ]; then
    fail "$name: stdcall suffix @${found:-none} in the core, @$bytes ($((bytes / 4)) slots) in $def"
  fi
done <"$work/def"

# 3. Imports: Windows' own DLLs and the RFC library only.
sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p' "$work/objdump" | while read -r imported; do
  case "${imported,,}" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | msvcrt.dll | ntdll.dll | librfc32.dll) ;;
    *) echo "test-win32: FAIL: r3driver.dll imports $imported" ;;
  esac
done | grep . && failed=1 || true
$objdump -p "$rfc" | sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p' | while read -r imported; do
  case "${imported,,}" in
    kernel32.dll | msvcrt.dll | ntdll.dll | ws2_32.dll) ;;
    *) echo "test-win32: FAIL: librfc32.dll imports $imported" ;;
  esac
done | grep . && failed=1 || true

# 4. The test program under Wine, in a prefix of the build tree.
run=$build/wine-run
mkdir -p "$run"
cp "$dll" "$rfc" "$program" "$build/tests/windows/logon_check.exe" \
  "$build/tests/windows/rfc_link_check.exe" "$build/tests/windows/$dialog_program.exe" \
  "$build/host/r3report.exe" "$build/tests/windows/reopen_check.exe" \
  "$build/tests/windows/memo_file_check.exe" "$run/"
export WINEPREFIX=$PWD/$build/wine-prefix WINEDEBUG=-all WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "test-win32: creating the Wine prefix $WINEPREFIX"
  timeout 600 wineboot -i >"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log"
    fail "wineboot -i"
  }
fi
# The caption buttons of Wine's windows are glyphs of the Marlett font; a
# prefix made without a display lacks it, and the screenshots would show
# letters in their place.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ ! -f "$fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi
if (cd "$run" && timeout 300 wine driver_check.exe) >"$work/wine.log" 2>&1; then
  grep -v '^driver_check:' "$work/wine.log" || true
  grep '^driver_check:' "$work/wine.log" | sed 's/^/test-win32: /'
else
  cat "$work/wine.log"
  fail "driver_check.exe under Wine"
fi

# Memo files an earlier run left behind (a run that was killed) would
# spoil the checks that the driver deletes its own.
rm -f "$WINEPREFIX/drive_c/users/$(id -un)/Temp/"mem*.tmp

# 5. A logon through the DLL, served by the native stand-in system.
# Starts `r3sim serve` on port $1 (0: a free one) and sets server_pid and
# port (empty when it did not start).
# The server runs in the work folder: a system file there is named by its
# file name alone, which the dialogs' screenshots show as the host name.
serve() {
  : >"$work/port"
  (cd "$work" && exec "$r3sim" serve --port "$1") >"$work/port" 2>>"$work/serve.log" &
  server_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  port=$(head -n 1 "$work/port")
}
stop_serving() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}
if "$r3sim" create "$work/demo.db" >"$work/create.log" 2>&1 &&
  "$r3sim" create "$work/$dialog_host" >>"$work/create.log" 2>&1; then
  serve 0
  if [ -z "$port" ]; then
    cat "$work/serve.log"
    fail "r3sim serve did not report its port"
  fi
  for served in $served_programs; do
    [ -n "$port" ] || break
    if (cd "$run" && R3SIM_SERVER=127.0.0.1:$port R3_DEMO_SYSTEM=$work/demo.db \
          timeout 300 wine "$served.exe") >"$work/wine.log" 2>&1; then
      grep -v "^$served:" "$work/wine.log" || true
      grep "^$served:" "$work/wine.log" | sed 's/^/test-win32: /'
    else
      cat "$work/wine.log" "$work/serve.log"
      fail "$served.exe under Wine"
    fi
  done
  # 6. Links that break: reopen_check.exe asks for each stop and start of
  # the server through files in run/control, and the server comes back on
  # its port.
  if [ -n "$port" ]; then
    control=$run/control
    rm -rf "$control" && mkdir -p "$control"
    (cd "$run" && R3SIM_SERVER=127.0.0.1:$port R3_DEMO_SYSTEM=$work/demo.db \
        timeout 300 wine reopen_check.exe) >"$work/reopen.log" 2>&1 &
    reopen_pid=$!
    served_port=$port
    request=1
    while kill -0 "$reopen_pid" 2>/dev/null; do
      if [ -e "$control/server-$request-stop" ]; then
        stop_serving
        touch "$control/server-$request-done"
        request=$((request + 1))
      elif [ -e "$control/server-$request-start" ]; then
        serve "$served_port"
        [ "$port" = "$served_port" ] || fail "r3sim serve did not come back on port $served_port"
        touch "$control/server-$request-done"
        request=$((request + 1))
      fi
      sleep 0.1
    done
    status=0
    wait "$reopen_pid" || status=$?
    if [ -z "$server_pid" ]; then serve "$served_port"; fi
    if [ "$status" -eq 0 ]; then
      grep '^reopen_check:' "$work/reopen.log" | sed 's/^/test-win32: /'
    else
      cat "$work/reopen.log" "$work/serve.log"
      fail "reopen_check.exe under Wine"
    fi
  fi

  # 7. The same reports natively and under Wine, byte for byte.
  if [ -n "$port" ]; then
    compared=0
    temp_dir=$WINEPREFIX/drive_c/users/$(id -un)/Temp
    while IFS=$'\t' read -r -a report; do
      case "${report[0]:-#}" in '#'*) continue ;; esac
      name=${report[0]}
      args=("${report[@]:1}")
      # Under Wine a file is named by its drive Z: (r3report.exe takes an
      # argument that starts with / for an option, as Windows programs do).
      wine_args=("${args[@]//SRC/Z:$PWD}")
      args=("${args[@]//SRC/$PWD}")
      export R3_PASSWORD=demo R3_WRONG_PASSWORD=not-the-password R3_SYSTEM=$work/demo.db
      status=0
      "$native_report" --no-progress "${args[@]}" >"$work/$name.native.out" \
        2>"$work/$name.native.err" </dev/null || status=$?
      echo "exit $status" >>"$work/$name.native.err"
      status=0
      (cd "$run" && R3SIM_SERVER=127.0.0.1:$port timeout 120 wine r3report.exe --no-progress \
          "${wine_args[@]}") >"$work/$name.wine.out" 2>"$work/$name.wine.err" </dev/null || status=$?
      echo "exit $status" >>"$work/$name.wine.err"
      for stream in out err; do
        if ! cmp -s "$work/$name.native.$stream" "$work/$name.wine.$stream"; then
          fail "report $name: standard $stream under Wine differs from the native run"
          diff <(od -c "$work/$name.native.$stream") <(od -c "$work/$name.wine.$stream") | head -n 20 || true
        fi
      done
      [ -s "$work/$name.native.out" ] || grep -q '^exit [1-9]' "$work/$name.native.err" \
        || fail "report $name: no output"
      compared=$((compared + 1))
    done <tests/windows/report_cases.txt
    unset R3_PASSWORD R3_WRONG_PASSWORD R3_SYSTEM
    # The memo files lived in Wine's temporary folder and are gone.
    # (GetTempFileNameA takes the first three letters of the prefix "memo".)
    if compgen -G "$temp_dir/mem*.tmp" >/dev/null; then
      fail "memo files left in $temp_dir: $(ls "$temp_dir" | grep '^mem.*\.tmp$' | head -n 3 | tr '\n' ' ')"
    fi
    echo "test-win32: r3report: $compared reports the same natively and under Wine"
  fi

  # 8. The dialogs on a virtual display. The Wine desktop window draws the
  # dialogs' frames and captions itself (Xvfb has no window manager).
  if [ -n "$port" ]; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    display_pid=$!
    for _ in $(seq 100); do
      [ -s "$work/display" ] && break
      kill -0 "$display_pid" 2>/dev/null || break
      sleep 0.1
    done
    display=$(head -n 1 "$work/display")
    if [ -z "$display" ]; then
      cat "$work/xvfb.log"
      fail "Xvfb did not start"
    else
      rm -rf "$run/screenshots" && mkdir -p "$run/screenshots"
      (cd "$run" && DISPLAY=:$display R3SIM_SERVER=127.0.0.1:$port R3_DEMO_SYSTEM=$dialog_host \
          R3_SCREENSHOTS=screenshots timeout 300 wine explorer /desktop=r3,800x600 \
          "$dialog_program.exe") >"$work/wine.log" 2>&1 || true
      # The desktop window does not hand on the program's exit status: its
      # summary line tells.
      if grep -q "^$dialog_program: [0-9]* checks, 0 failed" "$work/wine.log"; then
        grep "^$dialog_program:" "$work/wine.log" | sed 's/^/test-win32: /'
        mkdir -p "$build/screenshots"
        for shot in "$run"/screenshots/*.bmp; do
          python3 tools/bmp_to_png.py "$shot" "$build/screenshots/$(basename "$shot" .bmp).png"
        done
      else
        cat "$work/wine.log" "$work/serve.log"
        fail "$dialog_program.exe under Wine"
      fi
    fi
  fi
else
  cat "$work/create.log"
  fail "r3sim create"
fi
wineserver -k >/dev/null 2>&1 || true

if [ "$failed" -ne 0 ]; then
  echo "test-win32: FAILED"
  exit 1
fi
echo "test-win32: r3driver.dll exports, stdcall suffixes, imports and the Wine checks passed"
