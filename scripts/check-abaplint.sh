#!/usr/bin/env bash
# Checks ABAP programs with the pinned abaplint (syntax version v700).
#
#   scripts/check-abaplint.sh PROGRAM_DIR DICTIONARY_DIR
#
# PROGRAM_DIR holds the programs as *.abap files (for example the folder
# R3SIM_TRACE names, whose program files the RFC stand-in writes there);
# DICTIONARY_DIR holds the dictionary of the system the programs ran on as
# abapGit XML (sap_dictionary_xml SYSTEM_FILE DICTIONARY_DIR writes it).
# Fails when any program has a parser or syntax error.
#
# One gap of abaplint is handled here, and only this one: it does not parse
# the obsolete anonymous structure components (a text literal alone as a
# component, `'0',`) that ABAP accepts. Such a line inside BEGIN OF ... END
# OF is checked as a named text component of the same length and value;
# each rewrite is listed. The programs themselves are never changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 2 ]; then
  echo "usage: $0 PROGRAM_DIR DICTIONARY_DIR" >&2
  exit 2
fi
programs="$1"
dictionary="$2"
abaplint="$root/tools/abaplint/node_modules/.bin/abaplint"
if [ ! -x "$abaplint" ]; then
  echo "check-abaplint: abaplint is not installed; run scripts/setup.sh" >&2
  exit 2
fi
if [ ! -d "$programs" ] || [ ! -d "$dictionary" ]; then
  echo "check-abaplint: $programs or $dictionary is not a folder" >&2
  exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cp "$root/tools/abaplint/abaplint.json" "$work/"
cp "$dictionary"/*.xml "$work/src/" 2>/dev/null || {
  echo "check-abaplint: no dictionary definitions in $dictionary" >&2
  exit 2
}

# Each program gets a program name abaplint accepts; the list maps the
# names back to the files.
count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  name="$(printf 'zr3_check_%05d' "$count")"
  echo "$name: $file"
  node "$root/tools/abaplint/anonymous-components.js" "$file" "$work/src/$name.prog.abap"
done < <(find "$programs" -maxdepth 1 -type f -name '*.abap' -print0 | sort -z)
if [ "$count" -eq 0 ]; then
  echo "check-abaplint: no *.abap programs in $programs" >&2
  exit 1
fi

cd "$work"
"$abaplint" --format standard
