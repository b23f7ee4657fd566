#!/usr/bin/env bash
# The version is written once, in project() of CMakeLists.txt; everything that shows
# it must agree: debian/changelog's newest entry, the manual pages and the metainfo
# the build writes, and what both programs print for --version.
#
#   versions_agree.sh SOURCE_FOLDER PACKAGING_BUILD_FOLDER PIKORAN PIKORAN_CHECK
set -uo pipefail
readonly SOURCE=$1 MADE=$2 PIKORAN=$3 CHECKER=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(pikoran VERSION \([0-9.]*\) .*/\1/p' "$SOURCE/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in project() of CMakeLists.txt"; exit 1; }
echo "version: $version"

# debian/changelog: "pikoran (1.0.0-1)", the upstream version and a Debian revision;
# its date is the release's.
head=$(head -n 1 "$SOURCE/debian/changelog")
[[ $(sed -n '1s/^pikoran (\([^)]*\)).*/\1/p' "$SOURCE/debian/changelog") =~ ^${version//./\\.}-[0-9][0-9a-z.+~]*$ ]] ||
    fail "debian/changelog's newest entry is not $version with a Debian revision: $head"
stamp=$(sed -n '0,/^ -- /s/^ -- .*>  \(.*\)$/\1/p' "$SOURCE/debian/changelog")
date=$(LC_ALL=C date -u -d "$stamp" +%F) || fail "no date in debian/changelog: $stamp"
month=$(LC_ALL=C date -u -d "$stamp" '+%B %Y')

for page in pikoran.6 pikoran-check.1 pikoran-make.1; do
    th=$(head -n 1 "$MADE/$page")
    [[ $th == *"\"$month\" \"pikoran $version\""* ]] || fail "$page: $th (wanted $month, pikoran $version)"
done
newest=$(grep -m1 -o '<release [^>]*>' "$MADE/io.github.pikoran.pikoran.metainfo.xml")
[ "$newest" = "<release version=\"$version\" date=\"$date\">" ] || fail "metainfo's newest release: $newest"

[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$PIKORAN" --version)" = "pikoran $version" ] || fail "pikoran --version"
[ "$("$CHECKER" --version)" = "pikoran-check $version" ] || fail "pikoran-check --version"
[ "$("$(dirname "$CHECKER")/pikoran-make" --version)" = "pikoran-make $version" ] || fail "pikoran-make --version"

# No page, entry or document written by hand names a version of its own.
stale=$(grep -rlE '\b[0-9]+\.[0-9]+\.[0-9]+\b' "$SOURCE/packaging" "$SOURCE/README.md" 2>/dev/null |
        grep -v '\.svg$' | xargs -r grep -lE "pikoran[ _-]?[0-9]+\.[0-9]+\.[0-9]+|version=\"[0-9]")
[ -z "$stale" ] || fail "a version written by hand in: $stale"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all versions agree"
