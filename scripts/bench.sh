#!/usr/bin/env bash
# Builds the optimised native tree, runs the benchmarks, and prints a summary
# of the ratios measured in this run: the output reader against its floor,
# row delivery against the reader, memo store and program generation, whole
# reports through the exports on the stand-in system, and the stand-in's
# query programs against a baseline build.
#
# R3_BENCH_ROWS sets the row counts of the whole reports (comma-separated,
# default 10000,100000,1000000; the million rows take some 15 seconds).
#
# The query programs (bench/query_program_bench.cpp) also run on a baseline
# build of the ABAP runtime, made from R3_BENCH_BASELINE (a commit, default
# ec9e686) in a temporary git worktree with this tree's bench/ folder, so
# that the speed-up is a ratio measured on the same machine in the same run.
#
#   R3_BENCH_SCALES="10 100"   the two demo scales timed (linearity: 10x)
#   R3_BENCH_HUGE=4000         also run the VBAP query on that scale (new build)
#   R3_BENCH_BASELINE=none     skip the baseline
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
scales=${R3_BENCH_SCALES:-10 100}
baseline=${R3_BENCH_BASELINE:-ec9e686}
systems=${R3_BENCH_SYSTEMS:-$root/build/bench-systems}
mkdir -p "$systems"

cmake --preset bench >/dev/null
cmake --build --preset bench
log=$(mktemp)
for bench in output_reader_bench record_reading_bench abap_output_bench read_path_bench end_to_end_bench; do
  echo "== $bench"
  build/bench/bench/$bench --benchmark_min_time=0.5 --benchmark_color=false | tee -a "$log"
done

echo "== query programs (new build)"
new=$(mktemp)
old=$(mktemp)
scratch=""
cleanup() {
  rm -f "$new" "$old" "$log"
  if [[ -n "$scratch" ]]; then
    git -C "$root" worktree remove --force "$scratch/tree" >/dev/null 2>&1 || true
    rm -rf "$scratch"
  fi
}
trap cleanup EXIT
# shellcheck disable=SC2086
build/bench/bench/query_program_bench "$systems" $scales ${R3_BENCH_HUGE:-} | tee "$new"

if [[ "$baseline" != none ]]; then
  echo "== query programs (baseline $baseline)"
  scratch=$(mktemp -d)
  git -C "$root" worktree add --detach "$scratch/tree" "$baseline" >/dev/null 2>&1
  rm -rf "$scratch/tree/bench"
  cp -r "$root/bench" "$scratch/tree/bench"
  # The baseline predates the bench preset: a plain optimised build.
  cmake -S "$scratch/tree" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$scratch/build" -j "$jobs" --target query_program_bench >/dev/null
  # shellcheck disable=SC2086
  "$scratch/build/bench/query_program_bench" "$systems" $scales | tee "$old"

  echo "== query programs summary (new / baseline)" | tee -a "$log"
  awk 'NR == FNR { old[$1] = $2; next }
       { new[$1] = $2 }
       END {
         split("vbap link", names, " ")
         for (i = 1; i <= 2; ++i) {
           n = names[i]
           printf "%s: %.0f rows/s against %.0f: %.1f times as fast; linearity %.2f (baseline %.2f)\n",
                  n, new[n "_rows_per_second"], old[n "_rows_per_second"],
                  new[n "_rows_per_second"] / old[n "_rows_per_second"],
                  new[n "_linearity"], old[n "_linearity"]
         }
         printf "internal table: %.1f bytes per line (%.2f times its data) against %.1f (%.2f times)\n",
                new["table_bytes_per_line"], new["table_bytes_per_data_byte"],
                old["table_bytes_per_line"], old["table_bytes_per_data_byte"]
       }' "$old" "$new" | tee -a "$log"
  echo >> "$log"
fi

echo
echo "=================== summary ==================="
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) threads," \
  "$(free -g | awk '/^Mem:/ {print $2}') GiB; $(uname -sr)"
sed -n '/^== .* summary/,/^$/p' "$log"
