#!/usr/bin/env bash
# A whole game by ear: Debian's own Orca runs on a private accessibility bus beside
# the real program on a private X server, the game is played with keys alone, and
# what Orca would have said is read back from its debug log (every utterance is
# logged there as "SPEECH OUTPUT", spoken or not).
#
#   orca_game.sh PIKORAN_BINARY ARTIFACT_DIR
#
# Checked: the deal (its letters first), a pick and a move with their letters and
# places, the wrong answer's remark, the key list (F1), the state on request (F7),
# the answer after giving up and never before, a time-up, the countdown at its marks
# only (no "percent" every few seconds), the final score, and the window heard as a
# frame; the pace without a clock, reached by keys and said at the deal; the hint
# (F5) heard then and never before, and the hinted question scoring half its points
# in hi.dat. Then with the real voice: the game's speech turned into phonemes by
# espeak-ng's Japanese voice, where look-alike letters dealt on one board (お/ょ,
# あ/ゃ, つ/っ, 会/回, ア/あ) must sound different and nothing the game says may make
# the voice switch to English.
#
# Exits 77 (skipped) when Xvfb, xdotool, the accessibility bus or Orca is missing.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PIKORAN_BINARY ARTIFACT_DIR" >&2
    exit 2
fi
readonly BINARY=$1 ARTIFACTS=$2
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool dbus-run-session dbus-send orca pulseaudio pactl espeak-ng iconv
[ -x "$A11Y_LAUNCHER" ] || { echo "SKIP: at-spi2-core is not installed (scripts/setup.sh installs it)"; exit $SKIPPED; }

# A desktop session of the test's own, from here on: its session bus, runtime folder
# and home, where Orca, the accessibility bus and speech-dispatcher (which Orca starts)
# keep their sockets and settings, and a sound server with a null sink, which
# speech-dispatcher's voices wait for.
in_private_session "$@"
begin orca --home
mkdir -p "$GAME" "$WORK/orca-prefs" "$WORK/bin"
start_sound_server
# Orca refuses to start beside another Orca of its user anywhere on the machine (it
# asks pgrep): only the Orcas of this session count here.
cat >"$WORK/bin/pgrep" <<'SH'
#!/bin/sh
for pid in $(/usr/bin/pgrep "$@"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "PIKORAN_E2E_SESSION=$PIKORAN_E2E_SESSION" && echo "$pid"
done
exit 0
SH
chmod 755 "$WORK/bin/pgrep"

readonly LOG=$WORK/orca-debug.log
fail() {
    echo "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && import -window root "$ARTIFACTS/failure.png" 2>/dev/null || true
    [ -f "$LOG" ] && { echo "--- what Orca said:"; spoken; cp "$LOG" "$ARTIFACTS/"; }
    [ -f "$WORK/app.log" ] && { echo "--- program output:"; cat "$WORK/app.log"; }
    [ -n "${DEBUG_HANG:-}" ] && { ps -eo pid,stat,wchan:32,cmd | grep -E "orca|pikoran|registryd" | grep -v grep; gdb -p "$APP_PID" -batch -ex "thread apply all bt 8" 2>/dev/null | grep -E "^#|^Thread" | head -40; }
    exit 1
}

# Every utterance so far, one a line ("a b" for 'a b'), the key list's lines joined.
spoken() {
    [ -f "$LOG" ] || return 0
    perl -0777 -ne 'while (/SPEECH OUTPUT: \x27(.*?)\x27/sg) { (my $t = $1) =~ s/\n/ /g; print "$t\n" }' "$LOG"
}
# Utterances since mark N (a count of utterances taken by `mark`).
mark() { spoken | wc -l; }
since() { spoken | tail -n +"$(( $1 + 1 ))"; }
heard_since() { since "$1" | grep -qF -- "$2"; }
wait_heard() { poll "$3" "Orca to say \"$2\"" heard_since "$1" "$2"; }
# Keys to whatever has the focus, one at a time: each goes by way of Orca (it hears
# every key first) before the program gets it.
# A key that reaches Orca while it is still busy with the last one can be late for
# the program, so each waits until Orca's log has stopped growing.
settle() {
    local size=-1 now quiet=0
    while [ "$quiet" -lt 3 ]; do
        now=$(stat -c %s "$LOG")
        if [ "$now" = "$size" ]; then quiet=$((quiet + 1)); else quiet=0; size=$now; fi
        sleep 0.1
    done
}
key() {
    local k
    for k in "$@"; do
        settle
        xdotool key "$k"
        sleep 0.2
    done
}
# The name a letter of the word files is spoken by.
nm() {
    case $1 in X) echo "おおもじ エックス" ;; Y) echo "おおもじ ワイ" ;; Z) echo "おおもじ ゼット" ;; *) fail "no name for $1" ;; esac
}
# A row of letters ("ZXY") as the voice is given it: each name followed by a pause.
row() {
    local i out=
    for ((i = 0; i < ${#1}; i++)); do out+="$(nm "${1:i:1}")、"; done
    echo "$out"
}
typed() {
    local i
    for ((i = 0; i < ${#1}; i++)); do key "${1:i:1}"; done
}

# ---- the player's folder: one word with one answer -------------------------------
cp "$BINARY" "$GAME/pikoran"
printf '0\r\n' >"$GAME/hi.dat"
printf 'XYZ\r\n' >"$GAME/a_word.txt"
printf 'XYZ\tおわりの三文字\n' >"$GAME/a_word.hints"
printf 'Q\r\n' >"$GAME/b_letter.txt"
# Letters a voice might say alike, on one board.
printf 'おょあゃつっ会回ア?\r\n' | iconv -f UTF-8 -t CP932 >"$GAME/z_pairs.txt"

start_x
start_accessibility_bus
start_game

# Orca's own customizations file: its debug log written line by line as it speaks
# (the log is read while Orca runs), and only from the "info" level up, where each
# utterance is logged, so that the log doesn't slow it down.
cat >"$WORK/orca-prefs/orca-customizations.py" <<'PY'
import orca.debug
orca.debug.debugLevel = orca.debug.LEVEL_INFO
if orca.debug.debugFile:
    orca.debug.debugFile = open(orca.debug.debugFile.name, "a", buffering=1, encoding="utf-8")
PY
PATH=$WORK/bin:$PATH orca --user-prefs "$WORK/orca-prefs" --debug-file "$LOG" >"$WORK/orca.out" 2>&1 &
track $!
poll 60 "Orca to start" heard_since 0 "Screen reader on."
# Orca starts by presenting the window that has the focus: a frame, with its title.
poll 20 "Orca to present the window" heard_since 0 "ピコランポロリンVer1.0 frame"
# It goes on to what looks focused to it; give it a moment to settle after that.
sleep 3
say "Orca is running and has met the window as a frame"

# ---- question 1: the deal, a pick and a move, a wrong answer, then the right one ----
key F3 End Home Escape     # the file list: a_word.txt is chosen and read
# No clock: the speed list's text cleared. Every question but the third is played
# so, so the bar stays at 59 and the score is known to the point.
untimed() { key F4 End BackSpace BackSpace BackSpace BackSpace Escape; }
untimed
m=$(mark)
key Return                 # "はじめる" has the focus
wait_heard "$m" "、 もんだい 1。 とけいなしだよ" 20
# The deal says its letters first, by name (after Orca's own word for a
# notification): "ZXY" becomes "Z X Y".
board=$(since "$m" | grep -a -o '^.*、 もんだい 1。' | head -n1 |
    sed -e 's/^notification //; s/ もんだい 1。//; s/おおもじ エックス/X/g; s/おおもじ ワイ/Y/g; s/おおもじ ゼット/Z/g; s/、/ /g; s/ $//')
[[ $board =~ ^[XYZ]\ [XYZ]\ [XYZ]$ ]] || fail "the deal did not start with its three letters: '$board'"
say "dealt, and heard: $board"
# The board as dealt may read XYZ by chance: a move then makes it wrong.
m=$(mark)
key 1
wait_heard "$m" "$(nm "${board:0:1}")、 1 ばんめ" 10
key 2
wait_heard "$m" "$(nm "${board:0:1}") を 2 ばんめ へ。 $(row "${board:2:1}${board:0:1}${board:4:1}")" 10
now="${board:2:1}${board:0:1}${board:4:1}"
if [ "$now" = XYZ ]; then key 1 2; now="${board:0:1}${board:2:1}${board:4:1}"; fi
say "a pick and a move were heard with their letters and places; the board reads $now"
m=$(mark)
key Tab Tab Return         # "できたよ!!"
wait_heard "$m" "ちがうよー" 10
# Each button the focus lands on says the board as it is.
heard_since "$m" "ボード: $(row "$now")" || fail "the focused button did not say the board"
say "the wrong answer's remark was heard; the focus says the board"

! spoken | grep -aq "おわりの三文字" || fail "the hint was said before F5"
m=$(mark)
key F5
wait_heard "$m" "ヒント: おわりの三文字" 10
say "F5: the hint was heard, and not before"

# The keys, from the focus: F1 says where they are, and F1 says them.
heard_since 0 "エフ 1: キーのいちらん" || fail "no button told where the keys are"
m=$(mark)
key F1
wait_heard "$m" "ばんめのもじをクリック" 10
key F1
say "F1 lists the keys"
m=$(mark)
key F7
wait_heard "$m" "もんだい 1。 とけいなし。 " 10
wait_heard "$m" "ボード $(row "$now") つぎの もじ 1 ばんめ" 10
say "F7 says the question, the time left, the score and the board"

m=$(mark)
typed XYZ
key Return                 # "できたよ!!" still has the focus
wait_heard "$m" "やるね" 10
say "typed XYZ, judged right"

# ---- question 2: give up; the answer is said then, and never before -----------------
key Escape
m=$(mark)
key Return
wait_heard "$m" " もんだい 2。" 20
! spoken | grep -aq "こたえ" || fail "the answer was said before giving up"
key Tab Return             # "まいった"
wait_heard "$m" "まいったか。 こたえ $(row XYZ)" 10
say "gave up: the remark and the answer were heard"

# ---- question 3: the time runs out at the fastest pace --------------------------------
key F4 1 Escape            # "100": six seconds
m=$(mark)
key Return
wait_heard "$m" " もんだい 3。" 20
wait_heard "$m" "のこりじかん はんぶん" 20
wait_heard "$m" "じかんぎれー" 20
! spoken | grep -aq percent || fail "the countdown was spoken as a progress bar"
say "time-up heard, the countdown only at its marks"

# ---- questions 4 to 10, typed right at a calm pace, to the final score ----------------
untimed
for q in 4 5 6 7 8 9 10; do
    m=$(mark)
    key Return
    wait_heard "$m" " もんだい $q。 とけいなしだよ" 20
    typed XYZ
    key Tab Tab Return
    wait_heard "$m" "やるね" 10
    key Escape
done
record_written() { [ "$(head -n1 "$GAME/hi.dat" | tr -d '\r')" != 0 ]; }
poll 10 "hi.dat to be written" record_written
best=$(head -n1 "$GAME/hi.dat" | tr -d '\r')
# At 59 steps left with no pace bonus a three-letter word is worth 8900: half of it
# for the hinted first question, none for the second and third, whole for the rest.
[ "$best" = $(( 8900 / 2 + 7 * 8900 )) ] || fail "hi.dat holds $best, not the score with one hinted question"
wait_heard 0 "ただいまの きろく $best" 10
say "the final score $best was heard: the hinted question scored half"

# ---- the real voice: look-alike letters sound different -------------------------------
key F3 End Escape          # z_pairs.txt, the last file
m=$(mark)
key Return
wait_heard "$m" "、 もんだい 1。" 20
pairs=$(since "$m" | grep -a -o '^.*、 もんだい 1。' | head -n1 | sed 's/^notification //; s/、 もんだい 1。//')
mapfile -t names < <(sed 's/、/\n/g' <<<"$pairs")
[ "${#names[@]}" -eq 9 ] || fail "the board of nine was said as ${#names[@]} names: $pairs"
: >"$ARTIFACTS/phonemes.txt"
for name in "${names[@]}"; do
    printf '%s\t%s\n' "$name" "$(espeak-ng -v ja -x -q "$name" | tr -d '\n')" >>"$ARTIFACTS/phonemes.txt"
done
alike=$(awk -F'\t' '{print $2}' "$ARTIFACTS/phonemes.txt" | sort | uniq -d)
[ -z "$alike" ] || fail "letters of one board sound alike: $alike ($(cat "$ARTIFACTS/phonemes.txt"))"
say "the nine letters sound different: $(awk -F'\t' '{print $2}' "$ARTIFACTS/phonemes.txt" | tr '\n' ' ')"

# Nothing the game says switches the voice to English (a kanji read as "Chinese
# letter" does): each utterance in Japanese that holds no Latin letter of Orca's own.
while IFS= read -r line; do
    LC_ALL=C grep -q '[A-Za-z]' <<<"$line" && continue
    grep -qP '[\x{3041}-\x{30FF}]' <<<"$line" || continue
    if espeak-ng -v ja -x -q "$line" | grep -q '(en)'; then fail "the voice switched to English on: $line"; fi
done < <(spoken)
say "no utterance of the game's made the voice switch language"

spoken >"$ARTIFACTS/spoken.txt"
echo "PASS"
