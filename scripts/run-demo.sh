#!/usr/bin/env bash
# Sets everything up, builds the driver, the stand-in SAP system and
# r3report, makes the demo system and runs the sample report on it through
# the driver's exported functions, as the report engine does.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target r3driver r3report r3sim

demo=build/native/demo.db
if [ ! -f "$demo" ]; then
  ./build/native/platform/sap/tool/r3sim create "$demo"
fi

# The demo user's password; r3report never takes one on its command line.
export R3_PASSWORD=demo
r3report=./build/native/host/r3report

echo
echo "== r3report -l D describe MAKT    (field descriptions in the logon language, German)"
"$r3report" --format table --language D describe MAKT
echo
echo "== r3report run host/reports/sales-items.json"
"$r3report" --format table run host/reports/sales-items.json
echo
echo "== r3report run host/reports/long-texts.json"
"$r3report" --format table run host/reports/long-texts.json
