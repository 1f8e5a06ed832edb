#!/usr/bin/env bash
# Sets everything up, builds the driver and the stand-in SAP system, makes the
# demo system and drives the driver as the report engine does: its fixed
# answers, then a logon to the demo system and a log-off, all through the
# driver's exported functions.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target r3driver r3host r3sim

demo=build/native/demo.db
if [ ! -f "$demo" ]; then
  ./build/native/platform/sap/tool/r3sim create "$demo"
fi

echo "== the driver's answers"
./build/native/host/r3host info
echo
echo "== logon to the demo system (client 100, user DEMO)"
R3_PASSWORD=demo ./build/native/host/r3host logon --host "$demo" \
  --options "Client=100;Sys=DEV;SysNum=0;Lang=E;" --user DEMO
