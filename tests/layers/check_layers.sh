#!/usr/bin/env bash
# Checks that the product folders depend one way: a file may include headers
# from its own folder and from the folders below it, never from one above.
# Usage: check_layers.sh [source_root]   (default: the repository holding this script)
# Prints every upward include and exits 1 when there is one.
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"

# Lowest first. transfer/readers sits below the rest of transfer; shell/ and
# tools/ are peers at the top and may not include each other.
layers=(base store figures transfer/readers transfer backend account sync api app "shell tools")

rank_of() {  # rank_of <folder>: the layer index of a product folder, or nothing
  local folder="$1" i
  for i in "${!layers[@]}"; do
    for name in ${layers[$i]}; do
      if [[ "$folder" == "$name" ]]; then echo "$i"; return; fi
    done
  done
}

layer_folder() {  # layer_folder <relative path>: transfer/readers for files there, else the top folder
  case "$1" in
    transfer/readers/*) echo transfer/readers ;;
    *) echo "${1%%/*}" ;;
  esac
}

violations=0
while IFS= read -r -d '' file; do
  rel="${file#"$root"/}"
  from="$(layer_folder "$rel")"
  from_rank="$(rank_of "$from")"
  [[ -n "$from_rank" ]] || continue
  while IFS= read -r line; do
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")"
    to="$(layer_folder "$target")"
    to_rank="$(rank_of "$to")"
    [[ -n "$to_rank" ]] || continue
    if [[ "$to" != "$from" && "$to_rank" -ge "$from_rank" ]]; then
      echo "$rel includes $target: $to is not below $from"
      violations=$((violations + 1))
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$root" \( -path "$root/build" -o -path "$root/.git" -o -path "$root/tests" -o -path "$root/bench" \
           -o -name node_modules \) -prune -o \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' \) \
           -type f -print0)

if ((violations > 0)); then
  echo "layers: $violations upward include(s)"
  exit 1
fi
echo "layers: every include points down"
