#!/usr/bin/python3
"""The problem sets made from the dictionaries, as pikoran-check reads them.

    generated_sets_test.py PIKORAN_CHECK EXCLUSIONS --english FILE... --japanese FILE...

Every line of every set must deal and every accepted answer must be a board the
player can make (pikoran-check --strict). Each language must have at least 2000
different questions with every level from "?" to "?????"; a file named NAME-N.txt
must hold level N only; no word of the exclusion list, nor any word of its letters,
may be an answer. Exits 77 when the build made no sets (no dictionaries installed).
"""
import json
import os
import subprocess
import sys

MIN_QUESTIONS = 2000
LEVELS = ["?" * n for n in range(1, 6)]


def exclusions(path):
    words, prefixes = set(), []
    with open(path, encoding="utf-8") as f:
        for line in f:
            entry = line.strip()
            if not entry or entry.startswith("#"):
                continue
            if entry.endswith("*"):
                prefixes.append(entry[:-1])
            else:
                words.add(entry)
    return words, prefixes


def main(argv):
    check, exclusion_file = argv[1], argv[2]
    languages, current = {}, None
    for arg in argv[3:]:
        if arg.startswith("--"):
            current = arg[2:]
            languages[current] = []
        else:
            languages[current].append(arg)
    if not any(languages.values()):
        # The build found no dictionaries and said so; scripts/setup.sh installs them.
        print("SKIP: no problem sets were made: the dictionaries are not installed")
        return 77

    banned_words, banned_prefixes = exclusions(exclusion_file)
    banned_letters = {"".join(sorted(w)) for w in banned_words}
    failures = []
    for language, files in languages.items():
        run = subprocess.run([check, "--strict", "--json", *files], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"{language}: pikoran-check --strict exits {run.returncode}: {run.stderr.strip()}")
        questions, levels = set(), set()
        for text in run.stdout.splitlines():
            record = json.loads(text)
            if "line" not in record:
                continue
            where = f"{os.path.basename(record['file'])}:{record['line']}"
            if not record["ok"] or record["notes"]:
                failures.append(f"{where}: {record['error']} {record['notes']}")
                continue
            answers = [a for a in record["answers"] if a]
            questions.add(tuple(answers))
            levels.add(record["level"])
            stem = os.path.splitext(os.path.basename(record["file"]))[0]
            if stem[-2:-1] == "-" and stem[-1].isdigit() and record["level"] != "?" * int(stem[-1]):
                failures.append(f"{where}: level {record['level']} in the file of level {stem[-1]}")
            for answer in answers:
                if (answer in banned_words or any(answer.startswith(p) for p in banned_prefixes)
                        or "".join(sorted(answer)) in banned_letters):
                    failures.append(f"{where}: an answer on the exclusion list, or of its letters")
        print(f"{language}: {len(questions)} different questions in {len(files)} files, levels {sorted(levels, key=len)}")
        if len(questions) < MIN_QUESTIONS:
            failures.append(f"{language}: only {len(questions)} different questions (at least {MIN_QUESTIONS})")
        for level in LEVELS:
            if level not in levels:
                failures.append(f"{language}: no question of level {level}")
    for failure in failures[:50]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
