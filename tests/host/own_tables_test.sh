#!/usr/bin/env bash
# The steps of README.md's "Design against your own tables" on a new system
# file: r3sim create, import of the abapGit example folder, load of its CSV
# rows, r3report describe and a joined query; then abaplint over every
# program the driver sent for that system, against the system's dictionary
# (which now holds the imported tables).
#   own_tables_test.sh R3SIM R3REPORT SAP_DICTIONARY_XML
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
r3sim="$1"
r3report="$2"
dict_tool="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$root"

"$r3sim" create "$work/my-system.db"
"$r3sim" import "$work/my-system.db" host/reports/zship
"$r3sim" load "$work/my-system.db" ZSHIP host/reports/zship.csv
"$r3sim" load "$work/my-system.db" ZSHIPITEM host/reports/zshipitem.csv
export R3_SYSTEM="$work/my-system.db" R3_PASSWORD=demo R3SIM_TRACE="$work/trace"
mkdir -p "$R3SIM_TRACE"
"$r3report" --language D describe ZSHIP > "$work/describe.csv"
"$r3report" query ZSHIP ZSHIPITEM MAKT \
  --fields ZSHIP.SHIPID,SHIPDATE,CARRIER,FREIGHT,WAERS,ITEMNO,MAKTX,WEIGHT,GEWEI \
  --link 'ZSHIP.SHIPID = ZSHIPITEM.SHIPID' --link 'ZSHIPITEM.MATNR *= MAKT.MATNR' --where 'MAKT.SPRAS = E' \
  > "$work/query.csv"
tr -d '\r' < "$work/describe.csv" | grep -qx 'FREIGHT,currency (7),8,15,6,Frachtgebühr' || {
  echo "describe: no German freight charge"; cat "$work/describe.csv"; exit 1; }
[ "$(wc -l < "$work/query.csv")" -eq 4 ] || { echo "query: not 3 rows"; cat "$work/query.csv"; exit 1; }

if [ ! -x "$root/tools/abaplint/node_modules/.bin/abaplint" ]; then
  echo "abaplint is not installed (scripts/setup.sh installs it)"
  exit 77
fi
"$dict_tool" "$work/my-system.db" "$work/dictionary"
"$root/scripts/check-abaplint.sh" "$work/trace" "$work/dictionary" > "$work/abaplint.log" 2>&1 || {
  cat "$work/abaplint.log"; exit 1; }
grep -c "^zr3_check_" "$work/abaplint.log" | sed "s/$/ programs checked with abaplint/"
echo "own tables: 1 passed, 0 failed"
