#!/usr/bin/env bash
# Plays one whole game of the real program on a private X server with the keyboard
# alone (xdotool key events, the pointer never moves): choose a file, set the pace,
# deal, arrange by typing, judge wrong and right, give up, reach the final score.
#
#   play_by_keyboard.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
command -v iconv >/dev/null || { echo "FAIL: iconv is missing (scripts/setup.sh installs it)"; exit 1; }
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_for_checks import convert compare
begin e2e
start_x

# ---- the player's folder --------------------------------------------------------
make_game "$GAME"
printf '0\r\nkeep\r\n' >"$GAME/hi.dat"
# One answer each, so only the right arrangement is right. The list sorts them
# a_word.txt, b_kana.txt.
printf 'abc\r\n' >"$GAME/a_word.txt"
printf 'ぴこ\r\n' | iconv -f UTF-8 -t CP932 >"$GAME/b_kana.txt"

start_game
# Where the pointer rests: keys alone must never move it.
pointer_at() { xdotool getmouselocation --shell | grep -E '^[XY]='; }
POINTER=$(pointer_at)
say "window $WID"

readonly BLUE=0000FF AQUA=00FFFF RED=FF0000 YELLOW=FFFF00
panel_in_row_is() { [ "$(px $((40 + 48 * $1)) 216)" = "$2" ] && [ "$(px $((40 + 48 * $1)) 249)" = "$2" ]; }
letters_in_row() {
    snap
    local i
    for ((i = 0; i < $2; i++)); do panel_in_row_is "$i" "$1" || return 1; done
    [ "$2" -ge 10 ] || ! panel_in_row_is "$2" "$1"
}
# The letter drawn in slot I, cut out of the last snapshot.
cut_letter() { cut 31 39 $((37 + 48 * $1)) 213 "$2"; }
# Keys, one event each, to whatever has the focus; a short pause lets the game draw.
key() { xdotool key --delay 80 "$@"; sleep 0.3; }
typed() { xdotool type --delay 120 "$1"; sleep 0.3; }
record_is() { cmp -s "$GAME/hi.dat" <(printf '%s' "$1"); }
record_changed() { ! record_is $'0\r\nkeep\r\n'; }

poll 20 "the title board" letters_in_row "$BLUE" 10
# The focus ring is on "はじめる" from the start: its edge is not the one
# "できたよ!!" has, before any key was pressed.
[ "$(px 432 320)" != "$(px 352 320)" ] || fail "no focus ring on はじめる at the start"
# The typing mark, red under the board's letter SLOT, shows only once the player typed.
readonly RED_MARK=FF0000
mark_at() { [ "$(px $((40 + 48 * $1)) 262)" = "$RED_MARK" ]; }
no_mark() { local i; for ((i = 0; i < 10; i++)); do ! mark_at "$i" || return 1; done; }
no_mark || fail "a typing mark shows before any typing"

# ---- choose the file, set the pace, deal ------------------------------------------
key F3 End Home          # the file list; moving to a_word.txt loads it
key Escape
key F4 3                 # the speed list: "3" picks and completes "300"
key Escape
key Return               # "はじめる" has the focus again
poll 20 "question 1 to land (three blue letters)" letters_in_row "$BLUE" 3
snap
keep dealt
[ "$(px 452 109)" != FFFFFF ] || fail "the mascot's mouth is open before any answer"

# ---- question 1: a wrong arrangement, then the right one ---------------------------
snap
no_mark || fail "a typing mark shows before the first typed letter"
typed c
snap
mark_at 1 || fail "no typing mark under the second place after one typed letter"
typed ba
key Tab Tab Return        # "まいった", then "できたよ!!"
# Judged wrong: the mascot opens its mouth (ちがうよー), the board is not turned aqua.
mouth_open() { snap && [ "$(px 452 109)" = FFFFFF ]; }
poll 10 "the mascot's open mouth after a wrong answer" mouth_open
! letters_in_row "$AQUA" 3 || fail "cba was judged right"
typed $'\b'
snap
mark_at 2 && ! mark_at 1 || fail "Backspace did not move the typing mark back to the third place"
typed $'\b\b'
snap
mark_at 0 || fail "two more Backspaces did not move the typing mark to the first place"
typed abc
snap
keep typed
key Return                # "できたよ!!" still has the focus
poll 10 "question 1 to be judged right (aqua)" letters_in_row "$AQUA" 3
say "question 1: typed wrong, judged, typed right"

# ---- question 2: a move by number keys, then give up -------------------------------
key Escape Return
poll 20 "question 2 to land" letters_in_row "$BLUE" 3
cut_letter 2 "$WORK/slot2_before.png"
key 2 3                   # panel 2's letter to the last place, highlighted there
moved() { snap && panel_in_row_is 2 "$AQUA" && panel_in_row_is 1 "$BLUE"; }
poll 10 "the move made by number keys" moved
cut_letter 1 "$WORK/slot1_after.png"
same "$WORK/slot2_before.png" "$WORK/slot1_after.png" ||
    fail "after 2, 3 slot 1 does not show the letter that slot 2 had"
key Tab Return            # "まいった"
poll 10 "the give-up (red letters)" letters_in_row "$RED" 3
snap
keep giveup
say "question 2: a move by numbers, given up"

# ---- questions 3 to 10: kana typed ---------------------------------------------------
key F3 Home End           # b_kana.txt
key Escape
for q in 3 4 5 6 7 8 9 10; do
    key Return
    poll 20 "question $q to land" letters_in_row "$BLUE" 2
    # One kana at a time, the next only once the mark shows the first taken: xdotool
    # types a kana by mapping it onto a spare key, and a second mapping made before
    # the window has read the first key press turns that press into the second kana.
    typed 'ぴ'
    poll 10 "question $q: ぴ to be typed" eval 'snap; mark_at 1'
    typed 'こ'
    key Tab Tab Return
    poll 10 "question $q to be judged right" letters_in_row "$AQUA" 2
    key Escape
done
say "questions 3 to 10 typed in kana"

# ---- the final score ------------------------------------------------------------------
poll 10 "hi.dat to be written" record_changed
snap
keep game_over
[ "$(px 190 290)" = "$YELLOW" ] || fail "the final-score box is not shown"
# Nine right answers at 300 ms (20000 each for the pace), 1000 per letter and 100
# for each step left: at 500 ms the best possible would be 144100.
best=$(head -n1 "$GAME/hi.dat" | tr -d '\r')
[[ "$best" =~ ^[1-9][0-9]*$ ]] || fail "hi.dat line 0 is not a positive number: '$best'"
if [ "$best" -lt 199900 ] || [ "$best" -gt 252100 ]; then fail "score $best is outside 199900..252100"; fi
[ "$(pointer_at)" = "$POINTER" ] || fail "the pointer moved"
say "game over: best score $best saved"

# ---- no hint pops up over the board's letters where the pointer rests ---------------------
shown_windows() { xdotool search --onlyvisible --pid "$APP_PID" '' 2>/dev/null | sort; }
before=$(shown_windows)
xdotool mousemove --window "$WID" 200 190
sleep 2                   # well past the hint delay
[ "$(shown_windows)" = "$before" ] || fail "a window popped up over the board"
# While over the correct-count box its hint does show, the way this looks for it.
xdotool mousemove --window "$WID" $((16 + 296 + 60)) $((16 + 48 + 20))
sleep 2
[ "$(shown_windows)" != "$before" ] || fail "the correct-count box's hint did not show"
xdotool mousemove --window "$WID" 200 190
say "no hint over the board"

# ---- the best record's reset key, as a click on its yellow box --------------------------
key ctrl+shift+Delete
record_reset() { [ "$(head -n1 "$GAME/hi.dat" | tr -d '\r')" = 0 ]; }
poll 10 "Ctrl+Shift+Delete to reset the best record" record_reset
say "Ctrl+Shift+Delete set the best record to 0"
stop_game
say "PASS"
