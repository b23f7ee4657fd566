#!/usr/bin/python3
"""The problem sets made from the dictionaries, as pikoran-check reads them, measured
against the dictionaries themselves.

    generated_sets_test.py PIKORAN_CHECK EXCLUSIONS --english FILE... --japanese FILE...
        --excluded LIST... --scowl SMALL MEDIUM LARGE HUGE --wordnet DIR
        --edict EDICT --kanjidic KANJIDIC

Each figure is computed here from the data and printed, then held to its bound:
- every line deals and every answer is a board (pikoran-check --strict), and no
  answer, nor any arrangement of a line's letters, is an excluded word
  (pikoran-check --exclude with the lists written beside the sets, which must hold
  the hand-kept list, every word WordNet marks offensive in all its senses and every
  word EDICT marks so);
- the chance of a line being dealt solved, worked out here from its answers, is the
  one pikoran-check prints, at most 1 in 6 a line and 1 in 10 on average a file;
- English lines accept every word of their letters from SCOWL's 50 list or smaller
  and show the commonest first; level 1 is SCOWL's 35 words that WordNet's corpus
  uses; kana levels 1 and 2 are EDICT's common words, level 3 at least half;
  kanji levels 1 and 2 use the jōyō kanji only; at least 300 four-kanji idioms;
- at least nine questions in ten of levels 1 to 3 have a hint, and no hint holds an
  accepted answer; each theme set has at least 150 questions.
Exits 77 when the build made no sets (no dictionaries installed).
"""
import json
import math
import os
import re
import subprocess
import sys
from collections import Counter, defaultdict
from fractions import Fraction

MIN_QUESTIONS = 2000
LEVELS = ["?" * n for n in range(1, 6)]
THEMES = ("animals", "food", "plants", "body", "things")
OFFENSIVE_DOMAINS = {"06717170", "06718862", "07124340"}  # WordNet: disparagement, ethnic slur, obscenity
EDICT_OFFENSIVE = re.compile(r"\((?:[^)]*,)?(?:X|vulg|derog|sens)(?:,[^)]*)?\)")
JOYO = {f"G{g}" for g in (1, 2, 3, 4, 5, 6, 8)}

failures = []


def fail(message):
    failures.append(message)


def arguments(argv):
    groups, current = defaultdict(list), None
    for arg in argv:
        if arg.startswith("--"):
            current = arg[2:]
            groups[current]
        else:
            groups[current].append(arg)
    return groups


def solved_chance(answers):
    """Distinct accepted orders over the distinct orders of the first answer's letters."""
    orders = math.factorial(len(answers[0]))
    for n in Counter(answers[0]).values():
        orders //= math.factorial(n)
    return Fraction(len(set(answers)), orders)


def check_records(check, files, excluded):
    args = [check, "--strict", "--json"]
    for e in excluded:
        args += ["--exclude", e]
    run = subprocess.run(args + files, capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"pikoran-check --strict --exclude exits {run.returncode}: {run.stderr.strip()[:500]}")
    lines, summaries = defaultdict(list), {}
    for text in run.stdout.splitlines():
        record = json.loads(text)
        name = os.path.splitext(os.path.basename(record["file"]))[0]
        if "summary" in record:
            summaries[name] = record["summary"]
        elif "line" in record:
            where = f"{name}:{record['line']}"
            if not record["ok"] or record["notes"]:
                fail(f"{where}: {record['error']} {record['notes']}")
                continue
            record["answers"] = [a for a in record["answers"] if a]
            lines[name].append(record)
    return lines, summaries


def check_chances(lines, summaries):
    for name, records in sorted(lines.items()):
        total = Fraction(0)
        for r in records:
            c = solved_chance(r["answers"])
            total += c
            if abs(float(c) - r["chance"]) > 1e-9:
                fail(f"{name}:{r['line']}: pikoran-check says {r['chance']}, the answers give {c}")
            if c > Fraction(1, 6):
                fail(f"{name}:{r['line']}: dealt solved {c} of the time")
        average = total / len(records)
        if abs(float(average) - summaries[name]["average_chance"]) > 1e-9:
            fail(f"{name}: pikoran-check's average {summaries[name]['average_chance']}, the lines give {float(average)}")
        if average > Fraction(1, 10):
            fail(f"{name}: dealt solved {float(average):.3f} of the time on average")
        print(f"{name}: {len(records)} lines, solved at the deal {float(average):.4f} on average, "
              f"at most {float(max(solved_chance(r['answers']) for r in records)):.4f}")


def check_levels(lines):
    for name, records in lines.items():
        if name[-2:-1] == "-" and name[-1].isdigit():
            wrong = [r["line"] for r in records if r["level"] != "?" * int(name[-1])]
            if wrong:
                fail(f"{name}: lines {wrong[:5]} are not of level {name[-1]}")


def check_hints(lines, folder, forms_of):
    for name, records in sorted(lines.items()):
        hints = {}
        with open(os.path.join(folder, name + ".hints"), encoding="utf-8") as f:
            for text in f:
                answer, _, hint = text.rstrip("\n").partition("\t")
                hints[answer] = hint
        firsts = {r["answers"][0] for r in records}
        if set(hints) - firsts:
            fail(f"{name}.hints: hints for no question: {sorted(set(hints) - firsts)[:5]}")
        easy = [r for r in records if len(r["level"]) <= 3]
        hinted = sum(1 for r in easy if hints.get(r["answers"][0]))
        if easy:
            share = hinted / len(easy)
            print(f"{name}: {share:.3f} of the questions of levels 1 to 3 have a hint")
            if share < 0.9:
                fail(f"{name}: only {share:.3f} of the questions of levels 1 to 3 have a hint")
        for r in records:
            hint = hints.get(r["answers"][0])
            if hint and forms_of(hint, r["answers"]):
                fail(f"{name}: the hint of {r['answers']} gives it away: {hint}")


def english_gives_away(hint, answers):
    words = re.findall(r"[a-z]+", hint.lower())
    return any(w.startswith(a) for w in words for a in answers)


def japanese_gives_away(hint, answers):
    return any(a in hint for a in answers)


def read_scowl(lists):
    size = {}
    for s, path in zip((35, 50, 70, 80), lists):
        with open(path, encoding="utf-8") as f:
            for line in f:
                w = line.strip()
                if re.match(r"^[a-z]+$", w) and w not in size:
                    size[w] = s
    return size


def wordnet_tags_and_marks(folder):
    """How often WordNet's corpus uses each of its words (0 for a word it lacks, or only
    has as a form of another), and the words it marks offensive."""
    lemmas = set()
    for pos in ("noun", "verb", "adj", "adv"):
        with open(os.path.join(folder, "index." + pos), encoding="utf-8", errors="replace") as f:
            lemmas |= {line.split(" ", 1)[0] for line in f if not line.startswith("  ")}
    tags = Counter()
    with open(os.path.join(folder, "cntlist.rev"), encoding="utf-8") as f:
        for line in f:
            key, _n, count = line.split()
            if key.split("%")[0] in lemmas:
                tags[key.split("%")[0]] += int(count)
    # The words every sense of which WordNet marks offensive.
    senses, offensive = Counter(), Counter()
    for pos in ("noun", "verb", "adj", "adv"):
        with open(os.path.join(folder, "data." + pos), encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("  "):
                    continue
                fields = line.partition(" | ")[0].split()
                marked = any(fields[i] == ";u" and fields[i + 1] in OFFENSIVE_DOMAINS and fields[i + 3] == "0000"
                             for i in range(len(fields) - 3))
                for k in range(int(fields[3], 16)):
                    w = fields[4 + 2 * k].lower()
                    senses[w] += 1
                    offensive[w] += marked
    marked = {w for w in senses if re.match(r"^[a-z]+$", w) and offensive[w] == senses[w]}
    return tags, marked


def check_english(lines, data, listed):
    size = read_scowl(data["scowl"])
    tags, marked = wordnet_tags_and_marks(data["wordnet"][0])
    missing = sorted(marked - listed)
    if missing:
        fail(f"words WordNet marks offensive in every sense are not excluded: {missing[:10]}")
    by_letters = defaultdict(set)
    for w, s in size.items():
        if s <= 50:
            by_letters["".join(sorted(w))].add(w)
    for name, records in sorted(lines.items()):
        for r in records:
            answers = r["answers"]
            common = by_letters.get("".join(sorted(answers[0])), set())
            if not common <= set(answers):
                fail(f"{name}: {answers} refuses {sorted(common - set(answers))}")
            if size.get(answers[0], 99) > min(size.get(a, 99) for a in answers if tags[a] > 0 or a == answers[0]):
                fail(f"{name}: {answers} shows a rarer word first")
    for level in range(1, 6):
        records = lines.get(f"english-{level}", [])
        firsts = [r["answers"][0] for r in records]
        common = sum(1 for w in firsts if size.get(w) == 35 and tags[w] > 0)
        met = sum(1 for w in firsts if size.get(w, 99) <= 50 or (size.get(w) == 70 and tags[w] > 0))
        print(f"english-{level}: {common / len(firsts):.3f} in SCOWL's 35 list and used in WordNet's corpus, "
              f"{met / len(firsts):.3f} in SCOWL's 50 list or in its 70 list and used there")
        if level == 1 and common / len(firsts) < 0.95:
            fail(f"english-1: only {common / len(firsts):.3f} of its words are common")
        if met / len(firsts) < 0.95:
            fail(f"english-{level}: only {met / len(firsts):.3f} of its words are met by a well-read adult")
    for theme in THEMES:
        n = len(lines.get(f"english-{theme}", []))
        print(f"english-{theme}: {n} questions")
        if n < 150:
            fail(f"english-{theme}: only {n} questions")


def read_edict(path):
    common, marked = set(), set()
    with open(path, encoding="euc_jp", errors="replace") as f:
        next(f)
        for line in f:
            m = re.match(r"^(\S+)(?: \[([^\]]+)\])? /(.*)/$", line.rstrip("\n"))
            if not m:
                continue
            words = [w.split("(")[0] for w in m.group(1).split(";") + (m.group(2) or "").split(";") if w]
            if EDICT_OFFENSIVE.search(m.group(3)):
                marked.update(words)
            if m.group(3).endswith("(P)"):
                common.update(words)
    return common, marked


def check_japanese(lines, data, listed):
    common, marked = read_edict(data["edict"][0])
    missing = sorted(w for w in marked - listed if re.match(r"^(?:[\u3041-\u3096]+|[\u4e00-\u9fff]+)$", w))
    if missing:
        fail(f"words EDICT marks offensive are not excluded: {missing[:10]}")
    for level, least in ((1, 0.95), (2, 0.95), (3, 0.5)):
        firsts = [r["answers"][0] for r in lines.get(f"kana-{level}", [])]
        share = sum(1 for w in firsts if w in common) / len(firsts)
        print(f"kana-{level}: {share:.3f} marked common in EDICT")
        if share < least:
            fail(f"kana-{level}: only {share:.3f} of its words are common (at least {least})")
    grades = {}
    with open(data["kanjidic"][0], encoding="euc_jp", errors="replace") as f:
        for line in f:
            fields = line.split()
            grades[fields[0]] = next((x for x in fields if re.match(r"^G\d+$", x)), None)
    for level in (1, 2):
        outside = [r["answers"][0] for r in lines.get(f"kanji-{level}", [])
                   if any(grades.get(c) not in JOYO for c in r["answers"][0])]
        if outside:
            fail(f"kanji-{level}: kanji outside the jōyō set in {outside[:5]}")
    idioms = sum(1 for r in lines.get("kanji-all", []) if len(r["answers"][0]) == 4)
    short = sum(1 for r in lines.get("kanji-all", []) if len(r["answers"][0]) < 3)
    print(f"kanji-all: {idioms} four-kanji idioms")
    if idioms < 300 or short:
        fail(f"kanji-all: {idioms} four-kanji idioms, {short} compounds of fewer than three kanji")


def listed_words(paths):
    words = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            words |= {l.strip() for l in f if l.strip() and not l.startswith("#")}
    return words


def main(argv):
    check, hand_list = argv[1], argv[2]
    args = arguments(argv[3:])
    if not args["english"] and not args["japanese"]:
        # The build found no dictionaries and said so; scripts/setup.sh installs them.
        print("SKIP: no problem sets were made: the dictionaries are not installed")
        return 77
    listed = listed_words(args["excluded"])
    hand = listed_words([hand_list])
    if not hand <= listed:
        fail(f"the hand-kept words are not all excluded: {sorted(hand - listed)[:10]}")
    folder = os.path.dirname(args["english"][0])
    for language, files in (("english", args["english"]), ("japanese", args["japanese"])):
        lines, summaries = check_records(check, files, args["excluded"])
        questions = {tuple(r["answers"]) for records in lines.values() for r in records}
        levels = {r["level"] for records in lines.values() for r in records}
        print(f"{language}: {len(questions)} different questions in {len(files)} files")
        if len(questions) < MIN_QUESTIONS or set(LEVELS) - levels:
            fail(f"{language}: {len(questions)} questions, levels {sorted(levels, key=len)}")
        check_chances(lines, summaries)
        check_levels(lines)
        if language == "english":
            check_hints(lines, folder, english_gives_away)
            check_english(lines, args, listed)
        else:
            check_hints(lines, folder, japanese_gives_away)
            check_japanese(lines, args, listed)
    for failure in failures[:50]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
