#!/usr/bin/env python3
"""Checks that includes run one way between the folders of the game.

Every header of ours is included by its bare name, so the folder that holds a
header is the one an include of it reaches. From the includes of every source file
this draws which folder includes which, and fails on any cycle in that graph: two
folders that include each other, or a longer ring. It also fails on a header name
held by two folders (the bare name would be ambiguous) and on Qt in the sound
engine or the game. Prints each fault and exits 1 when there is one.

    check_includes.py [REPOSITORY]
"""
import os
import pathlib
import re
import sys

QT_FREE = ("game", "sound")
SOURCE = {".h", ".hpp", ".c", ".cc", ".cpp"}
HEADER = {".h", ".hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def source_files(root: pathlib.Path):
    """Our sources, leaving out build trees (a CMake cache marks one), the package's
    work area and hidden folders."""
    for folder, subfolders, names in os.walk(root):
        here = pathlib.Path(folder)
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".") and not (here == root and d == "debian")
            and not (here / d / "CMakeCache.txt").exists())
        for name in sorted(names):
            if pathlib.Path(name).suffix in SOURCE:
                yield here / name


def folder_of(path: pathlib.Path, root: pathlib.Path) -> str:
    return path.relative_to(root).parent.as_posix()


def qt_free(folder: str) -> bool:
    return any(folder == f or folder.startswith(f + "/") for f in QT_FREE)


def cycles(graph):
    """The strongly connected parts of more than one folder (Tarjan's algorithm)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def ring_in(part, graph):
    """One ring through the first folder of `part`, as a list of folders back to it."""
    start = part[0]
    members = set(part)
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for target in sorted(graph[node]):
            if target == start:
                return paths[node] + [start]
            if target in members and target not in paths:
                paths[target] = paths[node] + [target]
                queue.append(target)
    return [start]


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    files = list(source_files(root))
    faults = []
    owner = {}
    for f in files:
        if f.suffix in HEADER:
            folder = folder_of(f, root)
            if f.name in owner and owner[f.name] != folder:
                faults.append(f"{f.name}: a header of this name is in both {owner[f.name]}/ and {folder}/")
            owner.setdefault(f.name, folder)

    graph = {}  # folder -> {folder it includes: the first include that does it}
    for f in files:
        folder = folder_of(f, root)
        graph.setdefault(folder, {})
        for number, line in enumerate(f.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            where = f"{f.relative_to(root)}:{number}"
            quote, name = m.groups()
            if quote == "<":
                if qt_free(folder) and re.match(r"Q[A-Za-z]", name):
                    faults.append(f"{where}: {folder}/ includes Qt ({name})")
                continue
            target = owner.get(pathlib.PurePosixPath(name).name)
            if target is None or target == folder:
                continue  # generated files (moc), or the folder's own
            graph[folder].setdefault(target, f"{where} includes {name}")

    for part in cycles(graph):
        ring = ring_in(part, graph)
        faults.append("folders include each other: " + " -> ".join(f"{f}/" for f in ring) + "".join(
            f"\n    {graph[a][b]} from {b}/" for a, b in zip(ring, ring[1:])))

    for fault in faults:
        print(fault)
    edges = sum(len(targets) for targets in graph.values())
    print(f"{len(files)} files in {len(graph)} folders checked, {edges} folder includes, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
