#!/usr/bin/env bash
# Checks the 32-bit Windows driver of a win32 build directory:
#  1. r3driver.dll exports exactly the names of driver/r3driver.def, each with
#     its ordinal, and ordinals 3 to 52 follow the names in character order;
#  2. each export's stdcall symbol in the compiled core carries the argument
#     bytes that r3driver.def gives it (4 x its argument slots);
#  3. the DLL imports nothing but Windows' own DLLs and librfc32.dll;
#  4. the test program driver_check.exe passes under Wine, next to the DLL.
# Usage: scripts/test-win32.sh [build-dir]   (default build/win32)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
def=driver/r3driver.def
dll=$build/driver/r3driver.dll
core=$build/driver/libr3driver_core.a
rfc=$build/platform/rfc/librfc32.dll
program=$build/tests/windows/driver_check.exe
objdump=i686-w64-mingw32-objdump
nm=i686-w64-mingw32-nm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "test-win32: FAIL: $*"; failed=1; }

for f in "$dll" "$core" "$rfc" "$program"; do
  [ -f "$f" ] || { echo "test-win32: missing $f (build the win32 preset first)"; exit 1; }
done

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

# 4. The test program under Wine, in a prefix of the build tree.
run=$build/wine-run
mkdir -p "$run"
cp "$dll" "$rfc" "$program" "$run/"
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
if (cd "$run" && timeout 300 wine driver_check.exe) >"$work/wine.log" 2>&1; then
  grep -v '^driver_check:' "$work/wine.log" || true
  grep '^driver_check:' "$work/wine.log" | sed 's/^/test-win32: /'
else
  cat "$work/wine.log"
  fail "driver_check.exe under Wine"
fi
wineserver -k >/dev/null 2>&1 || true

if [ "$failed" -ne 0 ]; then
  echo "test-win32: FAILED"
  exit 1
fi
echo "test-win32: r3driver.dll exports, stdcall suffixes, imports and the Wine checks passed"
