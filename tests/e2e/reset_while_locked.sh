#!/usr/bin/env bash
# A record reset pressed while another copy of the game holds the record's lock, and
# the game ending with a new best while the reset waits: the reset was asked for
# first, so hi.dat must end with the game's final score, not with 0.
#
# Nine right answers at pace 100, the tenth question dealt; then another process
# holds .pikoran-lock for 10 s (flock), Ctrl+Shift+Delete resets the best record, and
# the tenth question times out (60 steps of 100 ms) while the lock is still held.
# Meanwhile the window must go on answering. The final-score and best-record boxes
# are read through the accessibility tree, as a screen reader reads them. Then the
# window is closed (SIGTERM) while another reset waits for the lock: the program
# ends only once that reset is saved.
#
#   reset_while_locked.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Exits 77 (skipped) when Xvfb, xdotool or the accessibility bus is missing.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
readonly HERE=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python, where python3-pyatspi lives.
readonly PYTHON=/usr/bin/python3
# shellcheck source=lib.sh
source "$HERE/lib.sh"
need Xvfb xdotool dbus-run-session dbus-send
[ -x "$A11Y_LAUNCHER" ] || { echo "SKIP: at-spi2-core is not installed (scripts/setup.sh installs it)"; exit $SKIPPED; }
"$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit $SKIPPED; }
need_for_checks import convert flock

in_private_session "$@"
begin reset_lock
start_x
start_accessibility_bus

# ---- the player's folder ------------------------------------------------------------
make_game "$GAME"
printf '1000\r\nkeep\r\n' >"$GAME/hi.dat"
printf 'abc\r\n' >"$GAME/a_word.txt"
# The lock as the game makes it (mode 0600), so the other copy's flock holds the very
# file the game locks.
readonly LOCK=$GAME/.pikoran-lock
(umask 077 && : >"$LOCK")

start_game
say "window $WID"

readonly BLUE=0000FF AQUA=00FFFF RED=FF0000
panel_in_row_is() { [ "$(px $((40 + 48 * $1)) 216)" = "$2" ] && [ "$(px $((40 + 48 * $1)) 249)" = "$2" ]; }
letters_in_row() {
    snap
    local i
    for ((i = 0; i < $2; i++)); do panel_in_row_is "$i" "$1" || return 1; done
    [ "$2" -ge 10 ] || ! panel_in_row_is "$2" "$1"
}
key() { xdotool key --delay 80 "$@"; sleep 0.3; }
typed() { xdotool type --delay 120 "$1"; sleep 0.3; }
record_is() { cmp -s "$GAME/hi.dat" <(printf '%s' "$1"); }
record_text() { od -c "$GAME/hi.dat" | head -n4; }
# box PREFIX: the number a screen reader hears in the box whose spoken name starts
# with PREFIX (in kana, as the game names its boxes).
box() {
    "$PYTHON" - "$1" <<'EOF'
import sys
import pyatspi

def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)

# The name is said in kana, its words spaced as the voice wants them: compared
# without the spaces, the number being the last word.
prefix = sys.argv[1].replace(" ", "")
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "pikoran":
        names = [n.name for n in walk(app)
                 if (n.name or "").replace(" ", "").startswith(prefix) and len((n.name or "").split()) > 1]
        if len(names) == 1:
            print(names[0].split()[-1])
            sys.exit(0)
sys.exit(1)
EOF
}

poll 20 "the title board" letters_in_row "$BLUE" 10

# ---- nine right answers at pace 100 --------------------------------------------------
key F3 Home              # a_word.txt
key Escape
key F4
typed 100
key Escape
for q in 1 2 3 4 5 6 7 8 9; do
    key Return           # "はじめる"
    poll 20 "question $q to land" letters_in_row "$BLUE" 3
    typed abc
    key Tab Tab Return   # "できたよ!!"
    poll 5 "question $q to be judged right" letters_in_row "$AQUA" 3
    key Escape
done
say "nine right answers"

# ---- the tenth question, another copy holding the lock, the reset ---------------------
key Return
poll 20 "question 10 to land" letters_in_row "$BLUE" 3
flock "$LOCK" sleep 10 &
HOLDER=$!
track "$HOLDER"
held() { ! flock -n "$LOCK" true; }
poll 5 "the other copy to hold the lock" held
xdotool key ctrl+shift+Delete
say "reset pressed with the lock held"

# The window answers while the reset waits for the lock.
python3 "$HERE/window_ping.py" "$WID" 2 >"$WORK/ping.txt"
unanswered=$(awk '/^unanswered:/ { print $2 }' "$WORK/ping.txt")
[ "$unanswered" = 0 ] || fail "the window left $unanswered pings unanswered while the reset waited: $(cat "$WORK/ping.txt")"

poll 10 "the tenth question to time out (red letters)" letters_in_row "$RED" 3
snap
keep timed_out
alive "$HOLDER" || fail "the lock was free again before the tenth question timed out: no wait to test"
record_is $'1000\r\nkeep\r\n' || fail "hi.dat was written while another copy held the lock: $(record_text)"
final=$(box 'ただいまのきろく') || fail "no final-score box in the accessibility tree"
# Nine answers of three letters at pace 100: 50000 + 3000 + 100 for each of the
# 1 to 59 steps left; the timed-out tenth adds nothing.
if ! [[ "$final" =~ ^[0-9]+$ ]] || [ "$final" -lt 477900 ] || [ "$final" -gt 530100 ]; then
    fail "final score '$final' is not nine right answers at pace 100 (477900..530100)"
fi
say "question 10 timed out during the wait: final score $final"

# ---- the lock released: both saves done, the reset first -----------------------------
held_no_more() { ! alive "$HOLDER"; }
poll 10 "the other copy to let go" held_no_more
for ((i = 0; i < 50; i++)); do record_is "$final"$'\r\nkeep\r\n' && break; sleep 0.2; done
record_is "$final"$'\r\nkeep\r\n' || fail "hi.dat does not hold the final score $final: $(record_text)"
best=$(box 'さいこうきろく') || fail "no best-record box in the accessibility tree"
[ "$best" = "$final" ] || fail "the best-record box shows $best, not the final score $final"
say "hi.dat holds the final score $final, as does the best-record box"

# ---- the window closed while a reset waits for the lock: the reset is still saved ----
flock "$LOCK" sleep 6 &
HOLDER=$!
track "$HOLDER"
poll 5 "the other copy to hold the lock again" held
xdotool key ctrl+shift+Delete
best_is_zero() { [ "$(box 'さいこうきろく')" = 0 ]; }
poll 5 "the best-record box to show the reset at once" best_is_zero
kill -TERM "$APP_PID"
window_gone() { ! xdotool search --all --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qx "$WID"; }
poll 5 "the window to go after SIGTERM" window_gone
alive "$HOLDER" || fail "the lock was free again before the window went: no wait to test"
alive "$APP_PID" || fail "the program ended with the reset still waiting for the lock"
record_is "$final"$'\r\nkeep\r\n' || fail "hi.dat was written while another copy held the lock: $(record_text)"
app_ended() { ! alive "$APP_PID"; }
poll 15 "the program to end once the lock is free" app_ended
status=0
wait "$APP_PID" 2>/dev/null || status=$?
APP_PID="" WID=""
[ "$status" -eq 0 ] || fail "after SIGTERM the program exited with status $status"
record_is $'0\r\nkeep\r\n' || fail "the reset asked for before SIGTERM was not saved: $(record_text)"
say "PASS: closed during the wait, the reset was saved once the lock was free"
