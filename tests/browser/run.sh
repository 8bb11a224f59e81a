#!/usr/bin/env bash
# The browser suite: the real UI page in headless Debian Chromium over the UI
# harness of the given build folder. Installs playwright-core from the lock
# file when node_modules is missing.
# usage: bash tests/browser/run.sh BUILD_DIR
set -euo pipefail
build_dir="$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)"
cd "$(dirname "$0")"

if [ ! -x "$build_dir/varnio-ui-harness" ]; then
  echo "missing $build_dir/varnio-ui-harness: build it first" >&2
  exit 1
fi
if [ ! -x /usr/bin/chromium ]; then
  echo "missing /usr/bin/chromium: run scripts/install-deps.sh" >&2
  exit 1
fi
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi

export VARNIO_BUILD_DIR="$build_dir"
# One file at a time: each starts its own harness and browser, and the
# machine has two cores.
exec node --test --test-concurrency=1 tests/
