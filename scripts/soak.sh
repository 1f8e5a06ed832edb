#!/usr/bin/env bash
# The full soak: 10,000 report cycles from logon to log-off and 1,000
# queries on one connection, on the demo system, in the optimised native
# build (no sanitizer, so that the process's resident memory means what it
# says: it must stay flat). The test command runs the same tests at reduced
# counts under the sanitizers.
#   scripts/soak.sh [cycles] [queries]     (default 10000 and 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${1:-10000}
queries=${2:-1000}
cmake --preset native >/dev/null
cmake --build --preset native --target reliability_tests
R3_SOAK_CYCLES=$cycles R3_SOAK_QUERIES=$queries \
  ./build/native/tests/driver/reliability/reliability_tests --gtest_filter='Soak.*'
