#!/usr/bin/env bash
# The Debian packages as a maintainer and a new player meet them:
#  - the 3.0 (quilt) source package is made twice, with another umask, and the two
#    must be byte-identical (the upstream tarball, the .debian.tar and the .dsc);
#  - it is built in a clean Debian root that holds nothing but build-essential and
#    the Build-Depends (so they are complete): all packages at once, then, in a folder
#    of another name, minutes later, with another umask and time zone, the
#    architecture-dependent ones alone (-B) and the architecture-independent
#    pikoran-data alone (-A); every package must be byte-identical between the two;
#    the build prints no compiler warning; lintian (any error or warning fails) on
#    the source and the binary packages;
#  - autopkgtest runs debian/tests on this machine (the null testbed) against the
#    packages just built;
#  - in a second clean root, the package is installed with its Recommends and played
#    by keyboard on a headless Wayland compositor (sway, keys from wtype), natively;
#  - on this machine it is installed, fits its window at 150 % under openbox, is
#    played by a new user whose XDG_DATA_HOME lies on a noexec mount, upgraded with a
#    changed problem file, and removed.
#
#   install_test.sh SOURCE_FOLDER BUILD_FOLDER
#
# It installs a package on this machine, so it needs root and runs one at a time
# (a lock under /run/lock); it leaves a pikoran package installed by someone else
# alone and is skipped (77) then, when not root, or when a tool is missing. The clean
# roots come from Debian's archive (mmdebstrap): one base root is made per run and
# unpacked twice. The roots' mounts live in a namespace of their own and go with it.
set -uo pipefail
readonly SKIPPED=77
readonly SOURCE=$1 BUILD=$2

skip() { echo "SKIP: $*"; exit $SKIPPED; }
[ "$(id -u)" = 0 ] || skip "needs root: it installs the package and adds a user"
for tool in lintian autopkgtest dpkg-deb dpkg-source apt-get useradd userdel runuser mount unshare chroot flock \
            Xvfb xdotool identify iconv readelf mmdebstrap openbox xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done

export LANG=C.UTF-8 LC_ALL=C.UTF-8
# One install test at a time on this machine: the package database is shared.
exec 9>/run/lock/pikoran-install-test.lock
flock -w 1800 9 || { echo "FAIL: another install test held the lock for 30 minutes"; exit 1; }
# (Status-Status: "not-installed" holds the word "installed" too.)
if dpkg-query -W -f='${db:Status-Status}\n' pikoran pikoran-data 2>/dev/null | grep -qvx 'not-installed'; then
    skip "a pikoran package is installed already; not replacing it"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/install-test.XXXXXX")
chmod 755 "$WORK"
PLAYER="pk$$"
XVFB_PID="" GAME_PID="" MOUNTED="" USER_ADDED="" INSTALLED=""
cleanup() {
    if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; fi
    if [ -n "$INSTALLED" ]; then apt-get remove -y -qq -o DPkg::Lock::Timeout=600 pikoran pikoran-data >/dev/null 2>&1; fi
    if [ -n "$USER_ADDED" ]; then
        # whatever the player still runs (a game that a failed check left open)
        for pid in $(ps -o pid= -u "$PLAYER" 2>/dev/null); do kill "$pid" 2>/dev/null; done
        poll 10 sh -c "[ -z \"\$(ps -o pid= -u '$PLAYER')\" ]"
        userdel "$PLAYER" || echo "WARNING: could not remove the test user $PLAYER"
    fi
    if [ -n "$MOUNTED" ]; then umount "$MOUNTED"; fi
    # The roots' mounts were private to their namespaces: nothing is mounted under
    # $WORK any more. Checked all the same before anything is removed.
    if findmnt -rn -o TARGET | grep -q "^$WORK/"; then
        echo "WARNING: mounts left under $WORK; not removing it"
    else
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }
# poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}
install_deb() { apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "$@" >"$WORK/apt.log" 2>&1; }
version=$(sed -n 's/^project(pikoran VERSION \([0-9.]*\) .*/\1/p' "$SOURCE/CMakeLists.txt")
debversion=$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Version)

# in_root ROOT COMMAND...: runs COMMAND in the unpacked root ROOT, with /proc, and
# fresh /tmp, /run and /dev/shm, in a mount and process namespace of its own: the
# mounts and every process left behind end with it.
in_root() {
    local root=$1
    shift
    unshare --mount --pid --fork --kill-child sh -c '
        root=$1; shift
        mount -t proc proc "$root/proc" && mount -t tmpfs tmpfs "$root/tmp" &&
        mount -t tmpfs tmpfs "$root/run" && mkdir -p "$root/dev/shm" && mount -t tmpfs tmpfs "$root/dev/shm" &&
        exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root LANG=C.UTF-8 "$@"
    ' sh "$root" "$@"
}
# unpack NAME: a fresh copy of the base root, its path on standard output.
unpack() {
    mkdir "$WORK/$1"
    tar -C "$WORK/$1" -xf "$WORK/base.tar" || die "unpacking the base root"
    cp /etc/resolv.conf "$WORK/$1/etc/resolv.conf"
    echo "$WORK/$1"
}

# ---- the source package, built twice in a clean root --------------------------------
echo "making the source package (scripts/deb.sh --source)"
dsc=$(bash "$SOURCE/scripts/deb.sh" --source "$WORK/src" 2>"$WORK/deb.log" | tail -n 1) || { cat "$WORK/deb.log"; die "no source package"; }
[ -f "$dsc" ] || die "no source package: $dsc"
orig=$(dirname "$dsc")/pikoran_$version.orig.tar.xz
sources=("$dsc" "$orig" "${dsc%.dsc}.debian.tar.xz")
for f in "${sources[@]}"; do [ -f "$f" ] || die "no $f"; done
grep -qx 'Format: 3.0 (quilt)' "$dsc" || fail "the source package is not 3.0 (quilt): $(grep '^Format' "$dsc")"
(umask 0077 && bash "$SOURCE/scripts/deb.sh" --source "$WORK/src-again" >/dev/null 2>"$WORK/deb-again.log") ||
    { cat "$WORK/deb-again.log"; die "the second source package"; }
for f in "${sources[@]}"; do
    cmp -s "$f" "$WORK/src-again/$(basename "$f")" || fail "$(basename "$f") differs between two makes"
done
tar -tvJf "$orig" | awk '$2 != "0/0" || ($1 != "-rw-r--r--" && $1 != "-rwxr-xr-x")' | head -n 5 | grep . &&
    fail "the upstream tarball holds files not owned by 0 or not 644/755 (above)"
echo "a clean Debian 12 root with build-essential (mmdebstrap)"
mmdebstrap --variant=buildd --mode=root --include=ca-certificates bookworm "$WORK/base.tar" \
    >"$WORK/mmdebstrap.log" 2>&1 || { tail -n 30 "$WORK/mmdebstrap.log"; die "mmdebstrap"; }
builder=$(unpack builder)

# build_in_root FOLDER UMASK TZ KIND...: unpacks the source package in FOLDER of the
# root and builds it there, with that umask and time zone, once for each KIND of
# build (-b, -B, -A).
build_in_root() {
    local folder=$1
    mkdir -p "$builder$folder"
    shift
    cp "${sources[@]}" "$builder$folder/"
    in_root "$builder" sh -c '
        umask "$3" && export TZ="$4" && folder=$1 dsc=$2 && shift 4 &&
        cd "$folder" && dpkg-source -x "$dsc" source >/dev/null && cd source &&
        for kind in "$@"; do
            DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc "$kind" || exit 1
        done' \
        sh "$folder" "$(basename "$dsc")" "$@" >"$WORK/build$(echo "$folder" | tr / _).log" 2>&1
}
mkdir -p "$builder/srv/first"
cp "${sources[@]}" "$builder/srv/first/"
in_root "$builder" sh -c 'apt-get update -qq &&
    apt-get build-dep -y -qq --no-install-recommends "/srv/first/$1"' sh "$(basename "$dsc")" \
    >"$WORK/build-dep.log" 2>&1 || { tail -n 30 "$WORK/build-dep.log"; die "apt-get build-dep in the clean root"; }
echo "building in /srv/first"
build_in_root /srv/first 0022 UTC -b || { tail -n 40 "$WORK/build_srv_first.log"; die "the package did not build in a clean root"; }
first=$(ls "$builder"/srv/first/*.deb)
deb=$(ls "$builder"/srv/first/pikoran_*.deb)
data_deb=$(ls "$builder"/srv/first/pikoran-data_*_all.deb)
[ -f "$deb" ] && [ -f "$data_deb" ] && [ -f "$(ls "$builder"/srv/first/pikoran-dbgsym_*.deb)" ] ||
    die "no pikoran, pikoran-data and pikoran-dbgsym packages: $first"
dpkg-deb -f "$deb" Depends | grep -qF "pikoran-data (= $debversion)" || fail "pikoran does not depend on pikoran-data (= $debversion)"
[ "$(dpkg-deb -f "$data_deb" Architecture) $(dpkg-deb -f "$data_deb" Multi-Arch)" = "all foreign" ] ||
    fail "pikoran-data is not Architecture: all, Multi-Arch: foreign"
dpkg-deb -c "$deb" | grep -q '/usr/share/games/pikoran/.' && fail "pikoran holds problem sets or sounds: they belong in pikoran-data"
dpkg-deb -c "$data_deb" | grep -qE '/usr/(games|bin)/.' && fail "pikoran-data holds programs"
warnings=$(grep -E 'warning:' "$WORK/build_srv_first.log" | grep -v '^dpkg' | sort -u)
[ -z "$warnings" ] || fail "the build prints warnings:
$warnings"
echo "building again in /var/tmp/another-folder-name, minutes later, another umask and time zone: -B, then -A"
build_in_root /var/tmp/another-folder-name 0002 Asia/Tokyo -B -A || { tail -n 40 "$WORK/build_var_tmp_another-folder-name.log"; die "the second build failed"; }
for f in $first; do
    again=$builder/var/tmp/another-folder-name/$(basename "$f")
    if ! cmp -s "$f" "$again"; then
        fail "$(basename "$f") differs between the two builds"
        if command -v diffoscope >/dev/null; then diffoscope --text - "$f" "$again" | head -n 60; fi
    else
        echo "    $(sha256sum <"$f" | cut -c1-16)  $(basename "$f") (both builds)"
    fi
done

echo "lintian -i -I -E --pedantic on the source and binary packages:"
lintian -i -I -E --pedantic --fail-on error,warning "$dsc" $first >"$WORK/lintian.log" 2>&1
lintian_status=$?
sed 's/^/    /' "$WORK/lintian.log"
[ "$lintian_status" = 0 ] || fail "lintian reports an error or a warning (status $lintian_status)"
grep -q '^[EW]: ' "$WORK/lintian.log" && fail "lintian: errors or warnings above"

# ---- a clean root: installed with its Recommends, played on Wayland ---------------------
player_root=$(unpack player)
echo "installing in a clean root; sway and wtype beside it"
cp "$deb" "$data_deb" "$player_root/root/"
in_root "$player_root" sh -c 'apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/root/$1" "/root/$2" &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends sway wtype' sh "$(basename "$deb")" "$(basename "$data_deb")" \
    >"$WORK/root-install.log" 2>&1 || { tail -n 30 "$WORK/root-install.log"; die "installing in a clean root"; }
in_root "$player_root" dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed' ||
    fail "qt6-wayland did not come with the package's Recommends"
install -m 755 "$SOURCE/tests/packaging/wayland_game.sh" "$player_root/srv/"   # the player reads it too
in_root "$player_root" bash /srv/wayland_game.sh >"$WORK/wayland.log" 2>&1
wayland_status=$?
sed 's/^/    /' "$WORK/wayland.log"
[ "$wayland_status" = 0 ] || fail "the game on Wayland (status $wayland_status)"

# ---- autopkgtest on this machine: it installs the packages it tests -------------------
echo "autopkgtest on the null testbed:"
INSTALLED=1
autopkgtest --output-dir "$WORK/autopkgtest" "$deb" "$data_deb" "$dsc" -- null >"$WORK/autopkgtest.log" 2>&1
autopkgtest_status=$?
grep -E '^(play-by-keys|check-sets) ' "$WORK/autopkgtest.log" | sed 's/^/    /'
[ "$autopkgtest_status" = 0 ] || { tail -n 40 "$WORK/autopkgtest.log"; fail "autopkgtest (status $autopkgtest_status)"; }

# ---- install ------------------------------------------------------------------------
install_deb "$deb" "$data_deb" || { cat "$WORK/apt.log"; die "apt-get install"; }
for f in /usr/games/pikoran /usr/bin/pikoran-check /usr/bin/pikoran-make; do
    [ -x "$f" ] || fail "$f not installed"
done
for f in /usr/share/man/man6/pikoran.6.gz /usr/share/man/man1/pikoran-check.1.gz \
         /usr/share/man/man1/pikoran-make.1.gz \
         /usr/share/games/pikoran/english-all.txt /usr/share/games/pikoran/kana-all.txt \
         /usr/share/games/pikoran/kanji-all.txt /usr/share/games/pikoran/english-all.hints \
         /usr/share/games/pikoran/english.excluded \
         /usr/share/doc/pikoran/changelog.Debian.gz /usr/share/doc/pikoran/copyright \
         /usr/share/doc/pikoran-data/changelog.Debian.gz /usr/share/doc/pikoran-data/copyright \
         /usr/share/icons/hicolor/scalable/apps/pikoran.svg /usr/share/applications/pikoran.desktop \
         /usr/share/games/pikoran/quiz1.wav /usr/share/games/pikoran/kana.txt; do
    [ -f "$f" ] || fail "$f not installed"
done
for size in 16 24 32 48 64 128; do
    f=/usr/share/icons/hicolor/${size}x${size}/apps/pikoran.png
    [ "$(identify -format '%wx%h' "$f" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done
[ -z "$(find /usr/lib -path '*pikoran*' -type f)" ] || fail "files left in /usr/lib: $(find /usr/lib -path '*pikoran*')"
readelf -d /usr/games/pikoran | grep -q 'BIND_NOW' || fail "the program is not linked with -z now"
readelf -d /usr/games/pikoran | grep -q "PIE" || fail "the program is not position independent"
for page in man6/pikoran.6.gz man1/pikoran-check.1.gz; do
    zcat "/usr/share/man/$page" | head -n 1 | grep -qF "\"pikoran $version\"" || fail "$page does not name version $version"
done
pikoran-check --version | grep -qx "pikoran-check $version" || fail "pikoran-check --version"
# Each page's SEE ALSO names the other two and the README, which must be where it says.
for page in man6/pikoran.6.gz man1/pikoran-check.1.gz man1/pikoran-make.1.gz; do
    see_also=$(zcat "/usr/share/man/$page" | sed -n '/^\.SH SEE ALSO/,$p')
    for other in 'pikoran (6)' 'pikoran\-check (1)' 'pikoran\-make (1)'; do
        case $page in */"$(echo "$other" | sed 's/\\//; s/ (\(.\))/.\1/')".gz) continue ;; esac
        grep -qF ".BR $other" <<<"$see_also" || fail "$page: SEE ALSO does not name $other"
    done
    readme=$(sed -n 's/^\.IR \(\/usr\/share\/doc\/[^ ]*README[^ ]*\) .*/\1/p' <<<"$see_also" | sed 's/\\-/-/g')
    [ -n "$readme" ] && [ -f "$readme" ] || fail "$page: SEE ALSO names no installed README: ${readme:-none}"
done

echo "the installed game at 150 % under openbox:"
bash "$SOURCE/tests/packaging/window_fit.sh" /usr/games/pikoran 1.5 >"$WORK/fit.log" 2>&1
fit_status=$?
sed 's/^/    /' "$WORK/fit.log"
[ "$fit_status" = 0 ] || fail "the installed game does not fit its window at 150 %"

# ---- a new player, their data home on a noexec mount ------------------------------------
useradd --home-dir "$WORK/home" --create-home --shell /bin/sh "$PLAYER" || die "useradd"
USER_ADDED=1
mkdir "$WORK/mnt"
mount -t tmpfs -o noexec,nosuid,nodev,size=16m,mode=0755 tmpfs "$WORK/mnt" || die "mounting a noexec tmpfs"
MOUNTED=$WORK/mnt
install -d -m 700 -o "$PLAYER" -g "$PLAYER" "$WORK/mnt/data" "$WORK/run"
data=$WORK/mnt/data
game=$data/pikoran

as_player() {
    runuser -u "$PLAYER" -- env -i HOME="$WORK/home" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$WORK/run" \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 DISPLAY="${DISPLAY:-}" QT_QPA_PLATFORM=xcb "$@"
}
[ "$(as_player sh -c 'command -v pikoran')" = /usr/games/pikoran ] || fail "pikoran is not on the player's PATH"
[ "$(as_player sh -c 'command -v pikoran-check')" = /usr/bin/pikoran-check ] || fail "pikoran-check is not on PATH"
as_player pikoran --version | grep -qx "pikoran $version" || fail "pikoran --version"
as_player pikoran-check /usr/share/games/pikoran/kana.txt >/dev/null || fail "pikoran-check on a shipped file"
[ "$(printf 'cat\nact\n' | as_player pikoran-make 2>/dev/null)" = 'act,cat?' ] || fail "pikoran-make on the player's PATH"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
poll 20 test -s "$WORK/display" || die "Xvfb did not start"
export DISPLAY=":$(head -n1 "$WORK/display")"

# play: starts the game as the player; its window is $WID.
play() {
    rm -f "$WORK/run/pid"
    as_player sh -c 'echo $$ >"$1" && exec pikoran' sh "$WORK/run/pid" >"$WORK/game.log" 2>&1 &
    poll 10 test -s "$WORK/run/pid" || die "the game did not start"
    GAME_PID=$(cat "$WORK/run/pid")
    WID=$(timeout 30 xdotool search --sync --onlyvisible --pid "$GAME_PID" --name 'ピコランポロリン' 2>/dev/null | head -n1)
    [ -n "$WID" ] || { cat "$WORK/game.log"; die "the window did not show"; }
}
quit() {
    kill "$GAME_PID" 2>/dev/null
    poll 10 sh -c "! kill -0 $GAME_PID 2>/dev/null"
    GAME_PID=""
}
click() { xdotool mousemove --window "$WID" "$1" "$2" click 1; sleep 0.45; }

play
[ -d "$game" ] && [ ! -L "$game" ] || die "no folder $game"
[ "$(stat -c '%U %a' "$game")" = "$PLAYER 700" ] || fail "the folder is not the player's alone: $(stat -c '%U %a' "$game")"
[ "$(cat "$game/hi.dat")" = 0 ] || fail "the new record is not 0"
for f in /usr/share/games/pikoran/*; do
    [ "$(readlink "$game/$(basename "$f")")" = "$f" ] || fail "$(basename "$f") is not a link to the shipped file"
done
found=$(find "$data" -type f \( -perm /111 -o -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; \) -print)
[ -z "$found" ] || fail "executables in the player's folder: $found"

# A problem file of the player's own, where both orders of each word are right, so
# every question is won whatever the shuffle. Named to be the file list's first row.
printf 'ぴこ,こぴ\r\n' | iconv -f UTF-8 -t CP932 >"$WORK/aaa.txt"
install -m 644 -o "$PLAYER" -g "$PLAYER" "$WORK/aaa.txt" "$game/aaa.txt"
quit
play
click 150 31                          # aaa.txt in the file list
for _ in $(seq 10); do
    click 464 320                     # はじめる
    sleep 1.2                         # the letters drop into their row
    click 384 320                     # できたよ!!
done
poll 10 sh -c "[ \"\$(head -c 1 '$game/hi.dat')\" != 0 ]" || fail "no new best after ten right answers: $(od -c "$game/hi.dat" | head -2)"
best=$(cat "$game/hi.dat")
quit

# ---- upgrade: a new release changes two problem files and adds one ------------------------
# The player edits english.txt (a copy in place of the link); kana.txt stays the link.
rm "$game/english.txt"
printf 'mine,enim\r\n' >"$game/english.txt"
chown "$PLAYER:" "$game/english.txt"
dpkg-deb -R "$data_deb" "$WORK/v2" || die "unpacking pikoran-data"
printf 'upgrade,gradeup\r\n' >>"$WORK/v2/usr/share/games/pikoran/kana.txt"
printf 'new,set\r\n' >>"$WORK/v2/usr/share/games/pikoran/english.txt"
printf 'added,dedda\r\n' >"$WORK/v2/usr/share/games/pikoran/added.txt"
dpkg-deb -R "$deb" "$WORK/v2-game" || die "unpacking pikoran"
new=$debversion+1
sed -i "s/^Version: .*/Version: $new/" "$WORK/v2/DEBIAN/control" "$WORK/v2-game/DEBIAN/control"
sed -i "s/pikoran-data (= [^)]*)/pikoran-data (= $new)/" "$WORK/v2-game/DEBIAN/control"
(cd "$WORK/v2" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$WORK/v2" "$WORK/pikoran-data_${new}_all.deb" >/dev/null &&
    dpkg-deb --root-owner-group -b "$WORK/v2-game" "$WORK/pikoran_${new}_amd64.deb" >/dev/null || die "packing the new release"
install_deb "$WORK/pikoran_${new}_amd64.deb" "$WORK/pikoran-data_${new}_all.deb" || { cat "$WORK/apt.log"; die "upgrade"; }
[ "$(dpkg-query -W -f='${Version}' pikoran) $(dpkg-query -W -f='${Version}' pikoran-data)" = "$new $new" ] ||
    fail "the upgrade did not install"

play
cmp -s "$game/kana.txt" /usr/share/games/pikoran/kana.txt || fail "the player does not see the new kana.txt"
grep -q upgrade "$game/kana.txt" || fail "kana.txt is not the new one"
[ "$(cat "$game/english.txt")" = $'mine,enim\r' ] || fail "the edited english.txt was touched"
[ "$(readlink "$game/added.txt")" = /usr/share/games/pikoran/added.txt ] || fail "the new problem file is not linked"
[ "$(cat "$game/hi.dat")" = "$best" ] || fail "the record changed across the upgrade"
quit

# ---- a data home others can write to: refused in a box, status 1, nothing made ----------------
install -d -m 775 -o "$PLAYER" -g "$PLAYER" "$WORK/mnt/shared"
rm -f "$WORK/run/pid"
as_player env XDG_DATA_HOME="$WORK/mnt/shared" sh -c 'echo $$ >"$1" && exec pikoran' sh "$WORK/run/pid" \
    >"$WORK/refused.log" 2>&1 &
refused_job=$!
poll 10 test -s "$WORK/run/pid" || die "the refused game did not start"
GAME_PID=$(cat "$WORK/run/pid")
box=$(timeout 20 xdotool search --sync --onlyvisible --pid "$GAME_PID" --name '^ $' 2>/dev/null | head -n1)
if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" key Return
else
    fail "no box for a data home others can write to"
    kill "$GAME_PID"
fi
wait "$refused_job"
status=$?
GAME_PID=""
[ "$status" = 1 ] || fail "a refused folder gives exit status $status, not 1"
grep -q "$WORK/mnt/shared" "$WORK/refused.log" || fail "the refusal does not name the folder: $(cat "$WORK/refused.log")"
[ -z "$(ls -A "$WORK/mnt/shared")" ] || fail "files made in a folder others can write to"

# ---- remove ---------------------------------------------------------------------------------
apt-get remove -y -qq -o DPkg::Lock::Timeout=600 pikoran pikoran-data >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; fail "apt-get remove"; }
INSTALLED=""
[ ! -e /usr/games/pikoran ] && [ ! -e /usr/share/games/pikoran ] || fail "files left after removal"
[ "$(cat "$game/hi.dat")" = "$best" ] || fail "the removal touched the player's record"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all install checks passed"
