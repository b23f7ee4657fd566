#!/usr/bin/env bash
# `make bench`: builds the release and prints one table of figures, each measured in
# this run next to its baseline and its goal. Goals are reported, never enforced.
#
# Everything that needs a screen runs on a private Xvfb, with a private PulseAudio
# on a null sink so the cues play as they would on a desktop. Raw samples and the
# benchmarks' own reports are kept in build-release/bench-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-release
LOGS=$BUILD/bench-logs

say() { echo "bench: $*" >&2; }

say "building (Release, preset release)"
cmake --preset release >/dev/null
if ! cmake --build --preset release --target benchmarks >"$BUILD/bench-build.log" 2>&1; then
  cat "$BUILD/bench-build.log" >&2
  exit 1
fi
# Stale logs would be mistaken for this run's.
rm -rf "$LOGS"
mkdir -p "$LOGS"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pikoran-bench.XXXXXX")
XVFB_PID=""
PULSE_PID=""
cleanup() {
  if [ -n "$PULSE_PID" ]; then kill "$PULSE_PID" 2>/dev/null || true; wait "$PULSE_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# A home of our own too, so no bench reads or writes the player's (records, caches,
# settings of the sound server or the toolkit); it goes with $WORK.
export HOME="$WORK/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" \
  XDG_STATE_HOME="$HOME/.local/state"
mkdir -m 700 "$HOME"

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
STARTED=$(date +%s)

# A screen of our own: Xvfb picks a free display number and tells us which.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$LOGS/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { say "Xvfb did not start (see $LOGS/xvfb.log)"; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A sound server, so the game connects and opens its cue stream as it does for a player.
AUDIO="PulseAudio null sink"
if command -v pulseaudio >/dev/null; then
  pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=bench" --load="module-native-protocol-unix" \
    >"$LOGS/pulseaudio.log" 2>&1 &
  PULSE_PID=$!
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || AUDIO="no sound server"
else
  AUDIO="no sound server"
fi

# The programs run from folders of their own: the game beside hi.dat and its cues.
mkdir "$WORK/game" "$WORK/bare" "$WORK/text"
cp "$BUILD/bin/pikoran" "$BUILD/bin/hi.dat" "$WORK/game/"
cp "$BUILD"/bin/quiz[1-4].wav "$WORK/game/" 2>/dev/null || true
cp "$BUILD/bench/bare_window" "$WORK/bare/"
cp "$BUILD/bench/text_window" "$WORK/text/"

ROWS="$WORK/rows.tsv"
: >"$ROWS"

say "start-up and memory: the game, a bare window and one drawing a line of text, 15 runs each, taking turns"
"$BUILD/bench/window_probe" startup 15 "$WORK/game/pikoran" "$WORK/bare/bare_window" "$WORK/text/text_window" >>"$ROWS" 2>"$LOGS/startup.log"
say "idle: both windows open for 10 s"
"$BUILD/bench/window_probe" idle 10 "$WORK/game/pikoran" "$WORK/bare/bare_window" >>"$ROWS" 2>"$LOGS/idle.log"
if [ "$AUDIO" != "no sound server" ]; then
  say "cues on PulseAudio: the game's player, an open stream and the sample cache taking turns"
  "$BUILD/bench/cue_latency" "$WORK/game" 40 pulseaudio >>"$ROWS" 2>"$LOGS/cue_latency.log"
fi
# The same on PipeWire (the default of today's desktops), with WirePlumber and its
# pulse server on a private session bus and runtime folder, a null sink as default.
if command -v pipewire >/dev/null && command -v pipewire-pulse >/dev/null && command -v wireplumber >/dev/null &&
   command -v dbus-run-session >/dev/null; then
  say "cues on PipeWire: the game's player, an open stream and the sample cache taking turns"
  mkdir -m 700 "$WORK/pipewire" "$WORK/pipewire-home"
  XDG_RUNTIME_DIR="$WORK/pipewire" HOME="$WORK/pipewire-home" XDG_CONFIG_HOME="$WORK/pipewire-home/.config" \
    XDG_STATE_HOME="$WORK/pipewire-home/.state" dbus-run-session -- bash -c '
      pipewire & servers=$!; wireplumber & servers="$servers $!"; pipewire-pulse & servers="$servers $!"
      trap "kill $servers 2>/dev/null; wait" EXIT
      for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
      pactl load-module module-null-sink sink_name=bench >/dev/null
      for _ in $(seq 50); do pactl list short sinks | grep -q bench && break; sleep 0.1; done
      pactl set-default-sink bench
      "$1" "$2" 40 pipewire
    ' bash "$BUILD/bench/cue_latency" "$WORK/game" >>"$ROWS" 2>"$LOGS/cue_latency_pipewire.log" ||
    say "the PipeWire run failed (see $LOGS/cue_latency_pipewire.log)"
fi
say "the clock, clicks and cues on the real window (about 2.5 minutes)"
"$BUILD/bench/window_bench" "$WORK/game" >>"$ROWS" 2>"$LOGS/window.log"
say "loading and dealing (Google Benchmark, 5 repetitions each)"
"$BUILD/bench/core_bench" >>"$ROWS" 2>"$LOGS/core.log"

say "problem sets: made again from the dictionaries, then loaded and dealt from"
# The build's own step (the Python set maker and the code page 932 copies), timed from scratch.
rm -f "$BUILD"/assets/dictionaries/*.txt "$BUILD"/bin/english-*.txt "$BUILD"/bin/kana-*.txt "$BUILD"/bin/kanji-*.txt \
  "$BUILD"/bin/*.hints "$BUILD"/bin/*.excluded
SETS_START=$(date +%s%N)
if cmake --build --preset release --target pikoran_assets >"$LOGS/problem_sets_build.log" 2>&1; then
  SETS_MS=$(( ($(date +%s%N) - SETS_START) / 1000000 ))
  SETS_MET=$([ "$SETS_MS" -lt 120000 ] && echo yes || echo NO)
  printf 'Make the problem sets from the dictionaries (set maker + code page 932)\t%d.%03d s\t-\t-\t< 120 s\t%s\n' \
    $((SETS_MS / 1000)) $((SETS_MS % 1000)) "$SETS_MET" >>"$ROWS"
  "$BUILD/bench/problem_sets_bench" "$BUILD/bin" >>"$ROWS" 2>"$LOGS/problem_sets.log"
else
  say "the problem sets could not be made (see $LOGS/problem_sets_build.log)"
fi

LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
ELAPSED=$(( $(date +%s) - STARTED ))

# One table, columns aligned (the rows are ASCII).
{
  printf 'Figure\tPikoran\tBaseline\tRatio / error\tGoal\tMet\n'
  cat "$ROWS"
} | awk -F'\t' '
  { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } if (NF > cols) cols = NF }
  END {
    for (r = 1; r <= NR; r++) {
      line = ""
      for (i = 1; i <= cols; i++) line = line sprintf("%-" w[i] "s", cell[r, i]) (i < cols ? " | " : "")
      print line
      if (r == 1) { sep = ""; for (i = 1; i <= cols; i++) { s = sprintf("%" w[i] "s", ""); gsub(/ /, "-", s); sep = sep s (i < cols ? "-+-" : "") } print sep }
    }
  }'
echo
echo "Release build of $(git rev-parse --short HEAD 2>/dev/null || echo '?') on $(nproc) cores, $AUDIO, Xvfb $DISPLAY;" \
     "load average $LOAD_BEFORE before, $LOAD_AFTER after; ${ELAPSED} s."
echo "Medians over the runs given; raw samples in $LOGS/."
