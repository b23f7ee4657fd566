#!/usr/bin/env python3
"""Spoken names for every letter of code page 932, written as a C++ table.

A Japanese voice reads a small kana like its large form, says nothing for most
symbols and switches to English for Latin letters and kanji, so each letter gets a
name in kana that no other letter shares: "ちいさい よ", "カタカナ ア", "エー",
and a kanji by a common word that holds it ("かいしゃ の かい"), taken from
EDICT's (P) words and kanjidic's readings. Standard library only; the output
depends on the inputs alone.

usage: letter_names.py OUT.cpp [KANJIDIC EDICT]
"""
import sys
import unicodedata

HIRA_SMALL = {c: chr(ord(c) + 1) for c in "ぁぃぅぇぉっゃゅょゎ"}
HIRA_SMALL.update({"ゕ": "か", "ゖ": "け"})
# Letters the voice reads like another one: named by a word they are known by.
HIRA_SPECIAL = {
    "を": "わをん の を",
    "ぢ": "はなぢ の ぢ",
    "づ": "みかづき の づ",
    "ゐ": "わぎょう の い",
    "ゑ": "わぎょう の え",
}
LATIN = ["エー", "ビー", "シー", "ディー", "イー", "エフ", "ジー", "エイチ", "アイ", "ジェー",
         "ケー", "エル", "エム", "エヌ", "オー", "ピー", "キュー", "アール", "エス", "ティー",
         "ユー", "ブイ", "ダブリュー", "エックス", "ワイ", "ゼット"]
ASCII_SYMBOLS = {
    " ": "スペース", "!": "びっくりマーク", '"': "にじゅう いんようふ", "#": "シャープ",
    "$": "ドル", "%": "パーセント", "&": "アンド", "'": "いんようふ", "(": "かっこ",
    ")": "かっこ とじ", "*": "アスタリスク", "+": "プラス", ",": "カンマ", "-": "マイナス",
    ".": "ピリオド", "/": "スラッシュ", ":": "コロン", ";": "セミコロン", "<": "しょうなり",
    "=": "イコール", ">": "だいなり", "?": "はてな", "@": "アットマーク", "[": "かくかっこ",
    "\\": "バックスラッシュ", "]": "かくかっこ とじ", "^": "キャレット", "_": "アンダーバー",
    "`": "バッククオート", "{": "なみかっこ", "|": "たてぼう", "}": "なみかっこ とじ",
    "~": "チルダ",
}
SYMBOLS = {
    "\u3000": "ぜんかく スペース", "、": "とうてん", "。": "くてん", "・": "なかぐろ",
    "「": "かぎかっこ", "」": "かぎかっこ とじ", "『": "にじゅう かぎかっこ",
    "』": "にじゅう かぎかっこ とじ", "【": "すみつき かっこ", "】": "すみつき かっこ とじ",
    "…": "さんてん リーダー", "‥": "にてん リーダー", "ー": "のばす ぼう", "―": "ダッシュ",
    "‐": "ハイフン", "゛": "だくてん", "゜": "はんだくてん", "々": "のま", "〃": "おなじく",
    "〆": "しめ", "〇": "かんすうじ の ゼロ", "○": "しろまる", "●": "くろまる",
    "◎": "にじゅうまる", "☆": "しろぼし", "★": "くろぼし", "□": "しろしかく",
    "■": "くろしかく", "△": "しろさんかく", "▲": "くろさんかく", "※": "こめじるし",
    "→": "みぎ やじるし", "←": "ひだり やじるし", "↑": "うえ やじるし", "↓": "した やじるし",
    "×": "かける", "÷": "わる", "±": "プラスマイナス", "♪": "おんぷ", "〒": "ゆうびん マーク",
    "°": "ど きごう", "℃": "せっしど", "ヽ": "カタカナ くりかえし", "ヾ": "カタカナ てんてん くりかえし",
    "ゝ": "くりかえし", "ゞ": "てんてん くりかえし", "〜": "なみせん",
}
GREEK = ["アルファ", "ベータ", "ガンマ", "デルタ", "イプシロン", "ゼータ", "イータ", "シータ",
         "イオタ", "カッパ", "ラムダ", "ミュー", "ニュー", "クサイ", "オミクロン", "パイ", "ロー",
         "シグマ", "タウ", "ウプシロン", "ファイ", "カイ", "プサイ", "オメガ"]

# Kinds, as the C++ side knows them.
PLAIN, KANJI_WORD, KANJI_READINGS, NUMBERED = range(4)


def to_hira(text):
    return "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" else c for c in text)


def to_kata(text):
    return "".join(chr(ord(c) + 0x60) if "ぁ" <= c <= "ゖ" else c for c in text)


def hira_name(c):
    if c in HIRA_SMALL:
        return "ちいさい " + HIRA_SMALL[c]
    return HIRA_SPECIAL.get(c, c)


def ascii_name(c):
    if "a" <= c <= "z":
        return LATIN[ord(c) - ord("a")]
    if "A" <= c <= "Z":
        return "おおもじ " + LATIN[ord(c) - ord("A")]
    if "0" <= c <= "9":
        return c
    return ASCII_SYMBOLS.get(c)


def plain_name(c, code):
    """The name of a letter that is not a kanji, or None for the numbered fallback."""
    if c in SYMBOLS:
        return SYMBOLS[c]
    if "ぁ" <= c <= "ゖ":
        return hira_name(c)
    if "ァ" <= c <= "ヶ":
        name = hira_name(to_hira(c))
        return "カタカナ " + name[:-1] + to_kata(name[-1])
    if c.isascii():
        return ascii_name(c)
    if "\uff01" <= c <= "\uff5e":
        inner = ascii_name(chr(ord(c) - 0xFEE0))
        return inner and "ぜんかく " + inner
    if "\uff61" <= c <= "\uff9f":
        wide = unicodedata.normalize("NFKC", c)
        inner = SYMBOLS.get(wide) or plain_name(wide, code)
        return inner and "はんかく " + inner
    if "Α" <= c <= "Ω" or "α" <= c <= "ω":
        index = ord(c) - (0x391 if c <= "Ω" else 0x3B1)
        if index != 0x11:  # the final sigma has no capital
            greek = GREEK[index - (index > 0x11)]
            return ("ギリシャ おおもじ " if c <= "Ω" else "ギリシャ ") + greek
    name = unicodedata.name(c, "")
    value = unicodedata.numeric(c, None)
    if value is not None and value == int(value):
        if name.startswith("CIRCLED"):
            return "まる " + str(int(value))
        if name.startswith("ROMAN NUMERAL"):
            return "ローマすうじ " + str(int(value))
        if name.startswith("SMALL ROMAN NUMERAL"):
            return "ローマすうじ こもじ " + str(int(value))
    return None


def numbered(c, code):
    if is_kanji(c):
        return "かんじ " + str(code)
    if "CYRILLIC" in unicodedata.name(c, ""):
        return "ロシア もじ " + str(code)
    return "きごう " + str(code)


def is_kanji(c):
    return unicodedata.name(c, "").startswith("CJK")


def sound(name):
    """What two names must not share: the voice reads both kana alike, and ignores spaces."""
    text = to_hira(name).replace(" ", "")
    for a, b in (("ぢ", "じ"), ("づ", "ず"), ("を", "お"), ("ゐ", "い"), ("ゑ", "え")):
        text = text.replace(a, b)
    return text


RENDAKU = dict(zip("かきくけこさしすせそたちつてとはひふへほ", "がぎぐげござじずぜぞだぢづでどばびぶべぼ"))


def voiced(r):
    out = {r}
    if r and r[0] in RENDAKU:
        out.add(RENDAKU[r[0]] + r[1:])
    if r and r[0] in "はひふへほ":
        out.add(chr(ord(r[0]) + 2) + r[1:])
    return out


def clipped(r):
    out = {r}
    if len(r) > 1 and r[-1] in "つちくき":
        out.add(r[:-1] + "っ")
    return out


def read_kanjidic(path):
    kanji = {}
    with open(path, encoding="euc_jp", errors="replace") as f:
        for line in f:
            if line.startswith("#"):
                continue
            fields = line.split()
            if not fields:
                continue
            c = fields[0]
            on, kun, freq, grade, strokes = [], [], 9999, 99, 0
            for field in fields[2:]:
                if field.startswith("{") or field in ("T1", "T2"):
                    break
                if field[0] == "F" and field[1:].isdigit():
                    freq = int(field[1:])
                elif field[0] == "G" and field[1:].isdigit():
                    grade = int(field[1:])
                elif field[0] == "S" and field[1:].isdigit() and not strokes:
                    strokes = int(field[1:])  # the first S is the count; more are miscounts
                elif "ァ" <= field[0] <= "ヶ":
                    r = to_hira(field.strip("-"))
                    if r not in on:
                        on.append(r)
                elif "ぁ" <= field[0] <= "ゖ":  # a reading only as a suffix ("-り") is left out
                    stem, _, tail = field.rstrip("-").partition(".")
                    for r in (stem, stem + tail[:-1]):
                        if r and r not in kun:
                            kun.append(r)
            kanji[c] = (on, kun, freq, grade, strokes)
    return kanji


def read_words(path, kanji):
    """Words of one or two kanji, all in kanjidic, with a reading in hiragana, and
    whether EDICT marks them common (P)."""
    words = []
    with open(path, encoding="euc_jp", errors="replace") as f:
        for line in f:
            if " [" not in line:
                continue
            head, rest = line.split(" [", 1)
            reading = rest.split("]", 1)[0]
            if len(head) <= 2 and all(c in kanji for c in head) and all("ぁ" <= c <= "ゖ" for c in reading):
                words.append((head, reading, "(P)" in line))
    return sorted(set(words))


def word_candidates(kanji, words):
    """For each kanji, (rank, word reading, its own reading) of the words it can be named by."""
    found = {}
    for head, reading, common in words:
        tier = 0 if common else 2
        if len(head) == 1:
            if reading in kanji[head][1]:  # a word of its own, read by its own reading
                found.setdefault(head, set()).add(((tier + 1, 0, 0, len(reading), reading), reading, None))
            continue
        for pos in (0, 1):
            k, other = head[pos], head[1 - pos]
            k_on, k_kun = kanji[k][0], kanji[k][1]
            o_all = kanji[other][0] + kanji[other][1]
            for base in k_on + k_kun:
                forms = clipped(base) if pos == 0 else voiced(base)
                for form in forms:
                    if pos == 0 and reading.startswith(form):
                        rest = reading[len(form):]
                        ok = any(rest in voiced(o) for o in o_all)
                    elif pos == 1 and reading.endswith(form):
                        rest = reading[:len(reading) - len(form)]
                        ok = any(rest in clipped(o) for o in o_all)
                    else:
                        continue
                    # A word whose other half kanjidic can't account for comes last.
                    if rest:
                        rank = (tier + (0 if ok else 4), pos, 0 if base in k_on else 1, kanji[other][2], len(reading), reading)
                        found.setdefault(k, set()).add((rank, reading, base))
    return {k: sorted(v) for k, v in found.items()}


def letters():
    """Every code page 932 letter that decodes, as (code, character): one byte, then two."""
    for b in range(0x100):
        try:
            yield b, bytes([b]).decode("cp932")
        except UnicodeDecodeError:
            pass
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in range(0x40, 0xFD):
            if trail == 0x7F:
                continue
            try:
                yield lead << 8 | trail, bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                pass


def main(argv):
    out = argv[1]
    kanji, words = {}, []
    if len(argv) > 3:
        kanji = read_kanjidic(argv[2])
        words = read_words(argv[3], kanji)
    candidates = word_candidates(kanji, words)

    names, taken = {}, set()

    def claim(code, name, kind):
        names[code] = (name, kind)
        taken.add(sound(name))

    table = []
    for code, c in letters():
        if code < 0x20 or code == 0x7F:
            continue  # control bytes: numbered at run time
        canonical = c.encode("cp932", errors="replace") == (bytes([code]) if code < 0x100 else code.to_bytes(2, "big"))
        table.append((code, c, canonical))

    # Letters that are not kanji first, kana before symbols, so their short names are theirs.
    def is_kana(c):
        return "ぁ" <= c <= "ヶ" or "\uff61" <= c <= "\uff9f"
    for code, c, canonical in sorted(table, key=lambda t: (not is_kana(t[1]), t[0])):
        if is_kanji(c):
            continue
        name = plain_name(c, code) if canonical else None
        if name is None or sound(name) in taken:
            claim(code, numbered(c, code), NUMBERED)
        else:
            claim(code, name, PLAIN)

    # Kanji, commonest first, each taking the best word no commoner kanji took.
    order = sorted((code for code, c, canonical in table if is_kanji(c)),
                   key=lambda code: (kanji.get(chr_of(code), ((), (), 9999, 99, 0))[2],
                                     kanji.get(chr_of(code), ((), (), 9999, 99, 0))[3], code))
    canon = {code: canonical for code, c, canonical in table}
    for code in order:
        c = chr_of(code)
        if not canon[code] or c not in kanji:
            claim(code, numbered(c, code), NUMBERED)
            continue
        name = None
        for _, reading, base in candidates.get(c, []):
            option = reading + " の " + (base or "かんじ")
            if sound(option) not in taken:
                name = option
                break
        if name:
            claim(code, name, KANJI_WORD)
            continue
        readings = list(dict.fromkeys(kanji[c][0] + kanji[c][1]))
        options = [" ".join(readings[:n]) + " と よむ かんじ" for n in range(1, len(readings) + 1)]
        # Kanji that share all their readings are told apart by their strokes, as one
        # describes a rare kanji aloud, and then by their place among such kanji.
        if readings and kanji[c][4]:
            said = " ".join(readings) + " と よむ " + str(kanji[c][4]) + "かく の かんじ"
            options += [said] + [said + " その " + str(n) for n in range(2, 10)]
        for option in options:
            if sound(option) not in taken:
                name = option
                break
        if name:
            claim(code, name, KANJI_READINGS)
        else:
            claim(code, numbered(c, code), NUMBERED)

    assert len(taken) == len(names), "two letters share a name"
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("// Made at build time from kanjidic and EDICT: the spoken name of every letter.\n")
        f.write('#include "letter_names_table.h"\n\nnamespace pikoran::game {\n\n')
        f.write("const LetterNameEntry kLetterNames[] = {\n")
        for code in sorted(names):
            name, kind = names[code]
            f.write('    {0x%04X, %d, "%s"},\n' % (code, kind, name))
        f.write("};\n\nconst std::size_t kLetterNameCount = sizeof(kLetterNames) / sizeof(kLetterNames[0]);\n\n")
        f.write("}  // namespace pikoran::game\n")


def chr_of(code):
    raw = bytes([code]) if code < 0x100 else code.to_bytes(2, "big")
    return raw.decode("cp932")


if __name__ == "__main__":
    main(sys.argv)
