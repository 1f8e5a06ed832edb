#!/usr/bin/env bash
# Builds the optimised native tree, runs the benchmarks, and prints a summary
# of the ratios measured in this run: the output reader against its floor,
# row delivery against the reader, memo store and program generation, and
# whole reports through the exports on the stand-in system.
#
# R3_BENCH_ROWS sets the row counts of the whole reports (comma-separated,
# default 10000,100000); R3_BENCH_ROWS=10000,100000,1000000 adds the
# million-row report, which takes minutes on a slow stand-in.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for bench in output_reader_bench record_reading_bench abap_output_bench read_path_bench end_to_end_bench; do
  echo "== $bench"
  build/bench/bench/$bench --benchmark_min_time=0.5 --benchmark_color=false | tee -a "$log"
done

echo
echo "=================== summary ==================="
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) threads," \
  "$(free -g | awk '/^Mem:/ {print $2}') GiB; $(uname -sr)"
sed -n '/^== .* summary/,/^$/p' "$log"
