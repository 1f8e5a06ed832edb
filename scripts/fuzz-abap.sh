#!/usr/bin/env bash
# Fuzzes the ABAP runtime for a bounded time under AddressSanitizer and
# UndefinedBehaviorSanitizer: no program text may crash it, hang it or make
# it exhaust the memory. The time is split between the two ways lines come
# in (text lines cut at 72 characters, and fixed 72-character blocks).
#   scripts/fuzz-abap.sh [seconds]     (default 30, or R3_FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${R3_FUZZ_SECONDS:-30}}
build=build/fuzz
fuzz=tests/platform/sap/abap/fuzz
targets=$build/$fuzz

if ! command -v clang++ >/dev/null; then
  echo "fuzz-abap: clang++ is not installed" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target abap_lines_fuzz abap_blocks_fuzz

# New inputs go to scratch corpora; the seeds in the tree stay as they are.
# The block variant gets the seeds as 72-character lines without breaks.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/lines" "$scratch/blocks" "$scratch/made"
# The seeds are the fuzzer's own corpus, the program fixtures, and a small
# program around the dictionary programs' item writer (a fixture piece).
cat "$fuzz/append_data_call.abap" tests/fixtures/program_pieces/append_data_dictionary.abap \
  > "$scratch/made/append_data.abap"
seeds=("$fuzz"/corpus/* tests/fixtures/programs/*.abap "$scratch/made/append_data.abap")
cp "${seeds[@]}" "$scratch/lines"/
for seed in "${seeds[@]}"; do
  awk '{ printf "%-72.72s", $0 }' "$seed" > "$scratch/blocks/$(basename "$seed")"
done

half=$(( (seconds + 1) / 2 ))
for variant in lines blocks; do
  echo "== fuzzing the ABAP runtime ($variant) for ${half}s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
    "$targets/abap_${variant}_fuzz" -max_total_time="$half" -max_len=8192 \
    -timeout=10 -rss_limit_mb=2048 -dict="$fuzz/abap.dict" \
    -print_final_stats=1 -artifact_prefix="$build/abap-${variant}-" "$scratch/$variant"
done
