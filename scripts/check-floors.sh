#!/usr/bin/env bash
# The source folders are floors, from the bottom up: Platform, FileSys, Imaging, Engine,
# Components, Show, App. Every include of a folder's sources, and of its tests in tests/, names
# its own floor or one below. Prints each include that points up and fails when there is one.
# Usage: scripts/check-floors.sh [PROJECT_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
floors=(Platform FileSys Imaging Engine Components Show App)
declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
up=0
checked=0
for tree in Source tests; do
  for floor in "${floors[@]}"; do
    dir="$root/$tree/$floor"
    [ -d "$dir" ] || continue
    while IFS= read -r hit; do
      file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}; text=${rest#*:}
      [[ $text =~ $pattern ]] || continue
      included=${BASH_REMATCH[1]}
      checked=$((checked + 1))
      # A relative way out of the folder hides where it leads.
      if [[ $included == ../* || $included == */../* ]]; then
        echo "include by relative path: ${file#"$root"/}:$line: $included"
        up=$((up + 1))
        continue
      fi
      target=${included%%/*}
      [ "$target" != "$included" ] || continue
      [ -n "${level[$target]+x}" ] || continue
      if [ "${level[$target]}" -gt "${level[$floor]}" ]; then
        echo "upward include: ${file#"$root"/}:$line: $floor includes $included"
        up=$((up + 1))
      fi
    done < <(grep -rnE "$pattern" "$dir" --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' || true)
  done
done
if [ "$up" -ne 0 ]; then
  echo "[floors] $up include(s) point up; the order from the bottom is: ${floors[*]}"
  exit 1
fi
echo "[floors] $checked includes checked, none points up"
