#!/usr/bin/env bash
# The fixed dictionary programs pass abaplint with the demo system's
# dictionary, and a program with a syntax error, or an anonymous component
# outside a structure, fails: the check really checks.
#   abaplint_programs_test.sh DICTIONARY_TOOL R3SIM PROGRAM_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../../../.." && pwd)"
dict_tool="$1"
r3sim="$2"
programs="$3"
if [ ! -x "$root/tools/abaplint/node_modules/.bin/abaplint" ]; then
  echo "abaplint is not installed (scripts/setup.sh installs it)"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$r3sim" create "$work/demo.r3s" >/dev/null
"$dict_tool" "$work/demo.r3s" "$work/dictionary"

"$root/scripts/check-abaplint.sh" "$programs" "$work/dictionary"

mkdir "$work/bad"
sed 's/loop at listtabs\./loop at listtabz./' "$programs/table_names.abap" > "$work/bad/0001-program.abap"
if "$root/scripts/check-abaplint.sh" "$work/bad" "$work/dictionary" > "$work/out.txt" 2>&1; then
  echo "an unknown table was not reported"; cat "$work/out.txt"; exit 1
fi
rm "$work/bad/"*
{ echo "program generated."; echo "'0',"; echo "FORM getdata tables datatab structure zqdtab1024."; echo "ENDFORM."; } \
  > "$work/bad/0001-program.abap"
if "$root/scripts/check-abaplint.sh" "$work/bad" "$work/dictionary" > "$work/out.txt" 2>&1; then
  echo "a literal outside a structure was accepted"; cat "$work/out.txt"; exit 1
fi
echo "abaplint check: 1 passed, 0 failed"
