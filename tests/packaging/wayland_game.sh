#!/usr/bin/env bash
# Run inside a clean root where the package is installed: a headless sway with no
# XWayland, the game started as a Wayland session starts it (XDG_SESSION_TYPE, no
# QT_QPA_PLATFORM), a native Wayland window, and a game won by keys alone (wtype).
# A problem file of the player's own where both orders of the word are right makes
# every question a win, so ten right answers must leave a new best in hi.dat.
# Started as root, it plays as a new user: sway refuses to run as root.
set -uo pipefail
if [ "$(id -u)" = 0 ]; then
    useradd --create-home --shell /bin/sh player || exit 1
    install -d -m 700 -o player -g player /run/wayland-session
    exec runuser -u player -- env -i PATH="$PATH" bash "$0"
fi
export LANG=C.UTF-8 HOME=$(getent passwd "$(id -un)" | cut -d: -f6) XDG_RUNTIME_DIR=/run/wayland-session
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; for log in /tmp/sway.log /tmp/game.log; do echo "--- $log"; tail -n 20 "$log"; done; exit 1; }
poll() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

cat >/tmp/sway.conf <<'CONF'
xwayland disable
output HEADLESS-1 resolution 1280x800
CONF
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c /tmp/sway.conf >/tmp/sway.log 2>&1 &
poll 30 sh -c 'ls "$XDG_RUNTIME_DIR" | grep -q "^wayland-[0-9]*$"' || die "sway did not start"
export WAYLAND_DISPLAY=$(ls "$XDG_RUNTIME_DIR" | grep -m1 '^wayland-[0-9]*$')
export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n1)
export XDG_SESSION_TYPE=wayland

game=$HOME/.local/share/pikoran
mkdir -p -m 700 "$HOME/.local" "$HOME/.local/share" "$game"
printf 'ab,ba\r\n' >"$game/aaa.txt"   # the file list's first row
pikoran >/tmp/game.log 2>&1 &
tree() { swaymsg -r -t get_tree 2>/dev/null | tr -d ' \n'; }
poll 30 sh -c 'swaymsg -r -t get_tree 2>/dev/null | tr -d " \n" | grep -q "\"app_id\":\"pikoran\""' ||
    die "no Wayland window of the game's (did it fall back to X11?)"
tree | grep -q '"shell":"xdg_shell"' || fail "the window is not a native Wayland (xdg-shell) one"
echo "ok: a native Wayland window (xdg_shell) on sway"
[ "$(cat "$game/hi.dat")" = 0 ] || fail "the new record is not 0"

# One virtual keyboard for the whole game: each wtype is a keyboard of its own, and
# a keyboard that comes and goes loses the window's focus with it.
# The file list (a move loads the row it reaches: to the end and back to aaa.txt),
# then back to "はじめる".
keys=(-s 1000 -k F3 -s 300 -k End -s 300 -k Home -s 300 -k Escape -s 300)
for _ in $(seq 10); do
    keys+=(-k Return -s 1800)                             # はじめる; the letters drop in
    keys+=(-k Tab -s 200 -k Tab -s 200 -k Return -s 600)  # "できたよ!!"
    keys+=(-k Escape -s 300)
done
wtype "${keys[@]}" || fail "wtype"
poll 10 sh -c "[ \"\$(head -c 1 '$game/hi.dat')\" != 0 ]" ||
    fail "no new best after ten right answers by keys: $(od -c "$game/hi.dat" | head -n 2)"
echo "ok: ten questions won by keys, best now $(head -n 1 "$game/hi.dat" | tr -d '\r')"
grep -i 'xcb\|could not' /tmp/game.log && fail "the game's log names X11 or a failure"

[ "$failures" -eq 0 ] || { echo "--- sway"; tail -n 20 /tmp/sway.log; exit 1; }
echo "the game plays on Wayland"
