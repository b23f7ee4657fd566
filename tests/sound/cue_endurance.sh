#!/usr/bin/env bash
# The cues of the real program, heard over many rounds: a private sound server with a
# null sink whose monitor is recorded, the program on a private Xvfb, played with
# xdotool. Every cue must be heard as its own tone, start within 100 ms of its click,
# sound for its own length (or until the next cue cuts it off), and nothing else may
# sound.
#
#   cue_endurance.sh PIKORAN_BINARY CUE_TEST_TOOL ARTIFACT_DIR pulseaudio|pipewire|none
#
# pulseaudio: PulseAudio with a null sink that suspends after a second of silence,
#             as a desktop's does after a few.
# pipewire:   PipeWire, WirePlumber and pipewire-pulse on a private D-Bus session,
#             a null sink loaded through the pulse protocol.
# none:       no sound server at all: a whole game of ten questions plays, silent.
# In every case the window is then closed as a window manager would, and the program
# must be gone within a second.
# Exits 77 (skipped) when a program it needs is missing.
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 PIKORAN_BINARY CUE_TEST_TOOL ARTIFACT_DIR pulseaudio|pipewire|none" >&2
    exit 2
fi
readonly BINARY=$1 TOOL=$2 ARTIFACTS=$3 SERVER=$4
# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
needed=(Xvfb xdotool sox)
case $SERVER in
    pulseaudio) needed+=(parec pactl paplay pulseaudio) ;;
    pipewire) needed+=(parec pactl paplay pipewire wireplumber pipewire-pulse dbus-run-session) ;;
    none) ;;
    *) echo "unknown server $SERVER" >&2; exit 2 ;;
esac
need "${needed[@]}"

# PipeWire needs a session bus: run the whole test inside a private one.
if [ "$SERVER" = pipewire ]; then in_private_session "$@"; fi

# Everything sound-related of this test lives in the work folder: the server's
# socket, its state, the client's cookie.
begin cues --home
GAME=$WORK/game
mkdir -p "$GAME"
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native

fail() {
    echo "FAIL: $*"
    for log in "$WORK"/*.log; do [ -s "$log" ] && { echo "--- $(basename "$log"):"; tail -n 20 "$log"; }; done
    exit 1
}

# ---- the sound server -----------------------------------------------------------
case $SERVER in
    pulseaudio)
        start_sound_server cues
        ;;
    pipewire)
        pipewire >"$WORK/server.log" 2>&1 &
        PIDS+=($!)
        wireplumber >"$WORK/wireplumber.log" 2>&1 &
        PIDS+=($!)
        pipewire-pulse >"$WORK/pipewire-pulse.log" 2>&1 &
        PIDS+=($!)
        ;;
esac
if [ "$SERVER" != none ]; then
poll 20 "the sound server" pactl info
if [ "$SERVER" = pipewire ]; then
    # pipewire-pulse may answer before it can load modules ("Not supported"): try again.
    null_sink() {
        pactl list short modules | grep -q module-null-sink ||
            pactl load-module module-null-sink sink_name=cues >/dev/null 2>&1
        pactl list short sinks | grep -q cues
    }
    poll 10 "the null sink" null_sink
fi
# With PipeWire the default sink is kept by the session manager, which may not be
# ready for it yet ("Not supported"): try again.
poll 10 "the default sink" pactl set-default-sink cues
say "$(pactl info | grep '^Server Name')"

# ---- the recording ----------------------------------------------------------------
REC=$WORK/rec
mkfifo "$WORK/pcm"
"$TOOL" record "$REC" <"$WORK/pcm" &
RECORDER=$!
PIDS+=($RECORDER)
# At 1 ms: a longer latency loses the first milliseconds of a sound that starts a
# suspended sink, and the click cue lasts only 12 ms.
parec --device=cues.monitor --raw --format=s16le --channels=1 --rate=48000 --latency-msec=1 \
    >"$WORK/pcm" 2>"$WORK/parec.log" &
PAREC=$!
PIDS+=($PAREC)
# The chain from sink to recording is only live once a sound is really heard: a probe
# tone is played until it is. (With PipeWire the recording's link is made by the
# session manager a moment after the recording starts.)
sox -q -n -r 48000 -c 1 -b 16 "$WORK/probe.wav" synth 0.3 sine 3000 gain -6
probe_heard() { paplay --device=cues "$WORK/probe.wav" && "$TOOL" heard "$REC" 3000; }
poll 20 "the probe tone in the recording" probe_heard
say "recording is live"
fi

# ---- the player's folder: four cues of their own pitch, as long as the shipped ones ----
# (the click is 12 ms, the others about half a second)
readonly TONES=(quiz1=660:0.56 quiz2=990:0.42 quiz3=440:0.42 quiz4=1800:0.012)
for tone in "${TONES[@]}"; do
    name=${tone%%=*} hz=${tone#*=}; hz=${hz%%:*} seconds=${tone##*:}
    fade=0.003
    [ "$name" = quiz4 ] && fade=0.001
    sox -q -n -r 44100 -c 1 -b 16 "$GAME/$name.wav" synth "$seconds" sine "$hz" fade t "$fade" "$seconds" "$fade" gain -6
done
cp "$BINARY" "$GAME/pikoran"
printf '0\r\n' >"$GAME/hi.dat"
printf 'abcdef\r\n' >"$GAME/giveup.txt"

start_x

(cd "$GAME" && exec ./pikoran) >"$WORK/game.log" 2>&1 &
APP=$!
PIDS+=($APP)
WID=$(window_of "$APP" 'ピコランポロリン' 20)
[ -n "$WID" ] || fail "the window did not appear"
say "window $WID on $DISPLAY"

# ---- playing ----------------------------------------------------------------------
# The clicks run from a script in cue_test_tool, which notes the moment each one
# reached the X server: xdotool would take 100 ms and more per click on a busy machine.
read -r WX WY < <(xdotool getwindowgeometry "$WID" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
[ -n "$WX" ] || fail "no window position"
readonly FILE_ROW0=(150 31) START_BUTTON=(464 320) GIVE_UP_BUTTON=(304 320)
EVENTS=$WORK/events
: >"$EVENTS"
PLAY=$WORK/play
: >"$PLAY"
# click X Y [CUE]: window coordinates; the cue the click must sound.
click() { echo "click $((WX + $1)) $((WY + $2)) ${3:-}" >>"$PLAY"; }
pause() { echo "sleep $1" >>"$PLAY"; }
letter() { click $((52 + 48 * $1)) 232 quiz4; }
deal() { click "${START_BUTTON[@]}" quiz3; }
give_up() { click "${GIVE_UP_BUTTON[@]}" quiz2; }

click "${FILE_ROW0[@]}"
pause 1
if [ "$SERVER" = none ]; then
    # A whole game: ten questions, each dealt, a letter moved, and given up.
    for round in $(seq 10); do
        deal; pause 0.3; letter 0; pause 0.2; letter 2; pause 0.2; give_up; pause 0.3
    done
else
# Twelve rounds: deal, then give up 0.9 s later; in the first six, two letter clicks
# between them (twelve clicks), so a give-up comes 1.8 s after its deal.
for round in $(seq 12); do
    deal
    if [ "$round" -le 6 ]; then
        pause 0.8; letter 0
        pause 0.4; letter 3
        pause 0.6
    else
        pause 0.9
    fi
    give_up
    pause 0.9
done
# Cut-off: a click 150 ms after a deal stops the deal's cue; twice.
for round in 1 2; do
    deal; pause 0.15; letter 1
    pause 0.8; give_up; pause 0.9
done
# A long silence (the sink suspends meanwhile), then a cue that must be heard whole.
pause 7
deal; pause 0.9; give_up; pause 1
fi
"$TOOL" play "$EVENTS" <"$PLAY" || fail "the clicks could not be played"
say "$(wc -l <"$EVENTS") cues asked for"
if [ "$SERVER" != none ]; then
    pactl list short samples >"$ARTIFACTS/samples.txt"
    # Idle, the game's cue stream is corked: it keeps neither the sink nor a thread awake.
    ours_running() {
        pactl list sink-inputs | awk '/^Sink Input #/ { corked = "" } /Corked:/ { corked = $2 }
            /application.name = "Pikoran"/ { if (corked == "no") running = 1 } END { exit !running }'
    }
    sleep 1
    pactl list sink-inputs >"$ARTIFACTS/sink-inputs.txt"
    grep -q 'application.name = "Pikoran"' "$ARTIFACTS/sink-inputs.txt" || fail "no cue stream of the game in the server"
    ours_running && fail "the game's cue stream still runs 1 s after the last cue"
    grep -q 'media.role = "event"' "$ARTIFACTS/sink-inputs.txt" || fail "the cue stream has no event role"
fi

# Closing the window, as a window manager's close button does: the program ends.
app_running() { [ -r "/proc/$APP/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$APP/status"; }
app_running || fail "the game has ended by itself"
CLOSING=$(date +%s%N)
echo "close $WID" | "$TOOL" play /dev/null || fail "could not close the window"
while app_running && [ $(( $(date +%s%N) - CLOSING )) -lt 5000000000 ]; do sleep 0.01; done
CLOSE_MS=$(( ($(date +%s%N) - CLOSING) / 1000000 ))
app_running && fail "the game was still running 5 s after its window was closed"
wait "$APP" 2>/dev/null || true
say "the game ended ${CLOSE_MS} ms after its window was closed"
# A hang, not a speed goal: closing does nothing that takes time.
[ "$CLOSE_MS" -le 1000 ] || fail "the game took ${CLOSE_MS} ms to end after its window was closed"
if [ "$SERVER" = none ]; then
    grep -q . "$WORK/game.log" && fail "the game printed something: $(head -n 5 "$WORK/game.log")"
    say "PASS"
    exit 0
fi

# The recording ends.
sleep 0.3
kill "$PAREC" 2>/dev/null || true
wait "$RECORDER" 2>/dev/null || true

cp "$REC.raw" "$EVENTS" "$ARTIFACTS/" 2>/dev/null || true
say "checking the recording"
if ! "$TOOL" check "$REC" "$EVENTS" "${TONES[@]}" | tee "$ARTIFACTS/report.txt"; then
    fail "the recording does not match the cues asked for (see above)"
fi
ours=$(awk '$2 ~ /^pikoran-/' "$ARTIFACTS/samples.txt" | wc -l)
[ "$ours" -eq 0 ] || fail "the server holds $ours samples of ours: the cues are played from a stream"
say "PASS"
