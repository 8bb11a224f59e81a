#!/usr/bin/env bash
# Makes the Debian package build-package/varnio_<version>_<arch>.deb: installs
# what is missing, builds the programs (no tests, no benchmarks) and packs
# them with CPack (see cmake/packaging.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# Debian's hardening flags (fortified functions, stack protector, full RELRO
# with immediate binding), as dpkg-buildflags gives them to Debian's own packages.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS CFLAGS LDFLAGS
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNIO_BUILD_TESTS=OFF -DVARNIO_BUILD_BENCH=OFF
cmake --build build-package --target package
ls build-package/varnio_*.deb
