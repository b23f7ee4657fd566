#!/usr/bin/python3
"""Word lists for pikoran-make, taken from Debian's dictionary packages.

    dictionary_words.py english OUT SMALL MEDIUM LARGE HUGE
        SCOWL's American English lists (wamerican-small, wamerican, wamerican-large,
        wamerican-huge): lower-case words of letters a to z, each with the size of
        the smallest list that has it (35, 50, 70, 80: smaller is commoner).
    dictionary_words.py kana OUT IPADIC_FOLDER EXCLUDED
        IPAdic's common nouns (mecab-ipadic) by their reading, in hiragana, each with
        its lowest cost (smaller is commoner).
    dictionary_words.py kanji OUT IPADIC_FOLDER EXCLUDED
        The same nouns as written, where they are two to four kanji.

Japanese nouns are compounds: besides the words pikoran-make leaves out, a noun that
holds an EXCLUDED Japanese word inside it (にわかめくら) is not taken either.

Each OUT line is a word, a tab and its number, in UTF-8. Which words can be dealt,
and their anagrams, pikoran-make decides; this only picks the dictionary's words.
Only Python's standard library is used.
"""
import os
import re
import sys

# SCOWL's list sizes of Debian's packages, smallest first.
SCOWL_SIZES = (35, 50, 70, 80)

# Lower-case abbreviations that the lists keep as words: not for anagram play.
ABBREVIATIONS = {
    "aka", "approx", "asap", "dept", "est", "etc", "govt", "misc", "tel", "inc", "ltd",
    "corp", "assn", "natl", "intl", "univ", "max", "min", "sec", "vol", "nos", "avg",
    "ave", "feb", "apr", "aug", "sept", "oct", "nov", "dec", "mon", "tues", "thur",
    "thurs", "wed", "fri", "sat", "sun", "tues", "recd", "reqd", "atty", "mgr", "supt",
    "esp", "fig", "ibid", "viz", "ref", "gen", "sen", "rep", "sgt", "col", "capt", "cmdr",
    "lieut", "ens", "adj", "adv", "obj", "pron", "conj", "prep", "pref", "suff", "abbr",
    "abbrev", "ppm", "pps", "cal", "kcal", "mil", "oz", "mpg", "kph", "amt", "qty", "ctn",
}
# Roman numerals (the lists hold some, such as "xxv" and "clii").
ROMAN = re.compile(r"^c{0,3}(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})$")
ENGLISH_WORD = re.compile(r"^[a-z]+$")


def english(out, lists):
    smallest = {}
    for size, path in zip(SCOWL_SIZES, lists):
        with open(path, encoding="utf-8") as f:
            for line in f:
                word = line.strip()
                # Proper nouns start with a capital, possessives have "'", and some
                # words are spelt with letters such as "é": all left out here.
                if not ENGLISH_WORD.match(word) or word in smallest:
                    continue
                if word in ABBREVIATIONS or ROMAN.match(word) or not re.search("[aeiouy]", word):
                    continue
                smallest[word] = size
    with open(out, "w", encoding="utf-8") as f:
        for word in sorted(smallest):
            f.write(f"{word}\t{smallest[word]}\n")


# IPAdic's CSV files of common nouns: general nouns, and nouns that take suru.
NOUN_FILES = ("Noun.csv", "Noun.verbal.csv")
KATAKANA_READING = re.compile(r"^[\u30a1-\u30f6]+$")  # no "ー": hiragana words have no long mark
KANJI = re.compile(r"^[\u4e00-\u9fff]+$")
HAS_KATAKANA = re.compile(r"[\u30a0-\u30ff]")
PLAIN_SURFACE = re.compile(r"^[\u3041-\u3096\u4e00-\u9fff\u3005]+$")


def nouns(folder):
    """Surface, reading and cost of IPAdic's common nouns (the CSVs are EUC-JP)."""
    for name in NOUN_FILES:
        with open(os.path.join(folder, name), encoding="euc_jp", errors="replace") as f:
            for line in f:
                fields = line.rstrip("\n").split(",")
                if len(fields) < 12 or fields[4] != "名詞" or fields[5] not in ("一般", "サ変接続"):
                    continue
                try:
                    cost = int(fields[3])
                except ValueError:
                    continue
                yield fields[0], fields[11], cost


def write_lowest(out, costs):
    with open(out, "w", encoding="utf-8") as f:
        for word in sorted(costs):
            f.write(f"{word}\t{costs[word]}\n")


def excluded_inside(path):
    """The EXCLUDED words that rule out any noun holding them: Japanese ones of three
    kana or more (shorter ones are inside too many innocent words), and any kanji."""
    inside = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            word = line.strip()
            if not word or word.startswith("#") or word.isascii():
                continue
            if KANJI.search(word) or len(word) >= 3:
                inside.append(word)
    return inside


def holds_any(text, words):
    return any(w in text for w in words)


def kana(out, folder, excluded):
    inside = excluded_inside(excluded)
    costs = {}
    for surface, reading, cost in nouns(folder):
        # Words written in katakana are loanwords: they aren't given in hiragana.
        if not PLAIN_SURFACE.match(surface) or HAS_KATAKANA.search(surface):
            continue
        if not KATAKANA_READING.match(reading):
            continue
        word = "".join(chr(ord(c) - 0x60) for c in reading)  # katakana to hiragana
        if holds_any(word, inside) or holds_any(surface, inside):
            continue
        costs[word] = min(cost, costs.get(word, cost))
    write_lowest(out, costs)


def kanji(out, folder, excluded):
    inside = excluded_inside(excluded)
    costs = {}
    for surface, _reading, cost in nouns(folder):
        if 2 <= len(surface) <= 4 and KANJI.match(surface) and not holds_any(surface, inside):
            costs[surface] = min(cost, costs.get(surface, cost))
    write_lowest(out, costs)


def main(argv):
    if len(argv) == 7 and argv[1] == "english":
        english(argv[2], argv[3:7])
    elif len(argv) == 5 and argv[1] in ("kana", "kanji"):
        (kana if argv[1] == "kana" else kanji)(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
