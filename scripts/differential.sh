#!/usr/bin/env bash
# A long run of the differential test: random reports on the demo system,
# each run through the driver's exports and compared with the same report
# written as SQL on the system file, in the optimised native build.
#   scripts/differential.sh [SECONDS] [SEED]     (default 600 seconds, a new seed)
# A failure names its report and seed; to see it again alone:
#   R3_DIFFERENTIAL_SEED=<seed> R3_DIFFERENTIAL_ONLY=<report> \
#     build/native/tests/driver/reliability/differential_tests
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
seed=${2:-$(date +%s)}
cmake --preset native >/dev/null
cmake --build --preset native --target differential_tests -j4
echo "differential run: $seconds seconds, seed $seed"
R3_DIFFERENTIAL_SECONDS=$seconds R3_DIFFERENTIAL_SEED=$seed R3_DIFFERENTIAL_MOST_ROWS=600 R3_DIFFERENTIAL_MOST_LOOKUPS=600 \
  ./build/native/tests/driver/reliability/differential_tests --gtest_filter='Differential.*'
