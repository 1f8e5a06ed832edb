#!/usr/bin/env bash
# Sets everything up, builds the driver and drives it as the report engine
# does: prints the driver's fixed answers through its exported functions.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target r3driver r3host
./build/native/host/r3host info
