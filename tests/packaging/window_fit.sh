#!/usr/bin/env bash
# The whole form fits its window under a real window manager (openbox on Xvfb) at each
# scale a desktop sets: the window gets the form's full scaled size, so the scroll
# area shows no scroll bar and cuts nothing off the right or bottom edge.
#
#   window_fit.sh PIKORAN [FACTOR...]        (default: 1 1.25 1.5 1.75 2)
#
# Each factor is tried three ways (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, and
# QT_FONT_DPI for the whole ones and 1.5). Exits 77 (skipped) when Xvfb, openbox or
# xwininfo is missing.
set -uo pipefail
readonly GAME=$1
shift
factors=("$@")
[ ${#factors[@]} -gt 0 ] || factors=(1 1.25 1.5 1.75 2)
readonly WIDTH=536 HEIGHT=370   # the form's client area at 100 %

# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
need Xvfb openbox xwininfo xdotool
begin window-fit --home
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
start_x 1600x1200x24
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_AUTO_SCREEN_SCALE_FACTOR
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
track $!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.2; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "FAIL: openbox did not start"; exit 1; }

# check NAME FACTOR VAR=VALUE: starts the game with the setting, reads the size the
# window manager gave its window, and closes it.
check() {
    local name=$1 factor=$2 setting=$3 wid size want_w want_h
    env QT_QPA_PLATFORM=xcb "$setting" "$GAME" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    APP_PID=$GAME_PID
    wid=$(window_of "$GAME_PID" 'ピコランポロリン' 30)
    if [ -z "$wid" ]; then
        fail "$name: the window did not show: $(head -c 300 "$WORK/game.log")"
    else
        sleep 1   # the window manager's answer to the size hints
        size=$(xwininfo -id "$wid" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
        # the form's size in device pixels, rounded as Qt rounds it
        want_w=$(awk -v s="$WIDTH" -v f="$factor" 'BEGIN {printf "%d", s * f + 0.5}')
        want_h=$(awk -v s="$HEIGHT" -v f="$factor" 'BEGIN {printf "%d", s * f + 0.5}')
        if [ "${size%x*}" -lt "$want_w" ] || [ "${size#*x}" -lt "$want_h" ]; then
            fail "$name: the window is $size, the form needs ${want_w}x${want_h}: scroll bars cut it"
        else
            echo "ok: $name: $size"
        fi
    fi
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID="" APP_PID=""
}

for factor in "${factors[@]}"; do
    check "QT_SCALE_FACTOR=$factor" "$factor" "QT_SCALE_FACTOR=$factor"
    check "QT_SCREEN_SCALE_FACTORS=$factor" "$factor" "QT_SCREEN_SCALE_FACTORS=$factor"
    case $factor in 1 | 1.5 | 2)
        dpi=$(awk -v f="$factor" 'BEGIN {printf "%d", 96 * f}')
        check "QT_FONT_DPI=$dpi" "$factor" "QT_FONT_DPI=$dpi" ;;
    esac
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the form fits at every scale"
