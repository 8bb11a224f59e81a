#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: the one command
# a fresh Debian 12 machine with a desktop needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target varnio
exec build/varnio
