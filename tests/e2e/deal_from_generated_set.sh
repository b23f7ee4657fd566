#!/usr/bin/env bash
# Deals from the problem sets made from the dictionaries, on the real window: the
# largest English set and the kana set are chosen in the file list, a question is
# dealt from each, and given up.
#
#   deal_from_generated_set.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Exits 77 (skipped) when Xvfb or xdotool is missing, or when the build made no sets
# beside the program because the dictionaries are not installed.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
BINDIR=$(dirname "$BINARY")
for set in english-all.txt kana-all.txt; do
    # The build makes them when it finds the dictionaries (scripts/setup.sh installs them).
    [ -s "$BINDIR/$set" ] || { echo "SKIP: $BINDIR/$set was not made: are the dictionaries installed?"; exit 77; }
done
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_for_checks import convert compare
begin e2e
start_x
say "Xvfb on $DISPLAY"

make_game "$GAME"
cp "$BINDIR/english-all.txt" "$BINDIR/kana-all.txt" "$GAME/"
say "$(wc -l <"$GAME/english-all.txt") English and $(wc -l <"$GAME/kana-all.txt") kana lines"

readonly FILE_ROW0=(150 31) FILE_ROW1=(150 43)
readonly START_BUTTON=(464 320) GIVE_UP_BUTTON=(304 320)
readonly BLUE=0000FF RED=FF0000
panel_in_row_is() { [ "$(px $((40 + 48 * $1)) 216)" = "$2" ] && [ "$(px $((40 + 48 * $1)) 249)" = "$2" ]; }
# in_row C: how many slots from slot 0 on stand in the row in colour C.
in_row() {
    local n=0
    while [ "$n" -lt 10 ] && panel_in_row_is "$n" "$1"; do n=$((n + 1)); done
    echo "$n"
}
landed() { snap && [ "$(in_row "$BLUE")" -ge 2 ]; }
given_up() { snap && [ "$(in_row "$RED")" -eq "$1" ]; }

start_game
# play FILE_ROW NAME MIN: deals one question from the file in that row, checks that
# MIN to 10 letters land, gives up and checks the same letters turn red.
play() {
    local row=($1) name=$2 min=$3
    click "${row[@]}"
    click "${START_BUTTON[@]}"
    poll 20 "a question from $name to land" landed
    sleep 0.5
    snap
    local n
    n=$(in_row "$BLUE")
    [ "$n" -ge "$min" ] && [ "$n" -le 10 ] || fail "$n letters dealt from $name"
    keep "$name"
    click "${GIVE_UP_BUTTON[@]}"
    poll 10 "the give-up on $name ($n red letters)" given_up "$n"
    keep "$name-given-up"
    say "$name: $n letters dealt and given up"
}
play "${FILE_ROW0[*]}" english-all 3
play "${FILE_ROW1[*]}" kana-all 2
say "PASS"
