# shellcheck shell=bash
# What the shell tests of the real program share: a work folder of the test's own, a
# private X server, session bus, accessibility bus and sound server, the program
# started in a fresh player's folder, keys, clicks and snapshots of its window, and a
# clean-up that ends everything the test started.
#
# Source it, then call begin once (after in_private_session, where the test needs a
# session bus). Every process a test starts carries PIKORAN_E2E_SESSION in its
# environment, also those started in turn by a bus or a daemon that detached itself;
# the clean-up ends each of them by its id: SIGTERM, then SIGKILL after a grace
# period for those that ignore it.
#
# Sets WORK (removed at exit), DISPLAY, APP_PID, WID. The test may define fail again
# after sourcing (to count failures instead of stopping at the first).

readonly SKIPPED=77
# The ctest run may ask Qt for its offscreen platform; these tests need a real X server.
export QT_QPA_PLATFORM=xcb
# xdotool matches the Japanese title only in a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# need TOOL...: skips the test when one is not installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit $SKIPPED; }
    done
}
# need_for_checks TOOL...: fails the test when one is missing (they are always installed).
need_for_checks() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
    done
}

# in_private_session "$@": runs the test again inside a session bus of its own; the
# bus and what it starts carry the session's mark.
in_private_session() {
    if [ -z "${PIKORAN_IN_SESSION:-}" ]; then
        export PIKORAN_IN_SESSION=1
        export PIKORAN_E2E_SESSION="${PIKORAN_E2E_SESSION:-$$-$(date +%s%N)}"
        # (A container may not let the bus raise its limit of open files: it says so.)
        exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
    fi
}

START_NS=$(date +%s%N)
say() { printf '[%5.1fs] %s\n' "$(( ($(date +%s%N) - START_NS) / 1000000 ))e-3" "$*"; }

fail() {
    echo "FAIL: $*"
    if [ -n "${WID:-}" ]; then import -window root "$ARTIFACTS/failure.png" 2>/dev/null || true; fi
    if [ -f "${WORK:-}/app.log" ]; then echo "--- program output:"; cat "$WORK/app.log"; fi
    exit 1
}

# poll SECONDS DESCRIPTION COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(( $(date +%s%N) + seconds * 1000000000 ))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || { fail "waited ${seconds} s for $what"; return 1; }
        sleep 0.2
    done
}

# begin PREFIX: the work folder (a private XDG_RUNTIME_DIR in it; HOME too with
# --home), a fresh ARTIFACTS folder when the test names one, and the clean-up.
begin() {
    export PIKORAN_E2E_SESSION="${PIKORAN_E2E_SESSION:-$$-$(date +%s%N)}"
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    : "${GAME:=$WORK/pikoran}"
    PIDS=() APP_PID="" WID=""
    trap end_started EXIT
    # A test run that is stopped (a ctest time-out) still ends what it started.
    trap 'exit 143' TERM INT HUP
    if [ -n "${ARTIFACTS:-}" ]; then rm -rf "$ARTIFACTS"; mkdir -p "$ARTIFACTS"; fi
    mkdir -m 700 "$WORK/run"
    export XDG_RUNTIME_DIR=$WORK/run
    if [ "${2:-}" = --home ]; then
        mkdir -p "$WORK/home"
        export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_CACHE_HOME=$WORK/home/.cache \
            XDG_STATE_HOME=$WORK/home/.state XDG_DATA_HOME=$WORK/home/.local/share
    fi
    to_session_bus XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_DATA_HOME
}

# to_session_bus VAR...: what the private session bus starts on demand gets these too.
to_session_bus() {
    [ -n "${PIKORAN_IN_SESSION:-}" ] || return 0
    local var set=()
    for var in "$@"; do [ -n "${!var:-}" ] && set+=("$var"); done
    dbus-update-activation-environment "${set[@]}" 2>/dev/null || true
}

# track PID: ended by the clean-up, newest first, before the sweep.
track() { PIDS+=("$1"); }

# A process that has ended stays a zombie until waited for: count that as gone.
alive() { [ -r "/proc/$1/stat" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

# parent_of PID: sets PARENT to the id of PID's parent.
parent_of() {
    local stat
    read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
    # The command's name (in brackets) may hold spaces: the fields after it count.
    read -r _ PARENT _ <<<"${stat##*) }"
}

# The ids of the processes that carry this test's mark, but for this shell, its
# ancestors and the session bus that dbus-run-session ends itself once we have gone.
# (grep runs without the mark, so it never finds itself.)
marked() {
    local list=$WORK/.marked pid keep=" $$ $BASHPID " p=$$
    while [ "$p" -gt 1 ] && parent_of "$p"; do p=$PARENT; keep+="$p "; done
    env -u PIKORAN_E2E_SESSION grep -lzxF "PIKORAN_E2E_SESSION=$PIKORAN_E2E_SESSION" /proc/[0-9]*/environ >"$list" 2>/dev/null || true
    while IFS=/ read -r _ _ pid _; do
        [[ "$keep" == *" $pid "* ]] && continue
        parent_of "$pid" || continue
        [ -n "${PIKORAN_IN_SESSION:-}" ] && [ "$PARENT" = "$PPID" ] && continue
        alive "$pid" && echo "$pid"
    done <"$list"
}

# end_all PID...: SIGTERM, and SIGKILL for what is still there after two seconds.
end_all() {
    local pid i left
    [ $# -gt 0 ] || return 0
    kill -TERM "$@" 2>/dev/null
    for ((i = 0; i < 20; i++)); do
        left=0
        for pid in "$@"; do alive "$pid" && { left=1; break; }; done
        [ "$left" = 1 ] || return 0
        sleep 0.1
    done
    for pid in "$@"; do alive "$pid" && kill -KILL "$pid" 2>/dev/null; done
    return 0
}

# The clean-up: what the test tracked (the program before its X server), then every
# marked process, until none is left (a dying client may have started another).
end_started() {
    local i pids
    set +e
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do end_all "${PIDS[i]}"; done
    [ -z "$APP_PID" ] || end_all "$APP_PID"
    if [ -n "${WORK:-}" ] && [ -d "$WORK" ]; then
        for _ in 1 2 3; do
            mapfile -t pids < <(marked)
            [ ${#pids[@]} -gt 0 ] || break
            end_all "${pids[@]}"
        done
        # A helper may still be writing in the folder for a moment: try again, and
        # never let the clean-up decide the test.
        rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK" 2>/dev/null; } || true
    fi
}

# start_x [SIZE]: a private X server (DISPLAY set to it).
start_x() {
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    track $!
    poll 20 "Xvfb to start" test -s "$WORK/display" || exit 1
    export DISPLAY=":$(head -n1 "$WORK/display")"
}

readonly A11Y_LAUNCHER=/usr/libexec/at-spi-bus-launcher
# start_accessibility_bus: the accessibility bus and its registry on the session bus,
# as a desktop session starts them.
start_accessibility_bus() {
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
    "$A11Y_LAUNCHER" --launch-immediately --a11y=1 >"$WORK/launcher.log" 2>&1 &
    track $!
    bus_ready() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
    poll 20 "the accessibility bus" bus_ready || exit 1
}

# start_sound_server [SINK]: PulseAudio with one null sink (the default), its socket
# in the private XDG_RUNTIME_DIR, for every client of the test (PULSE_SERVER).
start_sound_server() {
    local sink=${1:-test}
    mkdir -p "$XDG_RUNTIME_DIR/pulse"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=warn \
        -L "module-null-sink sink_name=$sink" -L "module-suspend-on-idle timeout=1" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
        >"$WORK/server.log" 2>&1 &
    track $!
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
    to_session_bus PULSE_SERVER
    poll 20 "the sound server" pactl info >/dev/null 2>&1 || exit 1
    poll 10 "the default sink" pactl set-default-sink "$sink" || exit 1
}

# make_game FOLDER: the program and a record file in a fresh folder; GAME names it.
make_game() {
    GAME=$1
    mkdir -p "$GAME"
    cp "$BINARY" "$GAME/pikoran"
    printf '0\r\n' >"$GAME/hi.dat"
}

# window_of PID TITLE SECONDS: the id of a visible window of PID whose name matches.
window_of() { timeout "$3" xdotool search --sync --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1; }

# start_game [LAUNCHER...]: starts the program in GAME (by way of LAUNCHER) and waits
# for its window (WID), which gets the keyboard (there is no window manager to give it).
start_game() {
    (cd "$GAME" && exec "$@" ./pikoran) >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    WID=$(window_of "$APP_PID" 'ピコランポロリン' 20)
    [ -n "$WID" ] || fail "the window did not appear"
    xdotool windowfocus --sync "$WID"
}

stop_game() {
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID="" WID=""
}

SHOT=${TMPDIR:-/tmp}/unset.png
snap() { SHOT=$WORK/now.png; import -window "$WID" "$SHOT"; }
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
