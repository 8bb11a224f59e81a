#!/usr/bin/env bash
# Runs the browser suite (tests/browser) against this build folder.
set -euo pipefail
exec bash "$(dirname "$0")/../browser/run.sh" "${1:?usage: browser_ui.sh BUILD_DIR}"
