#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/install-node-modules.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# Two tests at a time: the longest ones (the browser suite, the server's
# mutation check) each keep one core busy, so a two-core machine runs them
# side by side instead of one after the other.
ctest --test-dir build --output-on-failure --timeout 900 -j2
