#!/usr/bin/env bash
# Checks the driver's layering against the table of driver/README.md: the
# folders stand in the order of the table's rows, and a file of
# driver/<folder>/ includes headers of its own folder and of the folders
# above it, never of a later one; the headers of interface/ include only each
# other (by their file names) and the standard library. A folder of the
# driver that the table does not list fails too. Given the driver's static
# library, it also checks the calls: no object of a folder uses a function
# or object that a later folder defines, which an include check cannot see
# when a declaration stands in an earlier folder than its definition.
#   scripts/check-layering.sh [source-root [core-library]]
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

library=${2:-}
if [ -n "$library" ]; then
  # "<object> <position> <folder>" for every source of a listed folder.
  objects=$(for folder in $folders; do
    for source in "$driver/$folder"/*.cpp; do
      [ -f "$source" ] && echo "$(basename "$source").o $(position "$folder") $folder"
    done
  done)
  # What each object defines (strong symbols only: inline functions and
  # templates are weak and stand in every object that uses them) and needs.
  crossings=$(nm -A -P "$library" | awk -v objects="$objects" '
    BEGIN {
      n = split(objects, rows, "\n")
      for (i = 1; i <= n; i++) { split(rows[i], f, " "); pos[f[1]] = f[2]; dir[f[1]] = f[3] }
    }
    {
      object = $1; sub(/^.*\[/, "", object); sub(/\]:$/, "", object)
      if ($3 ~ /^[TDBR]$/) definer[$2] = object
      else if ($3 == "U") uses[++count] = object " " $2
    }
    END {
      for (i = 1; i <= count; i++) {
        split(uses[i], use, " ")
        by = definer[use[2]]
        if (by != "" && (use[1] in pos) && (by in pos) && pos[by] > pos[use[1]]) {
          print dir[use[1]] "/" use[1] " " use[2] " " dir[by] "/" by
        }
      }
    }')
  while read -r user symbol definer; do
    [ -n "$user" ] || continue
    name=$(c++filt "$symbol")
    # The frame's reset hook: the entry point empties the state a subsystem
    # keeps (the connection registry) without knowing the subsystem.
    [ "$name" = "r3::ResetSubsystemState()" ] && continue
    echo "check-layering: ${user%.o} calls $name, defined by ${definer%.o} of a later folder"
    failed=1
  done <<<"$crossings"
fi

if [ "$failed" -ne 0 ]; then
  echo "check-layering: FAILED (the order of the folders is in $readme)"
  exit 1
fi
echo "check-layering: the driver's includes${library:+ and calls} keep the order of the folders of $readme"
