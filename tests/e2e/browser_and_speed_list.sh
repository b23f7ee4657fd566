#!/usr/bin/env bash
# Two things a player meets on the real window before the first question:
# - the folder list at start-up looks exactly as it does when the player goes to
#   the same folder later: the current folder in view, the path above it as far
#   as it fits, "/" at the top when it all fits;
# - typing into the speed list: "3", "5" and Backspace leave no item chosen, so
#   the opened list marks nothing and the next countdown stands still, while
#   "1" chooses "100" and the countdown runs.
#
#   browser_and_speed_list.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Screenshots are kept in ARTIFACT_DIR. Exits 77 (skipped) when Xvfb or xdotool
# is missing.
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

# Window coordinates.
readonly DIR_LIST=(104 95 25 25)          # DirectoryListBox1: width, height, left, top
readonly FILE_ROW0=(150 31) FILE_LIST_EMPTY=(150 110)
readonly SPEED_EDIT=(470 135) SPEED_ARROW=(506 135)
readonly PROGRESS=(361 17 24 128)         # ProgressBar1: width, height, left, top
readonly START_BUTTON=(464 320) GIVE_UP_BUTTON=(304 320)
readonly OFF_THE_CONTROLS=(528 360)
readonly BLUE=0000FF RED=FF0000 CREAM=FFFBF0  # cream: the current folder's picture

panel_in_row_is() { [ "$(px $((40 + 48 * $1)) 216)" = "$2" ] && [ "$(px $((40 + 48 * $1)) 249)" = "$2" ]; }
letters_in_row() {
    snap
    local i
    for ((i = 0; i < $2; i++)); do panel_in_row_is "$i" "$1" || return 1; done
}

# The rows (list coordinates) where the current folder's picture shows, one per line.
current_entry_rows() {
    convert "$1" txt:- | grep -i "#$CREAM" | sed -E 's/^[0-9]+,([0-9]+):.*/\1/' | sort -n | uniq
}
dir_list_painted() { snap && cut "${DIR_LIST[@]}" "$WORK/dirs.png" && [ -n "$(current_entry_rows "$WORK/dirs.png")" ]; }

double_click_dir_row() {
    xdotool mousemove --window "$WID" $((DIR_LIST[2] + 40)) $((DIR_LIST[3] + $1)) click --repeat 2 --delay 80 1
}
# In sub1 the file list is empty: a.txt has gone from its first row.
dir_list_moved() {
    dir_list_painted && cut 100 12 140 26 "$WORK/row0.png" && cut 100 12 140 100 "$WORK/empty_row.png" &&
        same "$WORK/row0.png" "$WORK/empty_row.png"
}

# ---- the folder list at start-up ---------------------------------------------------
# check_start_folder FOLDER NAME: starts the program in FOLDER (with subfolders)
# and compares its folder list with the one shown after going to FOLDER again.
check_start_folder() {
    local folder=$1 name=$2
    make_game "$folder"
    mkdir -p "$folder/sub1" "$folder/sub2" "$folder/sub3"
    printf 'abc\r\n' >"$folder/a.txt"
    start_game
    poll 20 "the folder list to be painted" dir_list_painted
    keep "${name}_start"
    cp "$WORK/dirs.png" "$WORK/dirs_start.png"
    cp "$WORK/dirs.png" "$ARTIFACTS/${name}_start_list.png"

    local rows first last viewport
    rows=$(current_entry_rows "$WORK/dirs_start.png")
    first=$(head -n1 <<<"$rows") last=$(tail -n1 <<<"$rows")
    # The folder list's rows are 16 pixels high inside a 1-pixel frame: the whole
    # entry is in view, with the path above it.
    viewport=$((DIR_LIST[1] - 1))
    [ "$first" -ge 16 ] || fail "$name: the current folder is the top row (rows $first..$last): the path above it is out of view"
    [ "$last" -lt "$viewport" ] || fail "$name: the current folder's entry is cut off at the bottom"
    # With the whole path within the list's height, "/" is the top row: its picture
    # (level 0) starts at the left edge, where deeper entries are indented.
    local depth
    depth=$(realpath "$folder" | tr -cd '/' | wc -c)
    if [ $(((depth + 1) * 16)) -le "$viewport" ]; then
        local background
        background=$(px $((DIR_LIST[2] + 2)) $((DIR_LIST[3] + 8)))
        [ "$(px $((DIR_LIST[2] + 4)) $((DIR_LIST[3] + 3)))" != "$background" ] ||
            fail "$name: the path fits, but \"/\" is not the top row"
    fi

    # Going to the same folder later: into its first subfolder (the row below its
    # entry), then back up by the folder's entry (the row above the subfolder's);
    # then a click on the file list's empty space, so no focus frame is drawn in
    # the folder list.
    double_click_dir_row $((last + 5))
    sleep 0.5
    poll 10 "the move into sub1" dir_list_moved
    rows=$(current_entry_rows "$WORK/dirs.png")
    double_click_dir_row $(($(head -n1 <<<"$rows") - 8))
    sleep 0.5
    click "${FILE_LIST_EMPTY[@]}"
    xdotool mousemove --window "$WID" "${OFF_THE_CONTROLS[@]}"
    sleep 0.3
    snap
    cut "${DIR_LIST[@]}" "$WORK/dirs_again.png"
    cp "$WORK/dirs_again.png" "$ARTIFACTS/${name}_again_list.png"
    same "$WORK/dirs_start.png" "$WORK/dirs_again.png" ||
        fail "$name: the folder list at start-up differs from the list after going to the same folder (see ${name}_*_list.png)"
    say "$name: start-up folder list as when going there"
}

# A path that fits the list when TMPDIR is short, and one that never does.
check_start_folder "$WORK/pikoran" short_path
stop_game
check_start_folder "$WORK/1/2/3/4/5/6/7/pikoran" long_path

# ---- typing into the speed list ------------------------------------------------------
# The highlight colour of this desktop, from the file list's chosen row.
click "${FILE_ROW0[@]}"                      # a.txt, loaded
snap
readonly HIGHLIGHT=$(px 200 "${FILE_ROW0[1]}")

countdown_snapshot() { snap && cut "${PROGRESS[@]}" "$1"; }
# play_a_question MOVES: deals, and tells whether the countdown bar moved in 1.5 s.
countdown_moves() {
    click "${START_BUTTON[@]}"
    poll 20 "the question to land" letters_in_row "$BLUE" 3
    countdown_snapshot "$WORK/bar0.png"
    sleep 1.5
    countdown_snapshot "$WORK/bar1.png"
    local moved=0
    same "$WORK/bar0.png" "$WORK/bar1.png" || moved=1
    click "${GIVE_UP_BUTTON[@]}"
    poll 10 "the give-up" letters_in_row "$RED" 3
    [ "$moved" -eq 1 ]
}

# "3" shows "300" (chosen), "5" makes "35" (none), Backspace leaves "3" (none).
click "${SPEED_EDIT[@]}"
xdotool key ctrl+a 3 5 BackSpace
sleep 0.3
click "${SPEED_ARROW[@]}"
xdotool mousemove --window "$WID" "${OFF_THE_CONTROLS[@]}"
sleep 0.5
import -window root "$WORK/screen.png"
keep_screen() { cp "$WORK/screen.png" "$ARTIFACTS/$1.png"; }
keep_screen speed_list_opened
POPUP=$(xdotool search --all --onlyvisible --pid "$APP_PID" | grep -vx "$WID" | head -n1) || fail "the speed list did not open"
import -window "$POPUP" "$WORK/popup.png"
[ "$(convert "$WORK/popup.png" txt:- | grep -ci "#$HIGHLIGHT")" -eq 0 ] ||
    fail "the opened speed list marks an item although none is chosen (see speed_list_opened.png)"
xdotool key Escape
sleep 0.3
say "speed list typed 3 5 Backspace: the opened list marks nothing"

! countdown_moves || fail "the countdown runs although no speed item is chosen"
snap
keep no_speed_chosen
say "no speed item chosen: the countdown stands still"

click "${SPEED_EDIT[@]}"
xdotool key ctrl+a 1
sleep 0.3
countdown_moves || fail "the countdown stands still at speed 100"
say "speed 100: the countdown runs"

stop_game
say "PASS"
