# Shared by the end-to-end scripts that drive the real program: a private X
# server, a fresh player's folder, the program started and stopped, snapshots of
# its window. Source it after setting BINARY and ARTIFACTS; it sets WORK, GAME,
# DISPLAY, WID and APP_PID, and cleans up on every exit.
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.

readonly SKIPPED=77
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit $SKIPPED; }
done
for tool in import convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

# xdotool matches the Japanese title only in a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The ctest run may ask Qt for its offscreen platform; these tests need a real X server.
export QT_QPA_PLATFORM=xcb

WORK=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
GAME=$WORK/pikoran
XVFB_PID="" APP_PID="" WID=""
cleanup() {
    if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    # A helper of the session (an input method the bus started) may still be writing
    # in the folder for a moment: try again, and never let the clean-up decide the test.
    rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK" 2>/dev/null; } || true
}
trap cleanup EXIT
# A test run that is stopped (a ctest time-out) still ends the X server and the program.
trap 'exit 143' TERM INT HUP

rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS" "$WORK/run"
chmod 700 "$WORK/run"
export XDG_RUNTIME_DIR=$WORK/run

START_NS=$(date +%s%N)
say() { printf '[%5.1fs] %s\n' "$(( ($(date +%s%N) - START_NS) / 1000000 ))e-3" "$*"; }

fail() {
    echo "FAIL: $*"
    if [ -n "$WID" ]; then import -window root "$ARTIFACTS/failure.png" 2>/dev/null || true; fi
    if [ -f "$WORK/app.log" ]; then echo "--- program output:"; cat "$WORK/app.log"; fi
    exit 1
}

# poll SECONDS DESCRIPTION COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(( $(date +%s%N) + seconds * 1000000000 ))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || fail "waited ${seconds} s for $what"
        sleep 0.2
    done
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
poll 20 "Xvfb to start" test -s "$WORK/display"
DISPLAY=":$(head -n1 "$WORK/display")"
export DISPLAY

# make_game FOLDER: the program and a record file in a fresh folder; GAME names it.
make_game() {
    GAME=$1
    mkdir -p "$GAME"
    cp "$BINARY" "$GAME/pikoran"
    printf '0\r\n' >"$GAME/hi.dat"
}

# start_game: starts the program in GAME and waits for its window (WID), which gets
# the keyboard (there is no window manager to give it).
start_game() {
    (cd "$GAME" && exec ./pikoran) >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    WID=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$APP_PID" --name 'ピコランポロリン' | head -n1) ||
        fail "the window did not appear"
    xdotool windowfocus --sync "$WID"
}

stop_game() {
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID="" WID=""
}

SHOT=$WORK/now.png
snap() { import -window "$WID" "$SHOT"; }
# px X Y: colour of one pixel of the last snapshot, as RRGGBB.
px() { convert "$SHOT" -format "%[hex:p{$1,$2}]" info:; }
# cut W H X Y FILE: a part of the last snapshot.
cut() { convert "$SHOT" -crop "$1x$2+$3+$4" +repage "$5"; }
# same A B: the two images are equal to the pixel.
same() { compare -metric AE "$1" "$2" null: 2>/dev/null; }
keep() { cp "$SHOT" "$ARTIFACTS/$1.png"; }
click() {
    xdotool mousemove --window "$WID" "$1" "$2" click 1
    # Clicks on one place closer than the double-click time would count as one.
    sleep 0.45
}
