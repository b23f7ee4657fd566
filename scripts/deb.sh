#!/usr/bin/env bash
# Builds the Debian packages from the source package in debian/. The upstream tarball
# pikoran_VERSION.orig.tar.xz is made from the repository's tracked files as they are
# in the working tree, all but debian/, reproducibly (names sorted, owner 0, one mtime:
# that of the newest debian/changelog entry, modes 644 or 755), and unpacked into
# BUILD_FOLDER/pikoran-VERSION, debian/ added (so the packages land in BUILD_FOLDER,
# not beside the checkout); the 3.0 (quilt) source package is made there, then
# "dpkg-buildpackage -us -uc -b" builds pikoran, pikoran-dbgsym and pikoran-data.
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
upstream=${version%-*}
stamp=$(dpkg-parsechangelog -S Timestamp)
tree=$build/pikoran-$upstream
orig=$build/pikoran_$upstream.orig.tar.xz
rm -rf "$tree"
rm -f "$build"/pikoran_"$upstream"* "$build"/pikoran-d*_"$version"_* "$build"/pikoran_"$version"*
mkdir -p "$build"

# The tracked files as they are in the working tree, or, outside a git checkout,
# every file but the build folders'.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | grep -zv '^build' |
        while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done
else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -printf '%P\0'
fi | LC_ALL=C sort -z >"$build/files"
# debian/ is the Debian part of the source package, not upstream's: it goes into the
# .debian.tar beside the tarball, not into it.
grep -zv '^debian/' "$build/files" >"$build/upstream-files" || true
grep -z '^debian/' "$build/files" >"$build/debian-files"
# Whatever the umask of the checkout (a clone may be 0700), a file is 644, or 755 when
# it is executable.
normalised() {
    LC_ALL=C tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
        --mode='u+rw,go=rX' --mtime="@$stamp" --transform="s,^,pikoran-$upstream/," \
        -cf - --no-recursion --null -T "$1"
}
normalised "$build/upstream-files" | xz -T1 -6 -c >"$orig"
tar -xJf "$orig" -C "$build"
# The same for debian/, so the .debian.tar does not depend on the checkout either.
normalised "$build/debian-files" | tar -xf - -C "$build"
find "$tree" -type d -exec chmod 755 {} +
rm "$build/files" "$build/upstream-files" "$build/debian-files"

if [ -n "$source_only" ]; then
    (cd "$build" && dpkg-source -b "pikoran-$upstream") >&2
    ls "$build/pikoran_$version.dsc"
    exit 0
fi
if ! (cd "$tree" && dpkg-checkbuilddeps) 2>"$build/builddeps.log"; then
    cat "$build/builddeps.log" >&2
    echo "deb.sh: install the Build-Depends first: sudo apt-get build-dep ./" >&2
    exit 1
fi
(cd "$build" && dpkg-source -b "pikoran-$upstream") >&2
# As many jobs as "make build" runs, unless the caller asks otherwise.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=${JOBS:-$(nproc)}}
(cd "$tree" && dpkg-buildpackage -us -uc -b) >&2
for made in "$build/pikoran_$version.dsc" "$build"/pikoran-data_"$version"_all.deb \
            "$build"/pikoran-dbgsym_"$version"_*.deb "$build"/pikoran_"$version"_*.deb; do
    [ -f "$made" ] || { echo "deb.sh: $made was not made" >&2; exit 1; }
    echo "$made"
done
