#!/usr/bin/env bash
# Installs the npm packages of the browser and conformance tests from their
# lock files, unless they are there already. The only step of a test run that
# needs the npm registry.
set -euo pipefail
cd "$(dirname "$0")/.."
for folder in tests/browser tests/conformance; do
  if [ ! -d "$folder/node_modules" ]; then
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
