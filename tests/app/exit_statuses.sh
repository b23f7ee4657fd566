#!/usr/bin/env bash
# The real program's answers to its command line and to a failed start, and the
# program's folder taken from the bytes of its path.
#
#   exit_statuses.sh PIKORAN_BINARY VERSION
#
# --help and --version need no display; a start with none (no X server, or no
# Wayland compositor where one is named), or with one that never answers, ends with
# a message and status 1. The rest
# runs on a private Xvfb: a start with no hi.dat shows its box (closed here with
# Enter) and ends with status 1; a program in a folder whose name holds a 0xFF byte
# reads and writes the hi.dat beside it, never the one of the folder it was started
# from. Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail
readonly BINARY=$1 VERSION=$2
# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
begin exit-statuses
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME ARGS...: runs the program with no display; keeps status, output, errors.
run() {
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$BINARY" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"
    echo $? >"$WORK/$name.status"
}
status_is() { [ "$(cat "$WORK/$1.status")" = "$2" ] || fail "$1: exit status $(cat "$WORK/$1.status"), not $2"; }
has() { grep -qF -- "$3" "$WORK/$1.$2" || fail "$1: '$3' not in standard ${2/out/output}: $(head -c 300 "$WORK/$1.$2")"; }
empty() { [ ! -s "$WORK/$1.$2" ] || fail "$1: standard ${2/out/output} not empty: $(head -c 300 "$WORK/$1.$2")"; }

# ---- the command line --------------------------------------------------------------
for option in --help -h; do
    run "help$option" "$option"
    status_is "help$option" 0
    has "help$option" out "Usage: pikoran [options]"
    has "help$option" out "--version"
    empty "help$option" err
done
for option in --version -v; do
    run "version$option" "$option"
    status_is "version$option" 0
    has "version$option" out "pikoran $VERSION"
    empty "version$option" err
done
# An unknown option needs no display either.
for option in --fullscreen -x; do
    run unknown "$option"
    status_is unknown 2
    empty unknown out
    has unknown err "Usage: pikoran [options]"
    has unknown err "${option##*-}"
done
# Qt's own options are left to Qt, and the rest of the line is read after it.
run qt -platform offscreen --version
status_is qt 0
has qt out "pikoran $VERSION"
run qt_unknown -platform offscreen --fullscreen
status_is qt_unknown 2
has qt_unknown err "fullscreen"

# No window system to reach: a message and status 1, never Qt's abort (134).
run no_display
status_is no_display 1
has no_display err "DISPLAY"
mkdir -m 700 "$WORK/wayland"
for platform in wayland xcb; do
    env -u DISPLAY XDG_RUNTIME_DIR="$WORK/wayland" WAYLAND_DISPLAY=no-compositor QT_QPA_PLATFORM=$platform \
        "$BINARY" >"$WORK/no_$platform.out" 2>"$WORK/no_$platform.err"
    echo $? >"$WORK/no_$platform.status"
    status_is "no_$platform" 1
    has "no_$platform" err "WAYLAND_DISPLAY"
done

# A display that takes the connection and never says a word (a stopped compositor,
# a stale X socket): after five seconds the same message and status 1, not a start
# that waits for ever. The listener holds every connection and writes nothing.
cat >"$WORK/silent.py" <<'EOF'
import os, select, socket, sys
work = sys.argv[1]
listeners = []
wayland = socket.socket(socket.AF_UNIX)
wayland.bind(os.path.join(work, "wayland", "silent-0"))
listeners.append(wayland)
for number in range(7000, 8000):  # a free local X display in the abstract namespace
    x = socket.socket(socket.AF_UNIX)
    try:
        x.bind("\0/tmp/.X11-unix/X%d" % number)
    except OSError:
        x.close()
        continue
    listeners.append(x)
    break
tcp = socket.socket(socket.AF_INET)
tcp.bind(("127.0.0.1", 0))
listeners.append(tcp)
for s in listeners:
    s.listen(16)
with open(os.path.join(work, "silent.ready.tmp"), "w") as ready:
    ready.write("%d %d\n" % (number, tcp.getsockname()[1] - 6000))
os.rename(os.path.join(work, "silent.ready.tmp"), os.path.join(work, "silent.ready"))
held = []
while True:
    for s in select.select(listeners, [], [])[0]:
        held.append(s.accept()[0])
EOF
python3 "$WORK/silent.py" "$WORK" 2>"$WORK/silent.log" &
SILENT_PID=$!
track "$SILENT_PID"
for _ in $(seq 50); do [ -s "$WORK/silent.ready" ] && break; sleep 0.1; done
if [ ! -s "$WORK/silent.ready" ]; then
    fail "the silent display did not start: $(cat "$WORK/silent.log")"
else
    read -r x_number tcp_number <"$WORK/silent.ready"
    # silent NAME ENV...: the game started with ENV gives up on the display and ends.
    silent() {
        local name=$1
        shift
        timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$WORK/wayland" "$@" "$BINARY" \
            >"$WORK/$name.out" 2>"$WORK/$name.err"
        echo $? >"$WORK/$name.status"
        status_is "$name" 1
        has "$name" err "ウィンドウを開けません (画面につながりません。DISPLAY か WAYLAND_DISPLAY を確かめてください)"
    }
    silent silent_wayland QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=silent-0
    silent silent_wayland_path QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$WORK/wayland/silent-0"
    silent silent_x QT_QPA_PLATFORM=xcb DISPLAY=":$x_number"
    silent silent_x_tcp DISPLAY="127.0.0.1:$tcp_number.0"
fi
kill "$SILENT_PID" 2>/dev/null
wait "$SILENT_PID" 2>/dev/null
SILENT_PID=""

# ---- on a private X server -----------------------------------------------------------
need Xvfb xdotool
export QT_QPA_PLATFORM=xcb
start_x

# start FOLDER CWD TITLE: starts FOLDER/pikoran from CWD; $WID is its window whose
# title matches TITLE (the game's, or the boxes' single blank).
start() {
    (cd "$2" && exec "$1/pikoran") >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
    WID=$(window_of "$APP_PID" "$3" 20)
}
# ends the program with status $1 (the window has gone) or fails.
ended_with() {
    local status
    for _ in $(seq 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.2; done
    if kill -0 "$APP_PID" 2>/dev/null; then
        fail "$2: still running"
        kill "$APP_PID"
    fi
    wait "$APP_PID"
    status=$?
    APP_PID=""
    [ "$status" = "$1" ] || fail "$2: exit status $status, not $1"
}

# A start without hi.dat: the box, then status 1 and the reason on standard error.
mkdir "$WORK/norecord"
cp "$BINARY" "$WORK/norecord/pikoran"
start "$WORK/norecord" "$WORK" '^ $'
if [ -z "$WID" ]; then
    fail "no box for a missing hi.dat"
else
    xdotool windowfocus --sync "$WID" key Return
fi
ended_with 1 "start-up failure"
grep -qF "ファイル $WORK/norecord/hi.dat は開けません" "$WORK/app.err" ||
    fail "start-up failure: reason not on standard error: $(cat "$WORK/app.err")"

# The program in a folder named with a 0xFF byte, started from a folder whose own
# hi.dat is no number: it starts (so it read the right one), and a reset of the
# record writes beside the program.
game=$WORK/game$'\xff'
mkdir "$game" "$WORK/elsewhere"
cp "$BINARY" "$game/pikoran"
printf '4321\r\n' >"$game/hi.dat"
printf 'not a number\r\n' >"$WORK/elsewhere/hi.dat"
start "$game" "$WORK/elsewhere" 'ピコランポロリン'
if [ -z "$WID" ]; then
    fail "0xFF folder: the window did not show: $(cat "$WORK/app.err")"
else
    # the bare yellow of the best-record box: the record goes back to 0 and is saved
    xdotool mousemove --window "$WID" 366 52 click 1
    for _ in $(seq 25); do [ "$(head -c 1 "$game/hi.dat")" = 0 ] && break; sleep 0.2; done
    [ "$(head -c 1 "$game/hi.dat")" = 0 ] || fail "0xFF folder: the reset did not reach its hi.dat: $(od -c "$game/hi.dat" | head -2)"
    [ "$(cat "$WORK/elsewhere/hi.dat")" = $'not a number\r' ] || fail "0xFF folder: the hi.dat of the start folder changed"
    [ ! -e "$WORK/elsewhere/hi.dat.tmp" ] && [ "$(ls -A "$WORK/elsewhere")" = hi.dat ] ||
        fail "0xFF folder: files appeared in the start folder: $(ls -A "$WORK/elsewhere")"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all exit-status checks passed"
