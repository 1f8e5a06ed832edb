#!/usr/bin/env bash
# Fuzzes the program output reader for a bounded time under AddressSanitizer
# and UndefinedBehaviorSanitizer: random output tables must never make it read
# outside its buffers, loop, or disagree with its own count.
#   scripts/fuzz-reader.sh [seconds]     (default 30, or R3_FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${R3_FUZZ_SECONDS:-30}}
build=build/fuzz
target=$build/tests/driver/remote/fuzz/output_reader_fuzz

if ! command -v clang++ >/dev/null; then
  echo "fuzz-reader: clang++ is not installed" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target output_reader_fuzz

# New inputs go to a scratch corpus; the seeds in the tree stay as they are.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/driver/remote/fuzz/corpus/* "$corpus"/
echo "== fuzzing the output reader for ${seconds}s"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
  "$target" -max_total_time="$seconds" -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$build"/reader- "$corpus"
