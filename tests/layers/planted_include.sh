#!/usr/bin/env bash
# The layer check must pass on the tree as it is and fail on a copy with one
# include planted upward (the log's records reaching into the figures), and on
# one where a tool and the window include each other.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

bash "$here/check_layers.sh" "$root"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

plant() {  # plant <file> <include>: a copy of the product folders with one extra include
  rm -rf "$scratch/tree"; mkdir -p "$scratch/tree"
  for folder in base store figures transfer backend account sync api app shell tools; do
    cp -r "$root/$folder" "$scratch/tree/$folder"
  done
  printf '#include "%s"\n' "$2" >>"$scratch/tree/$1"
}

for case in "store/records.cpp figures/stats.hpp" "transfer/readers/stakes.cpp transfer/import_rows.hpp" \
            "shell/main.cpp tools/ui_harness/harness_api.hpp" "base/values.cpp store/db.hpp"; do
  read -r file include <<<"$case"
  plant "$file" "$include"
  if out="$(bash "$here/check_layers.sh" "$scratch/tree")"; then
    echo "FAIL: $file including $include was not caught"; exit 1
  fi
  grep -qF "$file includes $include" <<<"$out" || { echo "FAIL: wrong report: $out"; exit 1; }
  echo "caught: $file includes $include"
done
echo "layers: planted includes are caught"
