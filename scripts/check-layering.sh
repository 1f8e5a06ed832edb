#!/usr/bin/env bash
# Checks the driver's layering against the table of driver/README.md: a file
# of driver/<folder>/ includes headers of its own folder and of the folders
# its row lists under "May include", nothing else of the driver; the headers
# of interface/ include only each other (by their file names) and the
# standard library.
#   scripts/check-layering.sh [source-root]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
driver=$root/driver
readme=$driver/README.md
failed=0

# The driver's folders, from the first column of the table.
folders=$(sed -n 's/^| `\([a-z]*\)\/` |.*/\1/p' "$readme")
[ -n "$folders" ] || { echo "check-layering: no folder table in $readme"; exit 1; }

for folder in $folders; do
  # The backticked folders of the row's last column.
  allowed=$(sed -n "s/^| \`$folder\/\` |.*| \([^|]*\) |\$/\1/p" "$readme" \
    | grep -o '`[a-z]*/`' | tr -d '`/' | tr '\n' ' ' || true)
  [ -d "$driver/$folder" ] || continue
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
    grep -qx "$top" <<<"$folders" || continue
    if [ "$top" != "$folder" ] && ! grep -qw "$top" <<<"$allowed"; then
      echo "check-layering: $file:$line: $folder/ may not include \"$target\""
      failed=1
    fi
  done < <(grep -Hn '^#include "' -r "$driver/$folder" --include='*.h' --include='*.cpp' || true)
done

if [ "$failed" -ne 0 ]; then
  echo "check-layering: FAILED (the allowed folders are in $readme)"
  exit 1
fi
echo "check-layering: the driver's includes keep the layering of $readme"
