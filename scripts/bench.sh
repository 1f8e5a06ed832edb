#!/usr/bin/env bash
# Builds the optimised native tree and runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target output_reader_bench record_reading_bench abap_output_bench
for bench in build/bench/bench/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.5
done
