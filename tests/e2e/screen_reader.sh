#!/usr/bin/env bash
# A screen reader's view of a real game: the program on a private X server, a
# private session bus with its own accessibility bus, and a real AT-SPI client
# (pyatspi) that plays through the accessibility tree and listens for its events.
#
#   screen_reader.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Exits 77 (skipped) when Xvfb, the accessibility bus or pyatspi is missing.
set -euo pipefail

readonly SKIPPED=77
if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
readonly HERE=$(cd "$(dirname "$0")" && pwd)
readonly LAUNCHER=/usr/libexec/at-spi-bus-launcher
# Debian's own Python, where python3-pyatspi lives (not a python3 found first on PATH).
readonly PYTHON=/usr/bin/python3
for tool in Xvfb dbus-run-session dbus-send iconv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit $SKIPPED; }
done
[ -x "$LAUNCHER" ] || { echo "SKIP: at-spi2-core is not installed (scripts/setup.sh installs it)"; exit $SKIPPED; }
"$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit $SKIPPED; }

# Inside the private session bus, from here on.
if [ -z "${PIKORAN_IN_SESSION:-}" ]; then
    export PIKORAN_IN_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0

WORK=$(mktemp -d "${TMPDIR:-/tmp}/a11y.XXXXXX")
GAME=$WORK/pikoran
PIDS=()
# Ends what this test started, newest first, each by its id (and the helpers the
# accessibility bus launcher started in turn).
cleanup() {
    local i pid child
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
        pid=${PIDS[i]}
        for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
            for grandchild in $(ps -o pid= --ppid "$child" 2>/dev/null); do kill "$grandchild" 2>/dev/null || true; done
            kill "$child" 2>/dev/null || true
        done
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK" 2>/dev/null; } || true
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS" "$GAME" "$WORK/run"
chmod 700 "$WORK/run"
export XDG_RUNTIME_DIR=$WORK/run

fail() {
    echo "FAIL: $*"
    for log in "$WORK"/app.log "$WORK"/launcher.log; do [ -f "$log" ] && { echo "--- $(basename "$log"):"; cat "$log"; }; done
    exit 1
}
poll() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(( $(date +%s) + seconds ))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "waited ${seconds} s for $what"
        sleep 0.2
    done
}

# ---- the player's folder: a three-letter word with one answer, and one letter ----
cp "$BINARY" "$GAME/pikoran"
printf '0\r\n' >"$GAME/hi.dat"
printf 'XYZ\r\n' >"$GAME/a_word.txt"
printf 'Q\r\n' >"$GAME/b_letter.txt"
printf 'KEYBOARD\r\n' >"$GAME/c_long.txt"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
PIDS+=($!)
poll 20 "Xvfb to start" test -s "$WORK/display"
export DISPLAY=":$(head -n1 "$WORK/display")"

# The accessibility bus and its registry, as a desktop session starts them.
"$LAUNCHER" --launch-immediately --a11y=1 >"$WORK/launcher.log" 2>&1 &
PIDS+=($!)
bus_ready() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
poll 20 "the accessibility bus" bus_ready

(cd "$GAME" && exec ./pikoran) >"$WORK/app.log" 2>&1 &
PIDS+=($!)

"$PYTHON" "$HERE/screen_reader_client.py" "$GAME" "$ARTIFACTS" || fail "the screen reader's checks failed"
echo "PASS"
