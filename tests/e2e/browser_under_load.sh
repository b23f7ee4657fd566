#!/usr/bin/env bash
# The problem browser under load, on the real window:
# - F3 lands on a name that shows chosen, so Down moves on from it;
# - a deal pressed while the chosen file is still being read deals from it, or
#   answers with its read error;
# - running through a large and a small file with the keys keeps to a few reads at
#   once, and memory settles at what the chosen file costs;
# - a read that can't get a thread is reported in the game's box, the window stays;
# - a folder of 100,000 problem files keeps the window answering as it is listed,
#   and the game starts in one about as quickly as anywhere else.
#
#   browser_under_load.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Prints the figures it measures. Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_for_checks import convert compare
begin e2e
start_x
PING="$(dirname "$0")/window_ping.py"

# Window coordinates.
readonly FILE_ROW_X=200 FILE_ROW0_Y=31 ROW_HEIGHT=12
readonly START_BUTTON=(464 320) GIVE_UP_BUTTON=(304 320)
readonly BLUE=0000FF RED=FF0000 WHITE=FFFFFF

row_y() { echo $((FILE_ROW0_Y + ROW_HEIGHT * $1)); }
# A chosen name is filled with the highlight; the others are white behind the text.
row_chosen() { [ "$(px "$FILE_ROW_X" "$(row_y "$1")")" != "$WHITE" ]; }
chosen_rows() {
    snap
    local row out=""
    for row in 0 1 2; do row_chosen "$row" && out+="$row"; done
    echo "$out"
}
click_row() { click "$FILE_ROW_X" "$(row_y "$1")"; }

panel_is() { [ "$(px $((40 + 48 * $1)) 216)" = "$2" ] && [ "$(px $((40 + 48 * $1)) 249)" = "$2" ]; }
# letters COLOUR N: exactly N panels of that colour on the board.
letters() {
    snap
    local i
    for ((i = 0; i < 10; i++)); do
        if [ "$i" -lt "$2" ]; then panel_is "$i" "$1" || return 1; else ! panel_is "$i" "$1" || return 1; fi
    done
}
give_up() {
    click "${GIVE_UP_BUTTON[@]}"
    poll 20 "the give-up" letters "$RED" "$1"
}
# The program's windows other than the main one (its boxes).
boxes() { xdotool search --all --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -vx "$WID" || true; }
status_of() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$APP_PID/status"; }
# settled THREADS: the program is back to THREADS threads and its memory has not
# moved by a megabyte in half a second.
settled() {
    local before after
    before=$(status_of VmRSS)
    sleep 0.5
    after=$(status_of VmRSS)
    [ "$(status_of Threads)" -le "$1" ] && [ $((after - before)) -lt 1024 ] && [ $((before - after)) -lt 1024 ]
}
close_box() {
    local box
    box=$(boxes | head -n1)
    xdotool windowfocus --sync "$box" key Escape
    poll 10 "the box to close" test -z "$(boxes)"
    xdotool windowfocus --sync "$WID"
}

# lines N: N five-letter problem lines.
lines() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "abcde\r\n" }'; }

# ---- F3 --------------------------------------------------------------------------------
make_game "$WORK/keys"
printf 'abc\r\n' >"$GAME/a.txt"
printf 'abcd\r\n' >"$GAME/b.txt"
printf 'abcde\r\n' >"$GAME/c.txt"
start_game
xdotool key F3
sleep 0.5
[ "$(chosen_rows)" = 0 ] || { keep f3; fail "F3 with no file chosen: rows chosen '$(chosen_rows)', wanted the first (see f3.png)"; }
xdotool key Down
sleep 0.5
[ "$(chosen_rows)" = 1 ] || { keep f3_down; fail "F3 then Down: rows chosen '$(chosen_rows)', wanted the second (see f3_down.png)"; }
# What shows chosen is what deals: b.txt, four letters.
click "${START_BUTTON[@]}"
poll 20 "b.txt's four letters" letters "$BLUE" 4
give_up 4
# Back in the list by F3, a name already chosen: it stays, and Up moves from it.
xdotool key F3 Up
sleep 0.5
[ "$(chosen_rows)" = 0 ] || fail "F3 then Up from b.txt: rows chosen '$(chosen_rows)', wanted the first"
say "F3 lands on a chosen name; Down and Up move from it"
stop_game

# ---- a deal while the chosen file is read -------------------------------------------------
make_game "$WORK/deal"
printf 'abc\r\n' >"$GAME/a.txt"
lines 4400000 >"$GAME/big.txt"                  # 30 MB, read for a while
head -c $((33 << 20)) /dev/zero | tr '\0' 'a' >"$GAME/huge.txt"  # over the 32 MB a problem file may hold
start_game
click_row 0
# big.txt chosen and the deal pressed at once, before its read can be done.
xdotool mousemove --window "$WID" "$FILE_ROW_X" "$(row_y 1)" click 1 \
    mousemove --window "$WID" "${START_BUTTON[@]}" click 1
poll 60 "a deal from big.txt (five letters)" letters "$BLUE" 5
keep deal_waited
say "a deal pressed during the read dealt from the chosen file"
give_up 5
xdotool mousemove --window "$WID" "$FILE_ROW_X" "$(row_y 2)" click 1 \
    mousemove --window "$WID" "${START_BUTTON[@]}" click 1
poll 60 "the error box for huge.txt" test -n "$(boxes)"
snap
keep deal_read_error
letters "$RED" 5 || fail "a deal went ahead although the chosen file could not be read (see deal_read_error.png)"
close_box
say "a deal pressed during a read that fails: the error, no deal"
stop_game

# ---- running through a large and a small file -------------------------------------------------
make_game "$WORK/memory"
printf 'abc\r\n' >"$GAME/a.txt"
lines 4400000 >"$GAME/big.txt"
start_game
click_row 0
sleep 1
BASE_KB=$(status_of VmRSS) BASE_THREADS=$(status_of Threads)
click_row 1
sleep 1
poll 60 "big.txt to be loaded" settled "$BASE_THREADS"
ONE_KB=$(status_of VmRSS)
click_row 0
poll 60 "a.txt to be loaded" settled "$BASE_THREADS"
# 201 presses, 20 ms apart, as a held key repeats: ends on big.txt.
keys=(Down)
for ((i = 0; i < 100; i++)); do keys+=(Up Down); done
(
    while kill -0 "$APP_PID" 2>/dev/null; do
        awk '$1 == "Threads:" { print $2 }' "/proc/$APP_PID/status" 2>/dev/null || true
        sleep 0.02
    done
) >"$WORK/threads.txt" &
SAMPLER=$!
xdotool key --delay 20 "${keys[@]}"
sleep 1
poll 60 "the reads to be done" settled "$BASE_THREADS"
kill "$SAMPLER" 2>/dev/null || true
wait "$SAMPLER" 2>/dev/null || true
peak_threads=$(sort -n "$WORK/threads.txt" | tail -n1)
PEAK_KB=$(status_of VmHWM) SETTLED_KB=$(status_of VmRSS)
COST_KB=$((ONE_KB - BASE_KB))
say "memory: small file $((BASE_KB / 1024)) MB, big file $((ONE_KB / 1024)) MB (costs $((COST_KB / 1024)) MB);" \
    "after 201 moves: peak $((PEAK_KB / 1024)) MB, settled $((SETTLED_KB / 1024)) MB;" \
    "threads $BASE_THREADS at rest, $peak_threads at most"
[ "$peak_threads" -le $((BASE_THREADS + 3)) ] ||
    fail "$peak_threads threads while moving through the list ($BASE_THREADS at rest): reads pile up"
# The file chosen, two reads at their height (each about one and a half files while
# its lines are cut) and the small file: some five files at the very most.
[ "$PEAK_KB" -le $((BASE_KB + 5 * COST_KB)) ] || fail "memory peaked at $((PEAK_KB / 1024)) MB"
[ "$SETTLED_KB" -le $((ONE_KB + COST_KB / 2)) ] ||
    fail "memory settled at $((SETTLED_KB / 1024)) MB, one big file costs $((ONE_KB / 1024)) MB"
# And what shows chosen is what was loaded.
[ "$(chosen_rows)" = 1 ] || fail "after the moves, rows chosen '$(chosen_rows)', wanted big.txt"
stop_game

# ---- a read that can't get a thread -------------------------------------------------------
make_game "$WORK/nproc"
printf 'abc\r\n' >"$GAME/a.txt"
printf 'abcd\r\n' >"$GAME/b.txt"
# Root is never held to the process limit: the program runs as nobody then.
# Its soft limit is set by its own user, who may lower it and raise it again.
launcher=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$WORK"
    chown -R 65534:65534 "$GAME"
    launcher=(env -u XDG_RUNTIME_DIR HOME="$GAME" setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
hard_threads_limit() { awk '/^Max processes/ { print $4 }' "/proc/$APP_PID/limits"; }
threads_limit() { "${launcher[@]}" prlimit --pid "$APP_PID" --nproc="$1:$(hard_threads_limit)"; }
(cd "$GAME" && exec "${launcher[@]}" ./pikoran) >"$WORK/app.log" 2>&1 &
APP_PID=$!
WID=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$APP_PID" --name 'ピコランポロリン' | head -n1) ||
    fail "the window did not appear"
xdotool windowfocus --sync "$WID"
sleep 1
threads_limit 1
click_row 0
poll 10 "the box saying the file could not be read" test -n "$(boxes)"
import -window root "$ARTIFACTS/no_thread.png"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended when a read could not get a thread"
xdotool search --onlyvisible --pid "$APP_PID" --name 'ピコランポロリン' >/dev/null || fail "the window went away"
! grep -q "pikoran:" "$WORK/app.log" || fail "the start-up error handler took the failure: $(cat "$WORK/app.log")"
close_box
# With threads to be had again, the game goes on as before.
threads_limit "$(hard_threads_limit)"
click_row 1
click "${START_BUTTON[@]}"
poll 20 "b.txt's four letters" letters "$BLUE" 4
say "a read without a thread: the game's box, the window stays and plays on"
stop_game

# ---- a folder of 100,000 problem files ---------------------------------------------------------
make_game "$WORK/crowd"
mkdir "$GAME/many"
python3 -c '
import os, sys
folder = sys.argv[1]
for i in range(100000):
    open(os.path.join(folder, "q%06d.txt" % i), "w").close()
' "$GAME/many"
start_game
python3 "$PING" "$WID" 8 >"$WORK/ping.txt" &
PINGER=$!
sleep 0.5
# "many" is the folder's one subfolder, the row below the current folder's entry.
xdotool key F2 Down Return
wait "$PINGER"
snap
keep many_listed
cut 80 10 140 $(($(row_y 0) - 5)) "$WORK/row0.png"
[ "$(convert "$WORK/row0.png" -format '%[fx:minima.intensity<0.5?1:0]' info:)" = 1 ] ||
    fail "the folder's files are not listed (see many_listed.png)"
longest=$(awk '/^longest:/ { print $2 }' "$WORK/ping.txt")
unanswered=$(awk '/^unanswered:/ { print $2 }' "$WORK/ping.txt")
say "entering a folder of 100,000 files: longest answer to _NET_WM_PING ${longest} ms, ${unanswered} unanswered"
if [ "$unanswered" -ne 0 ] || [ "$longest" -gt 500 ]; then
    fail "the window stopped answering for ${longest} ms while the folder was listed"
fi
stop_game

# Starting in such a folder, and in a plain one.
startup_ms() {
    local t0 t1
    t0=$(date +%s%N)
    start_game
    t1=$(date +%s%N)
    stop_game
    echo $(((t1 - t0) / 1000000))
}
cp "$BINARY" "$GAME/many/pikoran"
printf '0\r\n' >"$GAME/many/hi.dat"
GAME=$GAME/many
crowded=$(startup_ms)
make_game "$WORK/plain"
plain=$(startup_ms)
say "start-up to the window: ${crowded} ms in a folder of 100,000 files, ${plain} ms in a plain one"
# Seconds more would mean the list is filled one name at a time again.
[ "$crowded" -le $((plain + 2500)) ] || fail "start-up in a folder of 100,000 files took ${crowded} ms"

say "PASS"
