#!/usr/bin/env bash
# A screen reader's view of a real game: the program on a private X server, a
# private session bus with its own accessibility bus, and a real AT-SPI client
# (pyatspi) that plays through the accessibility tree and listens for its events.
#
#   screen_reader.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Exits 77 (skipped) when Xvfb, the accessibility bus or pyatspi is missing.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
readonly HERE=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python, where python3-pyatspi lives (not a python3 found first on PATH).
readonly PYTHON=/usr/bin/python3
# shellcheck source=lib.sh
source "$HERE/lib.sh"
need Xvfb dbus-run-session dbus-send iconv
[ -x "$A11Y_LAUNCHER" ] || { echo "SKIP: at-spi2-core is not installed (scripts/setup.sh installs it)"; exit $SKIPPED; }
"$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit $SKIPPED; }

# Inside a private session bus, from here on.
in_private_session "$@"
begin a11y
mkdir -p "$GAME"

fail() {
    echo "FAIL: $*"
    for log in "$WORK"/app.log "$WORK"/launcher.log; do [ -f "$log" ] && { echo "--- $(basename "$log"):"; cat "$log"; }; done
    exit 1
}

# ---- the player's folder: a three-letter word with one answer, and one letter ----
cp "$BINARY" "$GAME/pikoran"
printf '0\r\n' >"$GAME/hi.dat"
printf 'XYZ\r\n' >"$GAME/a_word.txt"
printf 'Q\r\n' >"$GAME/b_letter.txt"
printf 'KEYBOARD\r\n' >"$GAME/c_long.txt"

start_x
start_accessibility_bus

(cd "$GAME" && exec ./pikoran) >"$WORK/app.log" 2>&1 &
track $!

"$PYTHON" "$HERE/screen_reader_client.py" "$GAME" "$ARTIFACTS" || fail "the screen reader's checks failed"
echo "PASS"
