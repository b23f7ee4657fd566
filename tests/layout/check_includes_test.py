#!/usr/bin/env python3
"""The include check on small trees made for it: it must find a ring of folders of
any length, a header name held twice and Qt in the game, and pass a tree whose
includes all run one way (build trees and hidden folders left out).

    check_includes_test.py CHECK_INCLUDES_PY
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else "scripts/check_includes.py"


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            target = pathlib.Path(root, path)
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


# game/ at the bottom, platform/ on it, ui/controls/ and ui/ above, as in the game.
ONE_WAY = {
    "game/board.h": "#include <string>\n",
    "platform/file_read.h": '#include "board.h"\n',
    "ui/controls/panel.h": '#include <QWidget>\n#include "board.h"\n',
    "ui/form.cpp": '#include "form.h"\n#include "panel.h"\n#include "file_read.h"\n',
    "ui/form.h": "#pragma once\n",
    # A build tree beside the sources holds generated files that include ours, and
    # headers of one name in many places.
    "build/CMakeCache.txt": "",
    "build/ui/autogen/moc_predefs.h": '#include "form.h"\n',
    "build/ui/other/moc_predefs.h": "",
    ".git/hooks/x.h": '#include "form.h"\n',
}


class CheckIncludesTest(unittest.TestCase):
    def test_includes_that_run_one_way_pass(self):
        code, out = run(ONE_WAY)
        self.assertEqual(code, 0, out)

    def test_every_ring_of_folders_fails(self):
        rings = {
            "two folders": {"platform/x.cpp": '#include "panel.h"\n', "ui/controls/y.cpp": '#include "file_read.h"\n'},
            "three folders": {"game/rule.cpp": '#include "form.h"\n'},
            "a folder and its subfolder": {"ui/controls/hint.cpp": '#include "form.h"\n'},
        }
        for name, planted in rings.items():
            with self.subTest(name):
                code, out = run({**ONE_WAY, **planted})
                self.assertEqual(code, 1, out)
                self.assertIn("folders include each other", out)

    def test_a_ring_is_told_by_its_includes(self):
        code, out = run({**ONE_WAY, "game/rule.cpp": '#include "form.h"\n'})
        self.assertEqual(code, 1, out)
        self.assertIn("game/ -> ui/ -> platform/ -> game/", out)
        self.assertIn("game/rule.cpp:1 includes form.h from ui/", out)
        self.assertIn("ui/form.cpp:3 includes file_read.h from platform/", out)
        self.assertIn("platform/file_read.h:1 includes board.h from game/", out)

    def test_other_faults(self):
        cases = {
            "a header name in two folders": ({"platform/form.h": ""}, "form.h: a header of this name is in both"),
            "Qt in the game": ({"game/timer.cpp": "#include <QTimer>\n"}, "game/ includes Qt (QTimer)"),
            "Qt in the sound engine": ({"sound/play.h": "#include <QString>\n"}, "sound/ includes Qt (QString)"),
        }
        for name, (planted, said) in cases.items():
            with self.subTest(name):
                code, out = run({**ONE_WAY, **planted})
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)


if __name__ == "__main__":
    unittest.main()
