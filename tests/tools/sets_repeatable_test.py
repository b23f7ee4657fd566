#!/usr/bin/python3
"""The problem sets come out the same, byte for byte, when made again.

    sets_repeatable_test.py MAKE_SETS OUT_DIR WORK_DIR LANGUAGE ARG... [-- LANGUAGE ARG...]...

Runs MAKE_SETS once more for each LANGUAGE into a scratch folder, under a hash seed
of its own (so no order may come from Python's sets), and compares every file it
writes with the one the build wrote (NAME.txt in WORK_DIR, the rest in OUT_DIR).
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def main(argv):
    script, out_dir, work_dir = argv[1:4]
    runs, current = [], []
    for arg in argv[4:]:
        if arg == "--":
            runs.append(current)
            current = []
        else:
            current.append(arg)
    runs.append(current)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, PYTHONHASHSEED="12345")
        procs = [subprocess.Popen([sys.executable, script, run[0], scratch, scratch, *run[1:]], env=env)
                 for run in runs]
        for p in procs:
            if p.wait() != 0:
                failures.append(f"{script} exits {p.returncode}")
        names = sorted(os.listdir(scratch))
        for name in names:
            built = os.path.join(work_dir if name.endswith(".txt") else out_dir, name)
            if not os.path.exists(built) or not filecmp.cmp(built, os.path.join(scratch, name), shallow=False):
                failures.append(f"{name} comes out different the second time")
        print(f"{len(names)} files made twice")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures or not names else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
