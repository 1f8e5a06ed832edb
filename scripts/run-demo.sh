#!/usr/bin/env bash
# The first command: installs what the native build needs
# (scripts/setup-native.sh), builds the driver, the stand-in SAP system and
# r3report, makes the demo system and runs the sample report on it through
# the driver's exported functions, as the report engine does.
# Usage: scripts/run-demo.sh [-j JOBS]   (or R3_JOBS=JOBS; default: every processor)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${R3_JOBS:-$(nproc)}
while getopts "j:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    *) echo "usage: $0 [-j JOBS]" >&2; exit 2 ;;
  esac
done

./scripts/setup-native.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target r3driver r3report r3sim

demo=build/native/demo.db
if [ ! -f "$demo" ]; then
  ./build/native/platform/sap/tool/r3sim create "$demo"
fi

# The demo user's password; r3report never takes one on its command line.
export R3_PASSWORD=demo
r3report=./build/native/host/r3report

echo
echo "== r3report run host/reports/sales-items.json    (sales items, their materials and English texts)"
"$r3report" --format table run host/reports/sales-items.json
echo
echo "== r3report --language D describe MAKT    (field descriptions in the logon language, German)"
"$r3report" --format table --language D describe MAKT
echo
echo "== r3report run host/reports/long-texts.json"
"$r3report" --format table run host/reports/long-texts.json
