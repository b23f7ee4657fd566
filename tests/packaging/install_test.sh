#!/bin/sh
# Installs the game into a scratch prefix and plays the player's side of the
# launcher: first start, a start with nothing new, an upgrade, and the folders
# it must refuse.
#   sh install_test.sh <build folder> <write_shipped_list.cmake> <the game's folder in it>
# APPSTREAMCLI, when set, also validates the installed desktop files together.
set -u
build=$1
list_writer=$2
gamedir=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}
# expect DESCRIPTION COMMAND...: the command must succeed
expect() {
    what=$1
    shift
    "$@" || fail "$what"
}
same() { cmp -s -- "$1" "$2"; }
content_is() { [ "$(cat -- "$1" 2>/dev/null)" = "$2" ]; }
# inode and modification time of every file, to see whether a start rewrote any
snapshot() { find "$1" -type f -exec stat -c '%n %i %Y' {} + | sort; }

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
pkg=$prefix/lib/pikoran
launcher=$prefix/bin/pikoran

# --- the installed tree -------------------------------------------------------
expect "launcher is executable" test -x "$launcher"
expect "launcher knows the program folder" grep -qF "pkgdir='$pkg'" "$launcher"
for f in pikoran quiz1.wav quiz2.wav quiz3.wav quiz4.wav hi.dat shipped.sha256; do
    expect "$f installed" test -f "$pkg/$f"
done
expect "pristine record holds 0" content_is "$pkg/hi.dat" 0
problems=$(cd "$pkg" && ls -- *.txt 2>/dev/null)
[ -n "$problems" ] || fail "no problem files installed"
for f in $problems; do
    case $f in CMakeCache.txt | install_manifest*) fail "$f shipped as a problem file" ;; esac
done
if [ -x "$gamedir/pikoran-check" ]; then
    expect "pikoran-check installed" test -x "$pkg/pikoran-check"
fi
expect "shipped list starts with the program" sh -c "head -n 1 '$pkg/shipped.sha256' | grep -q '  pikoran\$'"
expect "shipped list matches the files" sh -c "cd '$pkg' && sha256sum --quiet -c shipped.sha256"
for f in quiz1.wav quiz2.wav quiz3.wav quiz4.wav $problems; do
    expect "$f in the shipped list" grep -qF "  $f" "$pkg/shipped.sha256"
done
for f in hi.dat pikoran-check; do
    grep -qF "  $f" "$pkg/shipped.sha256" && fail "$f must not be in the shipped list"
done
for size in 32x32 64x64 128x128; do
    expect "$size icon" test -f "$prefix/share/icons/hicolor/$size/apps/pikoran.png"
done
expect "scalable icon" test -f "$prefix/share/icons/hicolor/scalable/apps/pikoran.svg"
if [ -n "${APPSTREAMCLI:-}" ]; then
    expect "appstreamcli validate-tree" "$APPSTREAMCLI" validate-tree --no-net "$prefix"
fi

# --- first start: the folder is made with the player's umask and filled ---------
home=$work/home
mkdir "$home"
start() { # start [VAR=value...]: prepare only; prints the program's path
    env -u XDG_DATA_HOME HOME="$home" PIKORAN_PREPARE_ONLY=1 "$@" sh "$launcher"
}
game=$home/.local/share/pikoran
out=$( (umask 027 && start))
expect "first start succeeds and names the copy" [ "$out" = "$game/pikoran" ]
expect "folder made with the umask" [ "$(stat -c %a "$game")" = 750 ]
expect "program copied with the umask" [ "$(stat -c %a "$game/pikoran")" = 750 ]
expect "program is a copy, not a link" sh -c "[ ! -L '$game/pikoran' ] && cmp -s '$pkg/pikoran' '$game/pikoran'"
for f in quiz1.wav quiz2.wav quiz3.wav quiz4.wav $problems; do
    expect "$f copied" same "$pkg/$f" "$game/$f"
done
expect "fresh record holds 0" content_is "$game/hi.dat" 0

xdg=$work/xdg
out=$(start XDG_DATA_HOME="$xdg")
expect "XDG_DATA_HOME is honoured" [ "$out" = "$xdg/pikoran/pikoran" ]
out=$(start XDG_DATA_HOME=relative/path)
expect "a relative XDG_DATA_HOME is ignored" [ "$out" = "$game/pikoran" ]

# --- second start: nothing new, nothing rewritten ---------------------------------
printf '4200' >"$game/hi.dat"
before=$(snapshot "$game")
out=$(start)
expect "second start succeeds" [ "$out" = "$game/pikoran" ]
expect "second start rewrites nothing" [ "$before" = "$(snapshot "$game")" ]

# --- a planted link where the program should be is replaced, not written through ----
printf 'victim' >"$work/victim"
rm "$game/pikoran"
ln -s "$work/victim" "$game/pikoran"
start >/dev/null
expect "program link replaced by a copy" sh -c "[ ! -L '$game/pikoran' ] && cmp -s '$pkg/pikoran' '$game/pikoran'"
expect "link target untouched" content_is "$work/victim" victim

# --- upgrade -------------------------------------------------------------------------
set -- $problems
edited=$1       # the player changed it, and so does the new release
changed=${2:-}  # only the new release changes it
printf '17200\r\n' >"$game/hi.dat"
printf 'own,problems\r\n' >"$game/mine.txt"
printf 'edited\r\n' >>"$game/$edited"
cp "$game/$edited" "$work/edited"
rm "$game/quiz3.wav"    # a player who would rather not hear it
printf 'tinkered' >>"$game/pikoran"
quiz2_before=$(stat -c %i "$game/quiz2.wav")

# the new release: a new program and cue, two changed problem files, one new
printf 'new build' >>"$pkg/pikoran"
printf 'new cue' >>"$pkg/quiz1.wav"
printf 'v2\r\n' >>"$pkg/$edited"
[ -n "$changed" ] && printf 'v2\r\n' >>"$pkg/$changed"
printf 'new,set\r\n' >"$pkg/added.txt"
cmake -DPIKORAN_PKGDIR="$pkg" -P "$list_writer" >/dev/null || fail "rewriting the shipped list"

start >/dev/null || fail "start after upgrade"
expect "record kept" content_is "$game/hi.dat" "$(printf '17200\r')"
expect "own problem file kept" content_is "$game/mine.txt" "$(printf 'own,problems\r')"
expect "program refreshed" same "$pkg/pikoran" "$game/pikoran"
expect "changed cue refreshed" same "$pkg/quiz1.wav" "$game/quiz1.wav"
expect "unchanged cue left alone" [ "$(stat -c %i "$game/quiz2.wav")" = "$quiz2_before" ]
expect "removed cue stays removed" test ! -e "$game/quiz3.wav"
expect "new problem file added" same "$pkg/added.txt" "$game/added.txt"
expect "edited problem file kept" same "$work/edited" "$game/$edited"
expect "new version put beside the edited one" same "$pkg/$edited" "$game/$edited.new"
if [ -n "$changed" ]; then
    expect "unedited problem file refreshed" same "$pkg/$changed" "$game/$changed"
fi
before=$(snapshot "$game")
start >/dev/null
expect "start after upgrade settles" [ "$before" = "$(snapshot "$game")" ]

# --- folders the launcher must not run from ------------------------------------------
refused() { # refused CASE: the start fails, says why, and prints no program
    if out=$(start XDG_DATA_HOME="$work/$1" 2>"$work/err"); then
        fail "$1: started"
    fi
    [ -z "$out" ] || fail "$1: printed a program"
    grep -q "pikoran: " "$work/err" || fail "$1: no reason given"
}
mkdir "$work/elsewhere"
mkdir "$work/planted-link" && ln -s "$work/elsewhere" "$work/planted-link/pikoran"
refused planted-link
expect "nothing written through the planted link" [ -z "$(ls -A "$work/elsewhere")" ]
mkdir -p "$work/open-folder/pikoran" && chmod 777 "$work/open-folder/pikoran"
refused open-folder
mkdir "$work/open-parent" && chmod 777 "$work/open-parent"
refused open-parent
expect "nothing made in a parent open to all" test ! -e "$work/open-parent/pikoran"
if [ "$(id -u)" = 0 ]; then
    mkdir -p "$work/foreign/pikoran" && chown 65534:65534 "$work/foreign/pikoran"
    refused foreign
fi

# --- the launcher execs the copy, with the arguments -----------------------------------
printf '#!/bin/sh\necho "$0" "$@"\n' >"$pkg/pikoran"
cmake -DPIKORAN_PKGDIR="$pkg" -P "$list_writer" >/dev/null || fail "rewriting the shipped list"
out=$(env -u XDG_DATA_HOME HOME="$home" sh "$launcher" -x 'two words')
expect "execs the player's copy with its arguments" [ "$out" = "$game/pikoran -x two words" ]

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all launcher checks passed"
