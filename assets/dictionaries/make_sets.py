#!/usr/bin/python3
"""Problem sets made from Debian's dictionary packages, with a hint for each question.

    make_sets.py english OUT_DIR WORK_DIR EXCLUDED WORDNET_DIR SMALL MEDIUM LARGE HUGE
        English sets from SCOWL's American English lists (wamerican-small, wamerican,
        wamerican-large, wamerican-huge) and WordNet (wordnet-base): english-1 to
        english-5, english-all, and the theme sets english-animals, english-food,
        english-plants, english-body and english-things.
    make_sets.py japanese OUT_DIR WORK_DIR EXCLUDED IPADIC_DIR EDICT KANJIDIC
        kana-1 to kana-5 and kana-all from IPAdic's common nouns (mecab-ipadic) read in
        hiragana, graded with EDICT's mark of common words (edict); kanji-1 to kanji-5
        and kanji-all, compounds of three kanji and four-kanji idioms, graded by the
        school grades of kanjidic (kanjidic).

Each set is written to WORK_DIR as NAME.txt in UTF-8 (the build turns it into code
page 932 beside the game) and to OUT_DIR as NAME.hints: UTF-8, the first answer, a
tab and the hint. OUT_DIR also gets the words left out as offensive, in the form of
the exclusion list (english.excluded, japanese.excluded), for pikoran-check --exclude.

A line is every word of the same letters that a player could know; its first answer
is the commonest. A line is left out when it has more than three such words, when
any of its words is offensive or holds an offensive word, or when its letters can
be arranged into one. The chance that the shuffle deals a line already solved (its
distinct accepted orders over the distinct orders of its letters) stays at or below
1 in 6 for a line and 1 in 10 on average for a file.

Everything is sorted before it is written, so the sets come out the same every time.
Only Python's standard library is used.
"""
import math
import os
import re
import sys
from collections import Counter, defaultdict
from fractions import Fraction

LEVELS = (1, 2, 3, 4, 5)
MAX_ANSWERS = 3
MIN_LETTERS = 3
MAX_LETTERS = 10
LINE_CHANCE = Fraction(1, 6)
FILE_CHANCE = Fraction(1, 10)


# --- Shared ---------------------------------------------------------------------

def read_exclusions(path):
    """The hand-kept exclusion list: words, and prefixes written "word*"."""
    words, prefixes = set(), set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            entry = line.strip()
            if not entry or entry.startswith("#"):
                continue
            if entry.endswith("*"):
                if entry[:-1]:
                    prefixes.add(entry[:-1])
            else:
                words.add(entry)
    return words, prefixes


def key_of(word):
    return "".join(sorted(word))


def orders(word):
    """How many distinct orders the letters of `word` can be dealt in."""
    n = math.factorial(len(word))
    for count in Counter(word).values():
        n //= math.factorial(count)
    return n


def chance(answers):
    """The chance that a shuffle of the letters deals one of `answers` (all anagrams)."""
    return Fraction(len(set(answers)), orders(answers[0]))


class Offence:
    """Words not to be dealt: as answers, inside answers, or as arrangements of a line."""

    def __init__(self, words, prefixes, inside_min):
        self.words = set(words)
        self.prefixes = sorted(prefixes)
        self.keys = {key_of(w) for w in self.words}
        inside = sorted(w for w in self.words if inside_min(w))
        self.inside = re.compile("|".join(map(re.escape, inside))) if inside else None

    def hits(self, answers):
        if key_of(answers[0]) in self.keys:
            return True
        for a in answers:
            if a in self.words or any(a.startswith(p) for p in self.prefixes):
                return True
            if self.inside and self.inside.search(a):
                return True
        return False

    def write(self, path):
        with open(path, "w", encoding="utf-8") as f:
            f.write("# Words not to make a question of, from the hand-kept list and the\n"
                    "# dictionaries' own marks; \"word*\" covers every word starting so.\n")
            for w in sorted(self.words):
                f.write(w + "\n")
            for p in self.prefixes:
                f.write(p + "*\n")


def keep_average(lines):
    """Drops the lines likeliest to be dealt solved, the rarest of them first, until the
    file's average chance is at most FILE_CHANCE. `lines` is in order of commonness."""
    total = sum((l["chance"] for l in lines), Fraction(0))
    if total <= FILE_CHANCE * len(lines):
        return lines
    ranked = sorted(range(len(lines)), key=lambda i: (-lines[i]["chance"], -i))
    dropped = set()
    kept = len(lines)
    for i in ranked:
        if total <= FILE_CHANCE * kept:
            break
        dropped.add(i)
        total -= lines[i]["chance"]
        kept -= 1
    return [l for i, l in enumerate(lines) if i not in dropped]


def write_set(out_dir, work_dir, name, lines):
    """NAME.txt (UTF-8, into work_dir) and NAME.hints (into out_dir); lines sorted by
    level, then by first answer."""
    lines = sorted(lines, key=lambda l: (l["level"], l["answers"][0]))
    with open(os.path.join(work_dir, name + ".txt"), "w", encoding="utf-8", newline="\n") as f:
        for l in lines:
            f.write(",".join(l["answers"]) + "?" * l["level"] + "\n")
    with open(os.path.join(out_dir, name + ".hints"), "w", encoding="utf-8", newline="\n") as f:
        for l in lines:
            if l.get("hint"):
                f.write(f"{l['answers'][0]}\t{l['hint']}\n")
    return lines


def write_levels(out_dir, work_dir, prefix, lines):
    by_level = defaultdict(list)
    for l in lines:
        by_level[l["level"]].append(l)
    kept = []
    for level in LEVELS:
        kept += write_set(out_dir, work_dir, f"{prefix}-{level}", keep_average(by_level[level]))
    write_set(out_dir, work_dir, f"{prefix}-all", kept)


def short_hint(text, limit=80):
    """The first sense of a gloss, cut at a word boundary."""
    text = re.sub(r"\s+", " ", text).strip()
    text = re.sub(r"^(?:\([^)]*\)\s*)+", "", text)  # usage notes such as "(usually plural)"
    if len(text) <= limit:
        return text
    cut = text.rfind(" ", 0, limit - 1)
    return text[:cut if cut > 0 else limit - 1].rstrip(" ,;") + "…"


# --- English ----------------------------------------------------------------------

SCOWL_SIZES = (35, 50, 70, 80)
ENGLISH_WORD = re.compile(r"^[a-z]+$")
ROMAN = re.compile(r"^c{0,3}(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})$")
# Lower-case abbreviations that SCOWL's lists keep and WordNet has no word for.
ABBREVIATIONS = {
    "aka", "approx", "asap", "dept", "etc", "govt", "misc", "inc", "ltd", "corp", "assn",
    "natl", "intl", "univ", "nos", "avg", "ave", "feb", "apr", "aug", "sept", "oct", "nov",
    "thur", "thurs", "tues", "fri", "recd", "reqd", "atty", "mgr", "supt", "esp", "ibid",
    "viz", "sgt", "capt", "cmdr", "lieut", "adj", "adv", "obj", "pron", "conj", "prep",
    "suff", "abbr", "abbrev", "ppm", "pps", "kcal", "mpg", "kph", "amt", "qty", "ctn",
}
# WordNet's usage domains (synset offsets in data.noun) and gloss marks.
OFFENSIVE_DOMAINS = {"06717170", "06718862", "07124340"}  # disparagement, ethnic slur, obscenity
OLD_OR_LOCAL_DOMAINS = {"07073447", "07155661", "07156497"}  # archaism, dialect, regionalism
NOT_A_WORD_DOMAINS = {"06307152", "07091587", "07091902"}  # combining form, abbreviation, acronym
OFFENSIVE_GLOSS = re.compile(
    r"\((?:[^)]*\b)?(?:offensive|vulgar|obscene|derogatory|disparaging|ethnic slur|slur)\b"
    r"|\b(?:offensive|vulgar|obscene|derogatory|disparaging|contemptuous) (?:term|word|name|slang)")
OLD_GLOSS = re.compile(r"^\((?:archaic|obsolete|dialect|regional|british dialect)\b", re.I)
# Lexicographer files (data.* field 2) of the theme sets.
THEMES = (("animals", 5), ("food", 13), ("plants", 20), ("body", 8), ("things", 6))
MIN_TAGGED_LEVEL = {1: 12, 2: 2}  # least WordNet sense-tag count for levels 1 and 2


def scowl(lists):
    size = {}
    for s, path in zip(SCOWL_SIZES, lists):
        with open(path, encoding="utf-8") as f:
            for line in f:
                w = line.strip()
                if ENGLISH_WORD.match(w) and w not in size:
                    size[w] = s
    return size


class WordNet:
    def __init__(self, folder):
        self.synsets = {}  # (pos, offset) -> (lexfile, gloss, domains)
        self.word_domains = {}  # (pos, offset, word) -> the usage domains of that word alone
        for pos in ("noun", "verb", "adj", "adv"):
            with open(os.path.join(folder, "data." + pos), encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith("  "):
                        continue
                    head, _, gloss = line.partition(" | ")
                    fields = head.split()
                    count = int(fields[3], 16)
                    p = 4 + 2 * count
                    pointers = int(fields[p])
                    domains = set()  # usage domains of the whole synset
                    word_domains = defaultdict(set)  # ... and of one of its words (lexical pointers)
                    for k in range(pointers):
                        sym, target, where = fields[p + 1 + 4 * k], fields[p + 2 + 4 * k], fields[p + 4 + 4 * k]
                        if sym != ";u":
                            continue
                        if where == "0000":
                            domains.add(target)
                        else:
                            word_domains[int(where[:2], 16)].add(target)
                    words = [fields[4 + 2 * k].lower() for k in range(count)]
                    for number, marks in word_domains.items():
                        if 1 <= number <= len(words):
                            self.word_domains[(pos, fields[0], words[number - 1])] = marks
                    self.synsets[(pos, fields[0])] = (int(fields[1]), gloss.strip(), domains)
        self.senses = defaultdict(list)  # lemma -> [(pos, offset)], commonest sense first per pos
        for pos in ("noun", "verb", "adj", "adv"):
            with open(os.path.join(folder, "index." + pos), encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith("  "):
                        continue
                    fields = line.split()
                    lemma, count = fields[0], int(fields[2])
                    if not ENGLISH_WORD.match(lemma):
                        continue
                    self.senses[lemma] += [(pos, o) for o in fields[-count:]]
        # How often the senses of a word were tagged in WordNet's corpus, in all and by
        # part of speech (a sense key's type: 1 noun, 2 verb, 3 and 5 adjective, 4 adverb).
        self.tags = Counter()
        self.pos_tags = Counter()
        types = {"1": "noun", "2": "verb", "3": "adj", "4": "adv", "5": "adj"}
        with open(os.path.join(folder, "cntlist.rev"), encoding="utf-8") as f:
            for line in f:
                sense_key, _number, count = line.split()
                lemma, _, rest = sense_key.partition("%")
                self.tags[lemma] += int(count)
                self.pos_tags[(lemma, types.get(rest[:1]))] += int(count)
        # The senses of each word, its most used part of speech first.
        for lemma, senses in self.senses.items():
            senses.sort(key=lambda s: -self.pos_tags[(lemma, s[0])])
        self.forms = defaultdict(set)  # base -> irregular forms (ran, mice)
        for pos in ("noun", "verb", "adj", "adv"):
            with open(os.path.join(folder, pos + ".exc"), encoding="utf-8") as f:
                for line in f:
                    form, *bases = line.split()
                    for b in bases:
                        self.forms[b].add(form)

    def domains(self, lemma, sense):
        return self.synsets[sense][2] | self.word_domains.get((*sense, lemma), set())

    def offensive_sense(self, lemma, sense):
        return bool(self.domains(lemma, sense) & OFFENSIVE_DOMAINS) or bool(OFFENSIVE_GLOSS.search(self.synsets[sense][1]))

    def offensive(self, lemma):
        """Whether the word's main meaning is an offensive one: its commonest sense, or
        every sense it has (queen and fairy stay, for their other meanings)."""
        senses = self.senses.get(lemma, ())
        return bool(senses) and (self.offensive_sense(lemma, senses[0])
                                 or all(self.offensive_sense(lemma, s) for s in senses))

    def everyday(self, lemma):
        """A word of its own: some sense that is neither old, local nor an abbreviation."""
        for s in self.senses.get(lemma, ()):
            gloss = self.synsets[s][1]
            if not self.domains(lemma, s) & (OLD_OR_LOCAL_DOMAINS | NOT_A_WORD_DOMAINS) and not OLD_GLOSS.match(gloss):
                return True
        return False

    def glosses(self, lemma, lexfile=None):
        """The word's definitions, commonest sense first; never an offensive sense's."""
        for s in self.senses.get(lemma, ()):
            lex, gloss, _domains = self.synsets[s]
            if (lexfile is None or lex == lexfile) and not self.offensive_sense(lemma, s):
                yield gloss.split(";")[0].strip()

    def first_noun_lexfile(self, lemma):
        for pos, o in self.senses.get(lemma, ()):
            if pos == "noun":
                return self.synsets[(pos, o)][0]
        return None


def english_forms(word, wordnet):
    """Stems whose start marks a form of `word` in a hint (make: mak-ing; carry: carri-ed)."""
    stems = {word}
    if len(word) >= 4 and word[-1] in "ey":
        stems.add(word[:-1] + ("i" if word[-1] == "y" else ""))
    return stems, wordnet.forms.get(word, set())


def english_hint(answers, wordnet, lexfile=None):
    banned, whole = set(), set()
    for a in answers:
        stems, forms = english_forms(a, wordnet)
        banned |= stems
        whole |= forms
    for gloss in wordnet.glosses(answers[0], lexfile):
        tokens = re.findall(r"[a-z]+", gloss.lower())
        if not tokens or any(t in whole or any(t.startswith(b) for b in banned) for t in tokens):
            continue
        return short_hint(gloss)
    return None


def english_level(size, tags):
    """1 to 5 from the smallest SCOWL list that has the word and how often WordNet's
    corpus uses it; None for words too rare to be dealt."""
    if size == 35:
        return 1 if tags >= MIN_TAGGED_LEVEL[1] else 2 if tags >= MIN_TAGGED_LEVEL[2] else 3
    if size == 50:
        return 3 if tags >= MIN_TAGGED_LEVEL[2] else 4
    if size == 70 and tags > 0:
        return 5
    return None


def english(out_dir, work_dir, excluded, wordnet_dir, lists):
    size = scowl(lists)
    wordnet = WordNet(wordnet_dir)
    hand_words, hand_prefixes = read_exclusions(excluded)
    hand_words = {w for w in hand_words if w.isascii()}
    hand_prefixes = {p for p in hand_prefixes if p.isascii()}
    marked = {w for w in wordnet.senses if wordnet.offensive(w)}
    # Words of five letters or more are left out inside longer words too; shorter ones
    # sit inside too many innocent words (grape, canal), so only they and their letters
    # are, and the hand-kept list's "word*" entries.
    offence = Offence(hand_words | marked, hand_prefixes, lambda w: len(w) >= 5)
    offence.write(os.path.join(out_dir, "english.excluded"))

    groups = defaultdict(list)
    for w in size:
        groups[key_of(w)].append(w)

    def commonness(w):
        return (size[w], -wordnet.tags[w], w)

    lines = []
    for key in sorted(groups):
        if not MIN_LETTERS <= len(key) <= MAX_LETTERS or len(set(key)) == 1:
            continue
        words = groups[key]
        # The dealt word is a word of its own in WordNet, not a form of another.
        candidates = [w for w in words if size[w] <= 70 and w in wordnet.senses and wordnet.everyday(w)
                      and w not in ABBREVIATIONS and not ROMAN.match(w) and re.search("[aeiouy]", w)]
        if not candidates:
            continue
        first = min(candidates, key=commonness)
        answers = [first] + sorted((w for w in words if size[w] <= 50 and w != first), key=commonness)
        level = english_level(size[first], wordnet.tags[first])
        if level is None or len(answers) > MAX_ANSWERS or offence.hits(words):
            continue
        c = chance(answers)
        if c > LINE_CHANCE:
            continue
        lines.append({"answers": answers, "chance": c, "level": level,
                      "hint": english_hint(answers, wordnet), "lexfile": wordnet.first_noun_lexfile(first),
                      "order": commonness(first)})
    lines.sort(key=lambda l: l["order"])
    write_levels(out_dir, work_dir, "english", lines)
    for theme, lexfile in THEMES:
        themed = []
        for l in lines:
            if l["lexfile"] == lexfile:
                themed.append(dict(l, hint=english_hint(l["answers"], wordnet, lexfile) or l["hint"]))
        write_set(out_dir, work_dir, f"english-{theme}", keep_average(themed))


# --- Japanese ---------------------------------------------------------------------

NOUN_FILES = ("Noun.csv", "Noun.verbal.csv")
KATAKANA_READING = re.compile(r"^[\u30a1-\u30f6]+$")
HIRAGANA = re.compile(r"^[\u3041-\u3096]+$")
KANJI = re.compile(r"^[\u4e00-\u9fff]+$")
PLAIN_SURFACE = re.compile(r"^[\u3041-\u3096\u4e00-\u9fff\u3005]+$")
EDICT_LINE = re.compile(r"^(\S+)(?: \[([^\]]+)\])? /(.*)/$")
OFFENSIVE_TAGS = re.compile(r"\((?:[^)]*,)?(?:X|vulg|derog|sens)(?:,[^)]*)?\)")
TAG = re.compile(r"\([^)]*\)\s*|\{[^}]*\}\s*")
JOYO_GRADES = {1, 2, 3, 4, 5, 6, 8}


def to_hiragana(katakana):
    return "".join(chr(ord(c) - 0x60) for c in katakana)


def cp932_ok(word):
    try:
        word.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def ipadic_nouns(folder):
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


class Edict:
    """EDICT's entries: for each written form and each reading, whether common (P),
    whether marked offensive, its first gloss and whether it is a four-kanji idiom."""

    def __init__(self, path):
        self.common = set()
        self.offensive = set()
        self.gloss = {}
        self.idioms = set()
        self.common_gloss = set()
        with open(path, encoding="euc_jp", errors="replace") as f:
            next(f)  # the file's own title line
            for line in f:
                m = EDICT_LINE.match(line.rstrip("\n"))
                if not m:
                    continue
                writings = [w.split("(")[0] for w in m.group(1).split(";")]
                readings = [r.split("(")[0] for r in (m.group(2) or "").split(";") if r]
                body = m.group(3)
                senses = [s for s in body.split("/") if s and not s.startswith("EntL")]
                words = writings + readings
                if OFFENSIVE_TAGS.search(body):
                    self.offensive.update(words)
                    continue
                common = senses and senses[-1] == "(P)"
                if common:
                    self.common.update(words)
                if "(yoji)" in body:
                    self.idioms.update(w for w in writings if len(w) == 4 and KANJI.match(w))
                gloss = next((TAG.sub("", s).strip() for s in senses if TAG.sub("", s).strip()), "")
                for w in words:
                    if gloss and (w not in self.gloss or (common and w not in self.common_gloss)):
                        self.gloss[w] = gloss
                if common:
                    self.common_gloss.update(words)


def kanji_grades(path):
    grades = {}
    with open(path, encoding="euc_jp", errors="replace") as f:
        for line in f:
            if line.startswith("#"):
                continue
            fields = line.split()
            g = next((int(x[1:]) for x in fields if re.match(r"^G\d+$", x)), None)
            grades[fields[0]] = g
    return grades


def japanese_hint(answers, edict, also_avoid=()):
    hint = edict.gloss.get(answers[0])
    if not hint:
        return None
    if any(a in hint for a in list(answers) + list(also_avoid)):
        return None
    return short_hint(hint)


def japanese(out_dir, work_dir, excluded, ipadic_dir, edict_path, kanjidic_path):
    edict = Edict(edict_path)
    hand_words, hand_prefixes = read_exclusions(excluded)
    hand_words = {w for w in hand_words if not w.isascii()}
    hand_prefixes = {p for p in hand_prefixes if not p.isascii()}
    marked = {w for w in edict.offensive if HIRAGANA.match(w) or KANJI.match(w)}
    # Inside other words: three kana or more, or two kanji or more.
    offence = Offence(hand_words | marked, hand_prefixes,
                      lambda w: len(w) >= 3 or (len(w) >= 2 and KANJI.search(w) is not None))
    offence.write(os.path.join(out_dir, "japanese.excluded"))

    kana_cost, kana_writing, kanji_cost = {}, {}, {}
    for surface, reading, cost in ipadic_nouns(ipadic_dir):
        if KANJI.match(surface) and len(surface) == 3:
            kanji_cost[surface] = min(cost, kanji_cost.get(surface, cost))
        if not PLAIN_SURFACE.match(surface) or not KATAKANA_READING.match(reading):
            continue
        word = to_hiragana(reading)
        if word not in kana_cost or cost < kana_cost[word]:
            kana_cost[word] = cost
            kana_writing[word] = surface

    # Kana: every noun of the same kana is accepted; levels 1 and 2 are EDICT's common
    # words, level 3 the rest of them and fewer of the commonest others, by IPAdic's cost.
    groups = defaultdict(list)
    for w in kana_cost:
        if cp932_ok(w):
            groups[key_of(w)].append(w)
    lines = []
    for key in sorted(groups):
        if not MIN_LETTERS <= len(key) <= MAX_LETTERS or len(set(key)) == 1:
            continue
        words = sorted(groups[key], key=lambda w: (w not in edict.common, kana_cost[w], w))
        if len(words) > MAX_ANSWERS or offence.hits(words) or offence.hits([kana_writing[w] for w in words]):
            continue
        c = chance(words)
        if c > LINE_CHANCE:
            continue
        first = words[0]
        lines.append({"answers": words, "chance": c, "common": first in edict.common,
                      "order": (first not in edict.common, kana_cost[first], first),
                      "hint": japanese_hint(words, edict)})
    lines.sort(key=lambda l: l["order"])
    common = [l for l in lines if l["common"]]
    others = [l for l in lines if not l["common"]]
    cut1, cut2 = len(common) * 2 // 5, len(common) * 4 // 5
    for l in common[:cut1]:
        l["level"] = 1
    for l in common[cut1:cut2]:
        l["level"] = 2
    for l in common[cut2:]:
        l["level"] = 3
    rest3 = (len(common) - cut2) * 3 // 4  # at level 3, three others for four common words
    for i, l in enumerate(others):
        l["level"] = 3 if i < rest3 else 4 if i < rest3 + (len(others) - rest3) // 2 else 5
    write_levels(out_dir, work_dir, "kana", lines)

    # Kanji: compounds of three kanji that EDICT knows, and its four-kanji idioms.
    grades = kanji_grades(kanjidic_path)
    pool = {w for w in kanji_cost if w in edict.gloss} | {w for w in edict.gloss if len(w) == 3 and KANJI.match(w)}
    pool |= edict.idioms
    pool = {w for w in pool if all(c in grades for c in w) and cp932_ok(w)}
    groups = defaultdict(list)
    for w in pool:
        groups[key_of(w)].append(w)

    def school(w):
        # 1 to 6 the grade it is taught in, 7 the rest of the jōyō kanji, 9 the others.
        return max(9 if grades[c] not in JOYO_GRADES else 7 if grades[c] == 8 else grades[c] for c in w)

    lines = []
    for key in sorted(groups):
        if len(set(key)) == 1:
            continue
        words = sorted(groups[key], key=lambda w: (w not in edict.common, school(w), kanji_cost.get(w, 99999), w))
        if len(words) > MAX_ANSWERS or offence.hits(words):
            continue
        c = chance(words)
        if c > LINE_CHANCE:
            continue
        first = words[0]
        lines.append({"answers": words, "chance": c, "joyo": school(first) <= 7,
                      "order": (first not in edict.common, school(first), kanji_cost.get(first, 99999), first),
                      "hint": japanese_hint(words, edict)})
    # Levels 1 to 3: thirds of the lines of jōyō kanji only, the common words and the
    # kanji of the lower school grades first; levels 4 and 5 the rest.
    lines.sort(key=lambda l: l["order"])
    joyo = [l for l in lines if l["joyo"]]
    others = [l for l in lines if not l["joyo"]]
    for i, l in enumerate(joyo):
        l["level"] = 1 + 3 * i // len(joyo)
    for i, l in enumerate(others):
        l["level"] = 4 + 2 * i // len(others)
    lines.sort(key=lambda l: l["order"])
    write_levels(out_dir, work_dir, "kanji", lines)


def main(argv):
    if len(argv) == 10 and argv[1] == "english":
        english(argv[2], argv[3], argv[4], argv[5], argv[6:10])
    elif len(argv) == 8 and argv[1] == "japanese":
        japanese(*argv[2:8])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
