#!/usr/bin/env python3
"""Checks that includes run one way between the parts of the game.

Every header of ours is included by its bare name, so a header's folder is the part
it belongs to. A part may include its own headers and those of the parts listed for
it below; the sound engine and the game include no Qt. Prints each include that
crosses a line and exits 1 when there is one.

    check_includes.py [REPOSITORY]
"""
import pathlib
import re
import sys

# Each part, and the parts whose headers it may include besides its own.
ALLOWED = {
    "game": [],
    "sound": [],
    "platform": ["game"],
    "ui/controls": ["game"],
    "ui/browser": ["ui/controls", "platform", "game"],
    "ui/access": ["ui", "ui/controls", "ui/browser", "platform", "game"],
    "ui": ["ui/access", "ui/controls", "ui/browser", "platform", "sound", "game"],
    "app": ["ui", "ui/access", "ui/controls", "ui/browser", "platform", "sound", "game"],
    "tools": ["game"],
}
QT_FREE = {"game", "sound"}
SOURCE = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def part_of(path: pathlib.Path, root: pathlib.Path):
    rel = path.relative_to(root).parent.as_posix()
    # The deepest part that holds the file (ui/browser before ui).
    for part in sorted(ALLOWED, key=len, reverse=True):
        if rel == part or rel.startswith(part + "/"):
            return part
    return None


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    files = [p for part in ALLOWED for p in (root / part).glob("*") if p.suffix in SOURCE]
    owner = {}
    faults = []
    for f in files:
        if f.suffix == ".h":
            if f.name in owner and owner[f.name] != part_of(f, root):
                faults.append(f"{f.name}: a header of this name is in both {owner[f.name]}/ and {part_of(f, root)}/")
            owner[f.name] = part_of(f, root)
    for f in sorted(files):
        part = part_of(f, root)
        for number, line in enumerate(f.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            where = f"{f.relative_to(root)}:{number}"
            quote, name = m.groups()
            if quote == "<":
                if part in QT_FREE and re.match(r"Q[A-Za-z]", name):
                    faults.append(f"{where}: {part}/ includes Qt ({name})")
                continue
            target = owner.get(pathlib.PurePosixPath(name).name)
            if target is None or target == part:
                continue  # generated files (moc), or the part's own
            if target in ALLOWED[part]:
                continue
            faults.append(f"{where}: {part}/ may not include {name} from {target}/")
    for fault in faults:
        print(fault)
    print(f"{len(files)} files checked, {len(faults)} includes across the lines")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
