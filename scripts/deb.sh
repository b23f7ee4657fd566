#!/usr/bin/env bash
# Builds the Debian package: the game built for installing (PIKORAN_PLAYER_FOLDERS),
# with Debian's build flags and every hardening option, then cpack.
#
#   bash scripts/deb.sh [BUILD_FOLDER]     (default: build-deb)
#
# Prints the path of the .deb on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
case $build in /*) ;; *) build=$PWD/$build ;; esac

# Debian's flags, as debhelper would pass them: -O2, the stack protector,
# _FORTIFY_SOURCE, format checks, and RELRO with immediate binding.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DPIKORAN_PLAYER_FOLDERS=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
# Only what the package holds; the tests are built by "make test".
cmake --build "$build" -j "${JOBS:-2}" --target pikoran pikoran-check pikoran-make pikoran_assets pikoran_docs pikoran_icons
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/pikoran_*.deb | tail -n 1
