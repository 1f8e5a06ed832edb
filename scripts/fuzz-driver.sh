#!/usr/bin/env bash
# Fuzzes the driver's parsers for a bounded time under AddressSanitizer and
# UndefinedBehaviorSanitizer, the time shared between the targets:
#   option_text_fuzz: the logon option text (FindOptionValue,
#                     ParseLogonOptions and the option text built back)
#   selection_fuzz:   the selection translation over random condition records
#   conversion_fuzz:  ConvertValue and ConvertStringForm over random texts,
#                     type codes and rooms
# Each starts from the seeds in its fuzz/corpus folder (where inputs that once
# failed stay as regression cases); new inputs go to a scratch corpus, or to
# R3_FUZZ_CORPUS/<target> to keep them across runs of hours.
#   scripts/fuzz-driver.sh [seconds]     (default 30, or R3_FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${R3_FUZZ_SECONDS:-30}}
build=build/fuzz
targets=(connection/fuzz/option_text_fuzz query/fuzz/selection_fuzz records/fuzz/conversion_fuzz)

if ! command -v clang++ >/dev/null; then
  echo "fuzz-driver: clang++ is not installed" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target option_text_fuzz selection_fuzz conversion_fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
share=$(( (seconds + ${#targets[@]} - 1) / ${#targets[@]} ))
for target in "${targets[@]}"; do
  name=$(basename "$target")
  seeds=tests/driver/$(dirname "$target")/corpus
  corpus=${R3_FUZZ_CORPUS:+$R3_FUZZ_CORPUS/$name}
  corpus=${corpus:-$scratch/$name}
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/
  echo "== fuzzing $name for ${share}s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
    "$build/tests/driver/$target" -max_total_time="$share" -max_len=4096 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/$name-" "$corpus"
  echo "$name: corpus of $(ls "$corpus" | wc -l) inputs"
done
