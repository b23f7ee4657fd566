#!/usr/bin/env bash
# Typing Japanese through a real input method, with its anthy engine in hiragana
# mode: ibus or fcitx5 on a private session bus beside the real program on a private
# X server, played with xdotool key events. Checked: Space deals although the input
# method is on, a digit picks a letter, a kana answer typed in romaji ("pi", "ko")
# is judged right, and what is being composed shows on the board (kept as
# artifacts/composing.png); kana from a kana layout's keys (ひ ゜ こ) arrange the board
# too; and while a candidate list is open, a digit chooses a candidate and picks no
# board letter.
#
#   input_method.sh PIKORAN_BINARY ARTIFACT_DIR ibus|fcitx5
#
# Exits 77 (skipped) when Xvfb, xdotool, the input method or its anthy engine is missing.
set -euo pipefail

if [ $# -ne 3 ] || { [ "$3" != ibus ] && [ "$3" != fcitx5 ]; }; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR ibus|fcitx5" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2 FRAMEWORK=$3
case $FRAMEWORK in
ibus)
    readonly NEEDED="ibus-daemon ibus" FILES="/usr/libexec/ibus-engine-anthy /usr/libexec/ibus-memconf" ;;
fcitx5)
    readonly NEEDED="fcitx5 fcitx5-remote"
    FILES="$(find /usr/lib -path '*fcitx5/anthy.so' -print -quit 2>/dev/null)"
    FILES="${FILES:-/usr/lib/fcitx5/anthy.so} $(find /usr/lib -name libfcitx5platforminputcontextplugin.so -path '*qt6*' -print -quit 2>/dev/null)"
    readonly FILES ;;
esac
for tool in $NEEDED dbus-run-session iconv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
for file in $FILES; do
    [ -e "$file" ] || { echo "SKIP: $file is missing (scripts/setup.sh installs $FRAMEWORK and its anthy engine)"; exit 77; }
done
[ "$FRAMEWORK" != fcitx5 ] || [ -n "$(echo $FILES | cut -d' ' -f2)" ] ||
    { echo "SKIP: fcitx5's Qt 6 module is missing (scripts/setup.sh installs fcitx5-frontend-qt6)"; exit 77; }

# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_for_checks import convert compare
# Inside a private session bus, from here on: the input method lives on it.
in_private_session "$@"
# ibus's anthy engine is a Python program for Debian's own Python.
export PATH=/usr/bin:/bin:$PATH
begin e2e --home
start_x

# ---- the input method with anthy, switched on in hiragana, as a Japanese desktop has it
mkdir -p "$XDG_CONFIG_HOME"
if [ "$FRAMEWORK" = ibus ]; then
    export GSETTINGS_BACKEND=keyfile
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf '[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n' >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    ibus-daemon --panel=disable --xim --config=/usr/libexec/ibus-memconf >"$WORK/im.log" 2>&1 &
    track $!
    ibus_up() { local address; address=$(ibus address 2>/dev/null) && [ -n "$address" ] && [ "$address" != "(null)" ]; }
    poll 20 "ibus to start" ibus_up
    anthy_on() { ibus engine anthy >>"$WORK/im.log" 2>&1 || true; ibus engine 2>/dev/null | grep -qx anthy; }
    poll 30 "the anthy engine" anthy_on
    export QT_IM_MODULE=ibus IBUS_ADDRESS
    IBUS_ADDRESS=$(ibus address)
else
    # One group: the US keyboard, and anthy, which the player switches on.
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' 'DefaultIM=anthy' '' \
        '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' '' '[Groups/0/Items/1]' 'Name=anthy' 'Layout=' '' \
        '[GroupOrder]' '0=Default' >"$XDG_CONFIG_HOME/fcitx5/profile"
    fcitx5 >"$WORK/im.log" 2>&1 &
    track $!
    # Asked of the bus itself: fcitx5-remote would have the bus start a second fcitx5
    # while the first is still coming up, and the two race for the name.
    fcitx_up() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true'
    }
    poll 20 "fcitx5 to start" fcitx_up
    export QT_IM_MODULE=fcitx
fi
say "$FRAMEWORK runs"

# ---- the player's folder ------------------------------------------------------------
make_game "$GAME"
printf 'ぴこ\r\n' | iconv -f UTF-8 -t CP932 >"$GAME/a_kana.txt"
printf 'Q\r\n' >"$GAME/b_letter.txt"
printf '会社\r\n' | iconv -f UTF-8 -t CP932 >"$GAME/c_kanji.txt"
start_game
if [ "$FRAMEWORK" = fcitx5 ]; then
    # fcitx5 starts on the keyboard; the player switches anthy on for the window.
    # (Asked again until the window's input context has reached fcitx5.)
    anthy_active() {
        fcitx5-remote -o 2>/dev/null || true
        [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && [ "$(fcitx5-remote -n 2>/dev/null)" = anthy ]
    }
    poll 20 "anthy to be on in fcitx5" anthy_active
fi

readonly BLUE=0000FF AQUA=00FFFF YELLOW=FFFF00
panel_in_row_is() { [ "$(px $((40 + 48 * $1)) 216)" = "$2" ]; }
letters_in_row() {
    snap
    local i
    for ((i = 0; i < $2; i++)); do panel_in_row_is "$i" "$1" || return 1; done
    ! panel_in_row_is "$2" "$1"
}
# The composition's box: yellow, under the board's first place (client 32..80, 266..290).
composition_shown() {
    snap
    local x y
    for ((x = 34; x < 60; x += 2)); do
        for ((y = 268; y < 288; y += 2)); do [ "$(px "$x" "$y")" = "$YELLOW" ] && return 0; done
    done
    return 1
}
key() { xdotool key --delay 150 "$@"; sleep 0.4; }
poll 20 "the title board" letters_in_row "$BLUE" 10

# ---- Space deals with the input method on -------------------------------------------
key F3 End Home Escape     # a_kana.txt is read; "はじめる" has the focus again
key space
poll 20 "Space to deal (two blue letters)" letters_in_row "$BLUE" 2
! composition_shown || fail "Space went into the input method"
say "Space dealt"

# ---- a digit picks a letter, the same digit puts it back -----------------------------
key 1
picked() { snap && panel_in_row_is 0 "$AQUA"; }
poll 10 "1 to pick the first letter" picked
key 1
! composition_shown || fail "a digit went into the input method"
say "1 picked the first letter and put it back"

# ---- the answer in romaji: the composition shows, Enter commits it ------------------
key p i
poll 10 "the composition on the board" composition_shown
keep composing
key Return                 # commits ぴ; the board takes it
poll 10 "the composition to go" eval '! composition_shown'
key k o Return             # こ
key Tab Tab Return         # "できたよ!!": nothing is composed, so Enter presses it
poll 10 "ぴこ to be judged right (aqua)" letters_in_row "$AQUA" 2
keep judged
say "ぴこ typed in romaji through $FRAMEWORK's anthy was judged right"

# ---- kana from the keys of a kana layout, the voicing mark after the plain kana ------
key Escape space
poll 20 "the next question (two blue letters)" letters_in_row "$BLUE" 2
key kana_HI semivoicedsound kana_KO
! composition_shown || fail "kana from the keys went into the input method"
key Tab Tab Return
poll 10 "ひ゜こ from kana keys to be judged right (aqua)" letters_in_row "$AQUA" 2
say "kana keys arranged ぴこ"

# ---- a digit that chooses a candidate is the input method's -------------------------
key F3 End Escape           # c_kanji.txt
key space
poll 20 "the kanji question (two blue letters)" letters_in_row "$BLUE" 2
key s h a k a i space space  # converted, then the candidate list
poll 10 "the conversion on the board" composition_shown
key 2
snap
keep candidate
! panel_in_row_is 0 "$AQUA" && ! panel_in_row_is 1 "$AQUA" ||
    fail "the digit that chose a candidate picked a board letter too"
key Return
poll 10 "the conversion to be committed" eval '! composition_shown'
# The commit may have moved a letter, which stays aqua as every move's target does;
# a picked letter is one raised above the row: both must rest at the row's foot.
resting() {
    snap
    local i colour
    for ((i = 0; i < $1; i++)); do
        colour=$(px $((40 + 48 * i)) 250)
        [ "$colour" = "$BLUE" ] || [ "$colour" = "$AQUA" ] || return 1
    done
}
resting 2 || fail "a letter is still picked after the candidate was committed"
say "2 chose a candidate and picked no letter"

stop_game
say "PASS"
