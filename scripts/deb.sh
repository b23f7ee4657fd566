#!/usr/bin/env bash
# Builds the Debian packages from the source package in debian/: the sources are
# copied into BUILD_FOLDER/pikoran-VERSION (so the packages land in BUILD_FOLDER, not
# beside the checkout), the source package is made there, then
# "dpkg-buildpackage -us -uc -b" builds pikoran and pikoran-dbgsym.
#
#   bash scripts/deb.sh [--source] [BUILD_FOLDER]     (default: build-deb)
#
# The Build-Depends must be installed ("sudo apt-get build-dep ./" installs them).
# Prints the paths of the source package and the .debs; the last line is pikoran's.
# With --source, only the source package is made, and its .dsc is the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
source_only=""
if [ "${1:-}" = --source ]; then source_only=1; shift; fi
build=${1:-build-deb}
case $build in /*) ;; *) build=$PWD/$build ;; esac

version=$(dpkg-parsechangelog -S Version)
tree=$build/pikoran-$version
rm -rf "$tree"
rm -f "$build"/pikoran_"$version"* "$build"/pikoran-dbgsym_"$version"*
mkdir -p "$tree"
# The tracked files as they are in the working tree, or, outside a git checkout,
# everything but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | grep -zv '^build' |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -xf - -C "$tree"
else
    tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi

if [ -n "$source_only" ]; then
    (cd "$build" && dpkg-source -b "pikoran-$version") >&2
    ls "$build/pikoran_$version.dsc"
    exit 0
fi
if ! (cd "$tree" && dpkg-checkbuilddeps) 2>"$build/builddeps.log"; then
    cat "$build/builddeps.log" >&2
    echo "deb.sh: install the Build-Depends first: sudo apt-get build-dep ./" >&2
    exit 1
fi
(cd "$build" && dpkg-source -b "pikoran-$version") >&2
# As many jobs as "make build" runs, unless the caller asks otherwise.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=${JOBS:-$(nproc)}}
(cd "$tree" && dpkg-buildpackage -us -uc -b) >&2
for made in "$build/pikoran_$version.dsc" "$build"/pikoran-dbgsym_"$version"_*.deb "$build"/pikoran_"$version"_*.deb; do
    [ -f "$made" ] || { echo "deb.sh: $made was not made" >&2; exit 1; }
    echo "$made"
done
