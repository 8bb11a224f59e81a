#!/usr/bin/env bash
# Installs, on Debian 12, every package that building and testing Varnio needs.
# Only what is missing is installed; safe to run again.
set -euo pipefail

packages=(
  # build and core libraries
  cmake ninja-build g++ pkg-config
  libsqlite3-dev sqlite3 libcurl4-openssl-dev nlohmann-json3-dev libssl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev openssl zlib1g-dev
  # fuzzing (libFuzzer with sanitizers)
  clang libclang-rt-14-dev
  # the desktop window, and its smoke test under a virtual X server
  libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth xdotool
  # the report PDFs' checks (pdftotext, pdfinfo, pdftoppm)
  poppler-utils
  # the Debian package (CPack with dpkg-shlibdeps), its icons and its checks
  dpkg-dev file librsvg2-bin lintian appstream desktop-file-utils imagemagick
  # browser tests (tests/browser): Debian's Chromium driven by playwright-core
  chromium
  # server schema tests (supabase/tests): a throw-away PostgreSQL 15 cluster with pgTAP
  postgresql postgresql-15-pgtap libtap-parser-sourcehandler-pgtap-perl
)
# Node.js and npm for the browser tests, unless the machine already has them
# (a Node.js from elsewhere brings its own npm, which Debian's npm would fight).
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
