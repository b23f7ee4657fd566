#!/usr/bin/env bash
# The cues off and on, heard on a sound server of the test's own: the real program,
# started with --mute, deals in silence; F6 brings the deal's cue back, and F6 again
# takes it away. What the null sink plays is recorded from its monitor.
#
#   mute_cues.sh PIKORAN_BINARY CUE_FOLDER ARTIFACT_DIR
#
# Exits 77 (skipped) when Xvfb, xdotool, pulseaudio or sox is missing.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 PIKORAN_BINARY CUE_FOLDER ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 CUES=$2 ARTIFACTS=$3
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool dbus-run-session pulseaudio pactl parec sox
in_private_session "$@"
begin mute
start_x
start_sound_server cues

make_game "$GAME"
cp "$CUES"/quiz1.wav "$CUES"/quiz2.wav "$CUES"/quiz3.wav "$CUES"/quiz4.wav "$GAME/"
printf 'abc\r\n' >"$GAME/a_word.txt"

(cd "$GAME" && exec ./pikoran --mute) >"$WORK/app.log" 2>&1 &
APP_PID=$!
track "$APP_PID"
WID=$(window_of "$APP_PID" 'ピコランポロリン' 20)
[ -n "$WID" ] || fail "the window did not appear"
xdotool windowfocus --sync "$WID"

key() { xdotool key --delay 80 "$@"; sleep 0.3; }
# loudest SECONDS: the peak of what the sink plays over the next SECONDS, 0 to 1.
loudest() {
    timeout "$1" parec -d cues.monitor --raw --format=s16le --channels=1 --rate=16000 >"$WORK/heard.raw" || true
    sox -t raw -r 16000 -e signed -b 16 -c 1 "$WORK/heard.raw" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}
silent() { awk -v p="$1" 'BEGIN { exit !(p < 0.01) }'; }
# deal_and_listen: gives up a question in play (silently or not), then deals anew
# while the monitor is recorded.
deal_and_listen() {
    key Escape
    loudest 2 >"$WORK/peak" &
    local listener=$!
    sleep 0.5
    key Return
    wait "$listener"
    cat "$WORK/peak"
}

key F3 End Home Escape     # the file list: a_word.txt is read
sleep 1
peak=$(deal_and_listen)
say "started with --mute: a deal peaks at $peak"
silent "$peak" || fail "a cue sounded with --mute (peak $peak)"
! pactl list clients | grep -qi 'application.name = "pikoran"' || fail "the muted game is a client of the sound server"

key Tab Return             # "まいった", once the letters have landed
key F6
peak=$(deal_and_listen)
say "F6: a deal peaks at $peak"
silent "$peak" && fail "F6 did not bring the deal's cue back (peak $peak)"

key Tab Return
key F6
peak=$(deal_and_listen)
say "F6 again: a deal peaks at $peak"
silent "$peak" || fail "F6 again did not silence the deal (peak $peak)"
echo "PASS"
