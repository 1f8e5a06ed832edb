#!/usr/bin/env bash
# Checks the Windows package that scripts/package-win32.sh made:
#  1. the zip holds exactly r3driver.dll, r3report.exe, README-Windows.txt,
#     LICENSE and the screenshots of docs/screenshots, in one folder named
#     as the zip; the README names the version;
#  2. both programs are stripped (no symbols, no debug sections), each with
#     a debug link to its debug file beside the zip, which has the symbols;
#     their headers ask for Windows 6.0 (Vista), which the imports of their
#     thread library need (GetTickCount64);
#  3. the DLL's version block holds the zip's version in FILEVERSION,
#     PRODUCTVERSION and their texts, and names the company and copyright;
#  4. unzipped into a fresh Wine prefix that holds nothing else of the build,
#     with the stand-in RFC library put beside it as a user puts SAP's,
#     r3report.exe run from the unzipped folder against `r3sim serve` prints
#     the sample reports byte for byte as the native r3report does.
# Usage: scripts/test-package-win32.sh [zip [librfc32.dll [r3sim [native-r3report]]]]
#   (defaults: the zip of build/win32's version in dist/,
#   build/win32/platform/rfc/librfc32.dll, build/asan/platform/sap/tool/r3sim
#   and build/asan/host/r3report)
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt 2>/dev/null || true)
zip=${1:-dist/r3driver-$version-win32.zip}
rfc=${2:-build/win32/platform/rfc/librfc32.dll}
r3sim=${3:-build/asan/platform/sap/tool/r3sim}
native_report=${4:-build/asan/host/r3report}
objdump=i686-w64-mingw32-objdump
nm=i686-w64-mingw32-nm
windres=i686-w64-mingw32-windres
for f in "$zip" "$rfc"; do
  [ -f "$f" ] || { echo "test-package: missing $f (run scripts/package-win32.sh)"; exit 1; }
done
for f in "$r3sim" "$native_report"; do
  [ -x "$f" ] || { echo "test-package: missing $f (build the asan preset first)"; exit 1; }
done
zip=$(realpath "$zip")
r3sim=$(realpath "$r3sim")
name=$(basename "$zip" .zip)
version=${name#r3driver-}
version=${version%-win32}
dist=$(dirname "$zip")

work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -d "$work/prefix" ]; then WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "test-package: FAIL: $*"; failed=1; }

# 1. What the zip holds.
cmake -E tar tf "$zip" | sed 's:/$::' | LC_ALL=C sort >"$work/listed"
{
  for entry in "" /LICENSE /README-Windows.txt /r3driver.dll /r3report.exe /screenshots; do
    echo "$name$entry"
  done
  for shot in docs/screenshots/*.png; do echo "$name/screenshots/$(basename "$shot")"; done
} | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/listed" >"$work/diff" || {
  fail "$zip holds other files than expected (- expected, + found):"
  sed -n '3,$p' "$work/diff"
}

# The package as a user unzips it: into a folder of a fresh Wine prefix.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
timeout 600 wineboot -i >"$work/wineboot.log" 2>&1 || {
  cat "$work/wineboot.log"
  fail "wineboot -i"
}
install=$WINEPREFIX/drive_c/r3driver
mkdir -p "$install"
(cd "$install" && cmake -E tar xf "$zip")
folder=$install/$name
grep -qF "version $version." "$folder/README-Windows.txt" 2>/dev/null \
  || fail "README-Windows.txt does not name version $version"

# 2. Stripped, with debug links; the Windows version the imports need.
for program in r3driver.dll r3report.exe; do
  packaged=$folder/$program
  [ -f "$packaged" ] || continue
  $objdump -p "$packaged" >"$work/$program.header"
  $objdump -t "$packaged" >"$work/$program.symbols"
  $objdump -h "$packaged" >"$work/$program.sections"
  grep -q '^[[:space:]]*symbols stripped' "$work/$program.header" || fail "$program: symbols not stripped"
  grep -q '^no symbols' "$work/$program.symbols" || fail "$program: has a symbol table"
  if grep -q ' \.debug_' "$work/$program.sections"; then fail "$program: has debug sections"; fi
  # The debug link: the debug file's name, NUL-terminated, then its checksum.
  $objdump -s -j .gnu_debuglink "$packaged" >"$work/$program.link" 2>/dev/null || true
  link=$(python3 -c '
import re, sys
data = bytearray()
for line in open(sys.argv[1]):
    words = re.match(r" [0-9a-f]+ ((?:[0-9a-f]{2,8} ?){1,4})", line)
    if words:
        data += bytes.fromhex(words.group(1).replace(" ", ""))
print(data.split(b"\0")[0].decode("latin-1"))' "$work/$program.link")
  [ "$link" = "$program.debug" ] || fail "$program: debug link \"$link\", not \"$program.debug\""
  $nm "$dist/$program.debug" >"$work/$program.debug-symbols" 2>/dev/null || true
  grep -q ' T ' "$work/$program.debug-symbols" \
    || fail "$program: no debug file with symbols beside the zip ($dist/$program.debug)"
  for field in MajorOSystemVersion MinorOSystemVersion MajorSubsystemVersion MinorSubsystemVersion; do
    awk -v f="$field" '$1 == f { print $2 }' "$work/$program.header" >"$work/value"
    case "$field" in Major*) want=6 ;; *) want=0 ;; esac
    [ "$(cat "$work/value")" = "$want" ] \
      || fail "$program: $field is $(cat "$work/value"), Windows Vista (6.0) needs $want"
  done
done

# 3. The DLL's version block.
if [ -f "$folder/r3driver.dll" ]; then
  { $windres -i "$folder/r3driver.dll" -O rc 2>/dev/null || true; } | tr -d '\r' >"$work/resources.rc"
  numeric="${version//./, }, 0"
  for line in " FILEVERSION $numeric" " PRODUCTVERSION $numeric" \
    "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
    'VALUE "OriginalFilename", "r3driver.dll"'; do
    grep -qF -- "$line" "$work/resources.rc" || fail "r3driver.dll's version block lacks: $line"
  done
  for value in CompanyName FileDescription LegalCopyright ProductName; do
    grep -qE "VALUE \"$value\", \"[^\"]+\"" "$work/resources.rc" \
      || fail "r3driver.dll's version block has no $value"
  done
fi

# 4. The sample reports from the unzipped folder, SAP's library beside it.
cp "$rfc" "$folder/librfc32.dll"
if ! "$r3sim" create "$work/demo.db" >"$work/create.log" 2>&1; then
  cat "$work/create.log"
  fail "r3sim create"
else
  "$r3sim" serve --port 0 >"$work/port" 2>"$work/serve.log" &
  server_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  port=$(head -n 1 "$work/port")
  if [ -z "$port" ]; then
    cat "$work/serve.log"
    fail "r3sim serve did not report its port"
  else
    export R3_PASSWORD=demo R3_SYSTEM=$work/demo.db
    reports=(
      "describe-german|-o table -l D describe MAKT"
      "sales-items|-o table run SRC/host/reports/sales-items.json"
      "long-texts|-o table run SRC/host/reports/long-texts.json"
    )
    for report in "${reports[@]}"; do
      report_name=${report%%|*}
      read -r -a args <<<"${report#*|}"
      wine_args=("${args[@]//SRC/Z:$PWD}")
      args=("${args[@]//SRC/$PWD}")
      status=0
      "$native_report" --no-progress "${args[@]}" >"$work/$report_name.native.out" \
        2>"$work/$report_name.native.err" </dev/null || status=$?
      echo "exit $status" >>"$work/$report_name.native.err"
      status=0
      (cd "$folder" && R3SIM_SERVER=127.0.0.1:$port timeout 120 wine r3report.exe --no-progress \
          "${wine_args[@]}") >"$work/$report_name.wine.out" 2>"$work/$report_name.wine.err" \
          </dev/null || status=$?
      echo "exit $status" >>"$work/$report_name.wine.err"
      grep -q '^exit 0$' "$work/$report_name.native.err" && [ -s "$work/$report_name.native.out" ] \
        || fail "report $report_name: the native run failed: $(head -n 2 "$work/$report_name.native.err")"
      same=1
      for stream in out err; do
        if ! cmp -s "$work/$report_name.native.$stream" "$work/$report_name.wine.$stream"; then
          fail "report $report_name: standard $stream of the packaged r3report.exe differs from the native run"
          diff <(od -c "$work/$report_name.native.$stream") <(od -c "$work/$report_name.wine.$stream") \
            | head -n 20 || true
          same=0
        fi
      done
      [ "$same" -eq 0 ] || echo "test-package: report $report_name: $(wc -c <"$work/$report_name.wine.out") bytes as natively"
    done
    unset R3_PASSWORD R3_SYSTEM
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "test-package: FAILED"
  exit 1
fi
echo "test-package: $name: contents, stripped programs with debug links, Windows 6.0 headers," \
  "version block, and the sample reports in a fresh Wine prefix passed"
