#!/usr/bin/env bash
# Plays one whole game of the real program on a private X server, with the mouse
# alone, as a player would, and checks what the player sees and what is left in
# hi.dat.
#
#   play_a_game.sh PIKORAN_BINARY ARTIFACT_DIR
#
# The program, its cues, a record file and two problem files are copied into a
# fresh folder, so the player's own hi.dat is never touched. Screenshots of each
# stage are kept in ARTIFACT_DIR. Exits 77 (skipped) when Xvfb or xdotool is
# missing.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
command -v iconv >/dev/null || { echo "FAIL: iconv is missing (scripts/setup.sh installs it)"; exit 1; }
# A private X server, from here on.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_for_checks import convert compare
begin e2e
start_x
say "Xvfb on $DISPLAY"

# ---- the player's folder ----------------------------------------------------
make_game "$GAME"
BINDIR=$(dirname "$BINARY")
for cue in quiz1 quiz2 quiz3 quiz4; do
    [ -f "$BINDIR/$cue.wav" ] && cp "$BINDIR/$cue.wav" "$GAME/"
done
printf '0\r\nkeep\r\n' >"$GAME/hi.dat"
# "Kana.txt": two two-byte letters, both orders accepted, so every answer is right
# whatever the shuffle. "giveup.txt": three letters, to give up on. The file list
# sorts without regard to case, so giveup.txt is its first row and Kana.txt the second.
printf 'ぴこ,こぴ\r\n' | iconv -f UTF-8 -t CP932 >"$GAME/Kana.txt"
printf 'abc\r\n' >"$GAME/giveup.txt"

start_game
[ "$(xdotool getwindowname "$WID")" = "ピコランポロリンVer1.0" ] || fail "window title: $(xdotool getwindowname "$WID")"
xdotool getwindowgeometry "$WID" | grep -q 'Geometry: 536x370' ||
    fail "client area is not 536x370: $(xdotool getwindowgeometry "$WID")"
say "window $WID"

# ---- looking at the window ----------------------------------------------------
# Window coordinates of what the player clicks.
readonly FILE_ROW0=(150 31) FILE_ROW1=(150 43)
readonly START_BUTTON=(464 320) DONE_BUTTON=(384 320) GIVE_UP_BUTTON=(304 320)
readonly RECORD_BOX_BARE=(366 52) RECORD_BOX_LABEL=(288 38)
readonly NO_HINT_SPOT=(528 360)   # black background: no control, no hint

readonly BLUE=0000FF AQUA=00FFFF RED=FF0000 WHITE=FFFFFF YELLOW=FFFF00 LIME=00FF00 CREAM=FFFBF0
# A letter panel at its place in the row has colour C from near its top to near
# its bottom (inside its 5-pixel edge); a panel raised by a click is 10 pixels higher.
panel_in_row_is() { [ "$(px $((40 + 48 * $1)) 216)" = "$2" ] && [ "$(px $((40 + 48 * $1)) 249)" = "$2" ]; }
panel_raised_is() { [ "$(px $((40 + 48 * $1)) 206)" = "$2" ] && [ "$(px $((40 + 48 * $1)) 249)" != "$2" ]; }
# letters_in_row C N: slots 0..N-1 stand in the row in colour C and slot N is empty.
letters_in_row() {
    snap
    local i
    for ((i = 0; i < $2; i++)); do panel_in_row_is "$i" "$1" || return 1; done
    [ "$2" -ge 10 ] || ! panel_in_row_is "$2" "$1"
}
face_is() { [ "$(px 404 84)" = "$1" ]; }
# The letter drawn inside slot I's edge, cut out of the last snapshot.
cut_letter() { cut 31 39 $((37 + 48 * $1)) 213 "$2"; }

click_letter() { click $((52 + 48 * $1)) 232; }
park_pointer() { xdotool mousemove --window "$WID" "${NO_HINT_SPOT[@]}"; sleep 0.2; }
# A child that has ended stays a zombie until waited for: count that as gone.
app_running() { [ -r "/proc/$APP_PID/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$APP_PID/status"; }
visible_windows() { xdotool search --all --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
windows_are() { [ "$(visible_windows)" -eq "$1" ]; }
record_is() { cmp -s "$GAME/hi.dat" <(printf '%s' "$1"); }
record_changed() { ! record_is $'0\r\nkeep\r\n'; }

# ---- start-up ----------------------------------------------------------------
poll 20 "the title board to be painted" letters_in_row "$BLUE" 10
[ "$(px 20 150)" = "$LIME" ] || fail "the top panel is not lime"
face_is "$CREAM" || fail "the mascot's face is not cream at start-up"
park_pointer
snap
keep start

# "はじめる" before any file is chosen: a message box, closed with Enter.
click "${START_BUTTON[@]}"
poll 10 "the box 問題ファイルを選んでね" windows_are 2
BOX=$(xdotool search --all --onlyvisible --pid "$APP_PID" | grep -vx "$WID" | head -n1)
[[ "$(xdotool getwindowname "$BOX")" =~ ^[[:space:]]*$ ]] || fail "the box has a title: $(xdotool getwindowname "$BOX")"
import -window root "$ARTIFACTS/no_file_box.png"
timeout 10 xdotool windowfocus --sync "$BOX" key Return || fail "could not press Enter in the box"
poll 10 "the box to close" windows_are 1
say "no file chosen: box shown and closed"

# ---- question 1: a move, then a correct answer ---------------------------------
click "${FILE_ROW1[@]}"                      # Kana.txt
click "${START_BUTTON[@]}"
poll 20 "question 1 to land (two blue letters)" letters_in_row "$BLUE" 2
face_is "$CREAM" || fail "the face is not cream after the deal"
cut_letter 1 "$WORK/slot1_before.png"
first_slot_chosen() { snap && panel_raised_is 0 "$AQUA" && panel_in_row_is 1 "$BLUE"; }
click_letter 0
poll 10 "slot 0 to rise highlighted" first_slot_chosen
park_pointer
snap
keep question
letter_moved() { snap && panel_in_row_is 1 "$AQUA" && panel_in_row_is 0 "$BLUE"; }
click_letter 1
poll 10 "the move (slot 1 highlighted, slot 0 back in the row)" letter_moved
cut_letter 0 "$WORK/slot0_after.png"
same "$WORK/slot1_before.png" "$WORK/slot0_after.png" ||
    fail "after the move slot 0 does not show the letter that slot 1 had"
click "${DONE_BUTTON[@]}"
poll 10 "question 1 to be judged right (aqua)" letters_in_row "$AQUA" 2
face_is "$AQUA" || fail "the face is not aqua after a correct answer"
park_pointer
snap
keep correct
say "question 1: moved and answered"

# ---- question 2: give up ----------------------------------------------------------
click "${FILE_ROW0[@]}"                      # giveup.txt
click "${START_BUTTON[@]}"
poll 20 "question 2 to land (three blue letters)" letters_in_row "$BLUE" 3
[ "$(px 32 186)" = "$WHITE" ] || fail "the answer box shows before giving up"
click "${GIVE_UP_BUTTON[@]}"
poll 10 "the give-up (red letters)" letters_in_row "$RED" 3
[ "$(px 32 186)" != "$WHITE" ] || fail "the answer box is not shown after giving up"
face_is "$CREAM" || fail "the face is not cream after giving up"
park_pointer
snap
keep giveup
say "question 2: given up"

# ---- questions 3 to 10: correct answers ----------------------------------------------
click "${FILE_ROW1[@]}"                      # Kana.txt again
for q in 3 4 5 6 7 8 9 10; do
    click "${START_BUTTON[@]}"
    poll 20 "question $q to land" letters_in_row "$BLUE" 2
    click "${DONE_BUTTON[@]}"
    poll 10 "question $q to be judged right" letters_in_row "$AQUA" 2
done
say "questions 3 to 10 answered"

# ---- the end of the game ------------------------------------------------------------
poll 10 "hi.dat to be written" record_changed
snap
[ "$(px 190 290)" = "$YELLOW" ] || fail "the final-score box is not shown"
[ "$(px 52 300)" = "$RED" ] || fail "the red frame around the final score is not shown"
park_pointer
snap
keep game_over
# Nine right answers of two letters at speed 500: each brings 10000 points and
# 100 for each of the 1 to 59 countdown steps left.
best=$(head -n1 "$GAME/hi.dat" | tr -d '\r')
[[ "$best" =~ ^[1-9][0-9]*$ ]] || fail "hi.dat line 0 is not a positive number: '$best'"
if [ "$best" -lt 90900 ] || [ "$best" -gt 143100 ]; then fail "score $best is outside 90900..143100"; fi
record_is "$best"$'\r\nkeep\r\n' || fail "hi.dat lost its other line or its CR LF: $(od -c "$GAME/hi.dat")"
say "game over: best score $best saved"

# ---- resetting the record -----------------------------------------------------------
click "${RECORD_BOX_LABEL[@]}"               # the words 最高記録 are not the box
sleep 0.5
record_is "$best"$'\r\nkeep\r\n' || fail "a click on 最高記録 reset the record"
click "${RECORD_BOX_BARE[@]}"
poll 10 "the reset record in hi.dat" record_is $'0\r\nkeep\r\n'
say "record reset"

# ---- still running, then closed -----------------------------------------------------
app_running || fail "the program has ended by itself"
xdotool search --all --onlyvisible --pid "$APP_PID" | grep -qx "$WID" || fail "the window has gone"
# SIGTERM closes the window as the player would: the program ends normally.
kill "$APP_PID"
app_ended() { ! app_running; }
poll 10 "the program to end" app_ended
status=0
wait "$APP_PID" 2>/dev/null || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "after SIGTERM the program exited with status $status, not 0"
say "PASS"
