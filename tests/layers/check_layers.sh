#!/usr/bin/env bash
# Checks that the product folders depend one way: a file may include headers
# from its own folder and from the folders below it, never from one above.
# Usage: check_layers.sh [source_root]   (default: the repository holding this script)
# Prints every upward include and exits 1 when there is one.
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root"

# Lowest first. transfer/readers sits below the rest of transfer; shell and
# tools are peers at the top (the same rank) and may not include each other.
layers="base store figures transfer/readers transfer backend account sync api app shell=tools"

folders=()
for folder in base store figures transfer backend account sync api app shell tools; do
  [[ -d "$folder" ]] && folders+=("$folder")
done

# Every quoted include of every product source: "file:#include "target"".
grep -rHE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.c' \
     '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${folders[@]}" |
awk -v layers="$layers" '
  BEGIN {
    n = split(layers, names, " ")
    for (i = 1; i <= n; i++) {
      m = split(names[i], peers, "=")
      for (j = 1; j <= m; j++) rank[peers[j]] = i
    }
  }
  # The layer of a path: transfer/readers for files there, else its top folder.
  function layer(path) {
    if (path ~ /^transfer\/readers\//) return "transfer/readers"
    sub(/\/.*/, "", path)
    return path
  }
  {
    file = $0; sub(/:.*/, "", file)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    from = layer(file); to = layer(target)
    if (!(from in rank) || !(to in rank) || from == to) next
    if (rank[to] >= rank[from]) {
      print file " includes " target ": " to " is not below " from
      bad++
    }
  }
  END {
    if (bad > 0) { print "layers: " bad " upward include(s)"; exit 1 }
    print "layers: every include points down"
  }'
