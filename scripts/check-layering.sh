#!/usr/bin/env bash
# Checks the driver's layering against the table of driver/README.md: the
# folders stand in the order of the table's rows, and a file of
# driver/<folder>/ includes headers of its own folder and of the folders
# above it, never of a later one; the headers of interface/ include only each
# other (by their file names) and the standard library. A folder of the
# driver that the table does not list fails too.
#   scripts/check-layering.sh [source-root]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
driver=$root/driver
readme=$driver/README.md
failed=0

# The driver's folders in their order, from the first column of the table.
folders=$(sed -n 's/^| `\([a-z]*\)\/` |.*/\1/p' "$readme")
[ -n "$folders" ] || { echo "check-layering: no folder table in $readme"; exit 1; }

# The position of a folder in the order; empty for one the table lacks.
position() { grep -nx "$1" <<<"$folders" | cut -d: -f1; }

for dir in "$driver"/*/; do
  folder=$(basename "$dir")
  if [ -z "$(position "$folder")" ] &&
     [ -n "$(find "$dir" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -print -quit)" ]; then
    echo "check-layering: driver/$folder/ holds sources but has no row in the table"
    failed=1
  fi
done

for folder in $folders; do
  [ -d "$driver/$folder" ] || continue
  own=$(position "$folder")
  while IFS=: read -r file line include; do
    target=$(sed -n 's/^#include "\([^"]*\)".*/\1/p' <<<"$include")
    case $target in
      */*) top=${target%%/*} ;;
      *) top= ;;
    esac
    if [ "$folder" = interface ]; then
      if [ -n "$top" ] || [ ! -f "$driver/interface/$target" ]; then
        echo "check-layering: $file:$line: an interface header includes \"$target\""
        failed=1
      fi
      continue
    fi
    [ -n "$top" ] || continue  # platform headers (<windows.h>, rfc_api.h)
    other=$(position "$top")
    [ -n "$other" ] || continue  # not a folder of the driver
    if [ "$other" -gt "$own" ]; then
      echo "check-layering: $file:$line: $folder/ includes \"$target\" of the later folder $top/"
      failed=1
    fi
  done < <(grep -Hn '^#include "' -r "$driver/$folder" --include='*.h' --include='*.cpp' || true)
done

if [ "$failed" -ne 0 ]; then
  echo "check-layering: FAILED (the order of the folders is in $readme)"
  exit 1
fi
echo "check-layering: the driver's includes keep the order of the folders of $readme"
