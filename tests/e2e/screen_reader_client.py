"""The screen reader's side of tests/e2e/screen_reader.sh: plays through the
accessibility tree with pyatspi, as a screen reader's user would, and checks what
it can read and which events it hears.

    screen_reader_client.py GAME_FOLDER ARTIFACT_DIR
"""
import sys
import time

import pyatspi
from gi.repository import GLib

GAME, ARTIFACTS = sys.argv[1], sys.argv[2]
START = time.time()
heard = []  # (event type, role, name) as the events came


def say(text):
    print(f"[{time.time() - START:5.1f}s] {text}", flush=True)


def fail(text):
    say("FAIL: " + text)
    with open(f"{ARTIFACTS}/tree.txt", "w", encoding="utf-8") as out:
        for node in walk(find_app(1)):
            out.write(f"{node.getRoleName()} {node.name!r} {node.description!r} {texts_of(node)!r}\n")
    sys.exit(1)


def pump(seconds):
    """Lets the events that arrived reach the listener."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.time() >= end:
            return
        time.sleep(0.02)


def wait_for(what, test, seconds=15):
    end = time.time() + seconds
    while True:
        pump(0.05)
        result = test()
        if result:
            return result
        if time.time() > end:
            fail("waited for " + what)


def on_event(event):
    source = event.source
    heard.append((event.type, source.getRoleName() if source else "", source.name if source else ""))


def find_app(seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "pikoran" and app.childCount > 0:
                return app
        time.sleep(0.2)
    say("FAIL: the game never showed up on the accessibility bus")
    sys.exit(1)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def texts_of(node):
    """Everything a client can read from one node: name, description, text, value."""
    found = [node.name or "", node.description or ""]
    try:
        text = node.queryText()
        found.append(text.getText(0, text.characterCount))
    except NotImplementedError:
        pass
    return found


def all_texts():
    return " | ".join(t for node in walk(app) for t in texts_of(node))


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def one(role, name):
    matches = [n for n in walk(app) if n.getRoleName() == role and n.name == name]
    if len(matches) != 1:
        fail(f"expected one {role} named {name!r}, found {len(matches)}")
    return matches[0]


def press(node, action="Press"):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            actions.doAction(i)
            pump(0.1)
            return
    fail(f"{node.name!r} has no action {action}")


# The names the panels of the test's boards say their letters by.
LETTERS = {"おおもじ " + name: letter for letter, name in
           {"X": "エックス", "Y": "ワイ", "Z": "ゼット", "Q": "キュー", "K": "ケー", "E": "イー", "B": "ビー",
            "O": "オー", "A": "エー", "R": "アール", "D": "ディー"}.items()}


def letter(panel):
    """The letter a panel says by its name."""
    return LETTERS.get(panel.name, panel.name)


def letter_panels():
    """The board's letter panels in place order: the buttons whose description is "k / n"."""
    return [n for n in walk(app) if n.getRoleName() == "push button" and " / " in (n.description or "")
            and showing(n)]


def mascot():
    speech = [n for n in walk(app) if n.getRoleName() == "status bar" and showing(n)]
    return speech[0] if speech else None


def countdown_value():
    return bar.queryValue().currentValue


def choose_file(name, by_item_action=False):
    """Selects a name through the list's table, or through the item's own action."""
    rows = [i for i in range(files.childCount) if files[i].name == name]
    if not rows:
        fail(f"{name} is not in the file list")
    if by_item_action:
        press(files[rows[0]], "Toggle")
    else:
        files.queryTable().addRowSelection(rows[0])
    pump(0.5)  # the game reads the file off its window's thread


app = find_app()
pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name",
                                       "object:state-changed:checked", "object:state-changed:showing")
say("the game is on the bus")

# The window is a frame (a screen reader's "speak title" looks for one).
if app[0].getRoleName() != "frame":
    fail(f"the window is a {app[0].getRoleName()}, not a frame")

# ---- names of the controls that have no text of their own ----------------------------
files = one("list", "もんだいファイル")
one("list", "フォルダ")
speed = one("combo box", "タイマー (ミリびょう)")
bar = one("progress bar", "のこりじかん")
if countdown_value() != 60:
    fail(f"the countdown says {countdown_value()} before a question")
start, done, give_up = one("push button", "はじめる"), one("push button", "できたよ!!"), one("push button", "まいった")
if "Edit3" in all_texts() or "Edit4" in all_texts():
    fail("the hidden placeholders Edit3/Edit4 can be read")
say("lists, speed list and countdown have names")

# ---- a question: choosing the file through the list's own selection loads it --------
choose_file("a_word.txt")
press(start)
wait_for("the letters to land (the countdown to run)", lambda: countdown_value() < 60)
panels = letter_panels()
if len(panels) != 3 or sorted(letter(p) for p in panels) != ["X", "Y", "Z"]:
    fail(f"the board reads {[p.name for p in panels]}")
if [p.description for p in panels] != ["1 / 3", "2 / 3", "3 / 3"]:
    fail(f"the places read {[p.description for p in panels]}")
if "XYZ" in all_texts():
    fail("the answer XYZ can be read from the tree while the question is in play")
say("board: " + " ".join(letter(p) for p in panels) + "; the answer can't be read")

# A letter panel says whether it is picked.
heard.clear()
press(panels[1])
wait_for("the second panel to be picked", lambda: panels[1].getState().contains(pyatspi.STATE_CHECKED))
if not any(t.startswith("object:state-changed:checked") and name == panels[1].name for t, _, name in heard):
    fail("no state-change event when a panel was picked")
press(panels[1])
wait_for("the picked panel to be put back", lambda: not panels[1].getState().contains(pyatspi.STATE_CHECKED))
say("a panel is picked and put back through its press action")

# A wrong answer: the mascot says so, and the change is announced.
if "".join(letter(p) for p in letter_panels()) == "XYZ":
    press(panels[0])
    press(panels[1])
heard.clear()
press(done)
wait_for("the mascot's name to become ちがうよー", lambda: mascot() is not None and mascot().name == "ちがうよー")
wait_for("a name-change event from the mascot",
         lambda: ("object:property-change:accessible-name", "status bar", "ちがうよー") in heard)
if "XYZ" in all_texts():
    fail("the answer XYZ can be read after a wrong answer")
if ("object:state-changed:showing", "notification", "ちがうよー") not in heard:
    fail("the wrong answer was not announced by a notification")
say("wrong answer: ちがうよー, and a name-change event was heard")

# Giving up: now the answer may be read.
press(give_up)
wait_for("the mascot's give-up", lambda: mascot().name == "まいったか")
wait_for("the answer to be readable", lambda: "XYZ" in all_texts())
say("given up: the answer is shown")

# ---- the rest of the game, to its final score ------------------------------------------
choose_file("b_letter.txt", by_item_action=True)
for question in range(2, 11):
    heard.clear()
    press(start)
    wait_for(f"question {question} to be dealt", lambda: mascot().name == "わかんないだろー")
    press(done)
    wait_for(f"question {question} to be answered", lambda: mascot().name == "やるね")


def final_score():
    return [name for t, role, name in heard
            if t == "object:property-change:accessible-name" and role == "status bar" and name.startswith("ただいまのきろく ")]


score = wait_for("the final score to be announced", final_score)
say(f"game over, heard: {score[-1]}")
with open(f"{GAME}/hi.dat", "rb") as record:
    best = record.read().split(b"\r\n")[0].decode()
if score[-1] != "ただいまのきろく " + best:
    fail(f"the announced score {score[-1]!r} is not the saved best {best}")

# ---- a longer board after a short one: every letter is on screen for a client too ------
choose_file("c_long.txt")
press(start)
wait_for("the eight letters", lambda: len(letter_panels()) == 8)
for panel in letter_panels():
    state = panel.getState()
    if not (state.contains(pyatspi.STATE_VISIBLE) and state.contains(pyatspi.STATE_SHOWING)):
        fail(f"the letter {panel.name} ({panel.description}) is not visible and showing")
if sorted(letter(p) for p in letter_panels()) != sorted("KEYBOARD"):
    fail(f"the long board reads {[p.name for p in letter_panels()]}")
say("a board of eight after one of one: all eight letters are visible")
say("PASS")
