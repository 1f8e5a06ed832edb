#!/usr/bin/env bash
# The manual check of a large report through the Windows driver: a million
# rows of VBAP, every field, from r3report.exe under Wine through
# r3driver.dll and librfc32.dll to the native `r3sim serve` (optimised
# build), whose reply travels in parts. Prints the rows, the time and the
# peak resident memory of both processes, and compares the output with the
# native r3report's on the same system byte for byte (which is timed as
# well, for comparison). Not part of the test command: it
# takes minutes and a demo system of a few hundred MB.
#   scripts/million-rows-win32.sh [scale]   (default 3340: just over a million rows in client 100)
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-3340}
cmake --preset native >/dev/null
cmake --build --preset native -j4 --target r3sim r3report
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j4
r3sim=$PWD/build/native/platform/sap/tool/r3sim
system=$PWD/build/native/demo-scale-$scale.db
[ -f "$system" ] || "$r3sim" create "$system" --scale "$scale"
rows=$(sqlite3 "$system" "SELECT count(*) FROM VBAP WHERE MANDT = '100'")

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
run=build/win32/wine-run
mkdir -p "$run"
cp build/win32/driver/r3driver.dll build/win32/platform/rfc/librfc32.dll build/win32/host/r3report.exe "$run/"
export WINEPREFIX=$PWD/build/win32/wine-prefix WINEDEBUG=-all WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
[ -f "$WINEPREFIX/system.reg" ] || timeout 600 wineboot -i >/dev/null 2>&1

"$r3sim" serve --port 0 >"$work/port" 2>"$work/serve.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || { cat "$work/serve.log"; echo "million-rows: the server did not start"; exit 1; }

status=0
(cd "$run" && R3SIM_SERVER=127.0.0.1:$port R3_PASSWORD=demo R3_SYSTEM=$system \
  /usr/bin/time -v -o "$work/time" wine r3report.exe --no-progress -o csv query VBAP) \
  >"$work/out.csv" 2>"$work/err" || status=$?
server_peak=$(awk '/^VmHWM/ { print $2, $3 }' "/proc/$server_pid/status")
if [ "$status" -ne 0 ]; then
  cat "$work/err" "$work/serve.log"
  echo "million-rows: r3report.exe ended with status $status"
  exit 1
fi
R3_PASSWORD=demo R3_SYSTEM=$system /usr/bin/time -v -o "$work/native-time" \
  build/native/host/r3report --no-progress -o csv query VBAP >"$work/native.csv"
got=$(($(wc -l <"$work/out.csv") - 1))
echo "million-rows: scale $scale, $rows rows of VBAP in client 100, $got rows printed"
echo "million-rows: $(head -n 1 "$work/out.csv")"
echo "million-rows: wall time $(sed -n 's/^.*Elapsed (wall clock) time.*: //p' "$work/time")"
echo "million-rows: r3report.exe under Wine, peak resident $(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$work/time") kB"
echo "million-rows: r3sim serve, peak resident $server_peak"
echo "million-rows: native r3report (the driver and the system in one process): wall time" \
  "$(sed -n 's/^.*Elapsed (wall clock) time.*: //p' "$work/native-time"), peak resident" \
  "$(sed -n 's/^.*Maximum resident set size (kbytes): //p' "$work/native-time") kB"
cmp -s "$work/out.csv" "$work/native.csv" || { echo "million-rows: FAIL: the output differs from the native run"; exit 1; }
[ "$got" -eq "$rows" ] || { echo "million-rows: FAIL: $got rows printed, $rows expected"; exit 1; }
echo "million-rows: passed"
