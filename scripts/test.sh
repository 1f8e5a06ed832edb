#!/usr/bin/env bash
# Runs every test of the project:
#  1. the native build under AddressSanitizer and UndefinedBehaviorSanitizer
#     with all unit and end-to-end tests (the end-to-end tests record every
#     program the stand-in system receives);
#  2. abaplint over every recorded program, against the demo system's
#     dictionary;
#  3. the concurrency tests under ThreadSanitizer, with no suppressions;
#  4. bounded fuzzing runs of the program output reader, the ABAP runtime,
#     the option text, the selection translation and the record conversions
#     (the reliability sweeps, hostile input and the reduced soak run in 1);
#  5. the 32-bit Windows DLL: its export table and the Windows test program
#     under Wine;
#  6. the Windows package: made as a release is (scripts/package-win32.sh),
#     then unzipped into a fresh Wine prefix and run there.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

./scripts/setup.sh

echo "== native build with sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
trace=build/asan/program-trace
rm -rf "$trace" && mkdir -p "$trace"
ctest --preset asan -j "$jobs"

echo "== abaplint over the programs the end-to-end tests sent"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
./build/asan/platform/sap/tool/r3sim create "$scratch/demo.db" >/dev/null
./build/asan/platform/sap/system/sap_dictionary_xml "$scratch/demo.db" "$scratch/dictionary" >/dev/null
./scripts/check-abaplint.sh "$trace" "$scratch/dictionary" > "$scratch/abaplint.log" 2>&1 || {
  cat "$scratch/abaplint.log"; exit 1; }
echo "abaplint: $(find "$trace" -name '*.abap' | wc -l) programs checked, no findings"

echo "== concurrency tests under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

echo "== fuzzing the output reader"
./scripts/fuzz-reader.sh "${R3_FUZZ_SECONDS:-30}" > "$scratch/fuzz.log" 2>&1 || {
  cat "$scratch/fuzz.log"; exit 1; }
tail -n 3 "$scratch/fuzz.log"

echo "== fuzzing the ABAP runtime"
./scripts/fuzz-abap.sh "${R3_FUZZ_SECONDS:-30}" > "$scratch/fuzz-abap.log" 2>&1 || {
  cat "$scratch/fuzz-abap.log"; exit 1; }
tail -n 3 "$scratch/fuzz-abap.log"

echo "== fuzzing the option text, the selection translation and the record conversions"
./scripts/fuzz-driver.sh "${R3_FUZZ_SECONDS:-30}" > "$scratch/fuzz-driver.log" 2>&1 || {
  cat "$scratch/fuzz-driver.log"; exit 1; }
grep -E '^(Done|[a-z_]+_fuzz: corpus)' "$scratch/fuzz-driver.log"

echo "== 32-bit Windows build"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
./scripts/test-win32.sh build/win32

echo "== the Windows package"
./scripts/package-win32.sh
./scripts/test-package-win32.sh

echo "== all tests passed"
