# A desktop session of the test's own for a screen reader's tests, sourced by them
# once their tools are checked: a private session bus (the script runs itself again
# inside dbus-run-session), a work folder with the player's folder $GAME in it, a
# clean-up that ends everything in PIDS with the helpers each started, poll, and
# start_x_and_accessibility_bus for Xvfb and the accessibility bus with its registry.
# The sourcing script defines fail; WORK_PREFIX names its work folder.

if [ -z "${PIKORAN_IN_SESSION:-}" ]; then
    export PIKORAN_IN_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0

WORK=$(mktemp -d "${TMPDIR:-/tmp}/${WORK_PREFIX:-a11y}.XXXXXX")
GAME=$WORK/pikoran
PIDS=()
# Ends what this test started, newest first, each by its id (and the helpers the
# accessibility bus launcher or a screen reader started in turn).
cleanup() {
    local i pid child grandchild
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
        pid=${PIDS[i]}
        for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
            for grandchild in $(ps -o pid= --ppid "$child" 2>/dev/null); do kill "$grandchild" 2>/dev/null || true; done
            kill "$child" 2>/dev/null || true
        done
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK" 2>/dev/null; } || true
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS" "$GAME" "$WORK/run"
chmod 700 "$WORK/run"
export XDG_RUNTIME_DIR=$WORK/run

# poll SECONDS DESCRIPTION COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(( $(date +%s) + seconds ))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "waited ${seconds} s for $what"
        sleep 0.2
    done
}

# A private X server (DISPLAY set to it), then the accessibility bus and its
# registry, as a desktop session starts them.
start_x_and_accessibility_bus() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    PIDS+=($!)
    poll 20 "Xvfb to start" test -s "$WORK/display"
    export DISPLAY=":$(head -n1 "$WORK/display")"
    "$LAUNCHER" --launch-immediately --a11y=1 >"$WORK/launcher.log" 2>&1 &
    PIDS+=($!)
    bus_ready() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
    poll 20 "the accessibility bus" bus_ready
}
