#!/usr/bin/env python3
"""The folders of the source tree as floors: every #include "folder/..." of a
source file must name its own folder or one the folder is allowed to use, and
the allowed uses themselves must form no circle. Run with the repository root
as the argument; prints each offending include and exits 1, else a summary."""
import os
import re
import sys

# What each folder may include, beside itself (the floors of docs/architecture.md).
ENGINE = ["notify", "document", "thermo", "calc", "reports", "engine"]
ALLOWED = {
    "platform": [],
    "notify": [],
    "document": ["notify"],
    "thermo": ["document", "notify"],
    "calc": ["thermo", "document", "notify"],
    "reports": ["calc", "thermo", "document", "notify"],
    "engine": ["reports", "calc", "thermo", "document", "notify"],
    "chart": ENGINE,
    "chartdraw": ENGINE + ["chart"],
    "study": ENGINE + ["chart", "chartdraw"],
    "jsondoc": ENGINE,
    "input": ["document", "notify", "platform"],
    "ui": ENGINE + ["chart", "chartdraw", "input", "platform"],
    "shell": ENGINE + ["chart", "chartdraw", "study", "jsondoc", "input", "ui", "platform"],
    "programs": ENGINE + ["chart", "chartdraw", "study", "jsondoc", "input", "ui", "shell", "platform"],
    "python": ENGINE + ["chart", "chartdraw", "study", "jsondoc"],
    "tools": ENGINE + ["chart", "chartdraw", "study", "jsondoc", "input", "ui", "shell", "platform"],
    "examples": ["engine"] + ENGINE,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def circle(graph):
    """A folder circle of the graph, or None."""
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                return path + [node, nxt]
            if nxt not in state:
                found = visit(nxt, path + [node])
                if found:
                    return found
        state[node] = 2
        return None

    for node in graph:
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main(root):
    problems = []
    loop = circle(ALLOWED)
    if loop:
        problems.append("the allowed uses form a circle: " + " -> ".join(loop))
    edges = {}
    for folder in sorted(ALLOWED):
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        target = m.group(1).split("/")[0]
                        if target == folder or target not in ALLOWED:
                            continue
                        edges.setdefault(folder, set()).add(target)
                        if target not in ALLOWED[folder]:
                            rel = os.path.relpath(path, root)
                            problems.append(f"{rel}:{number}: {folder}/ includes {m.group(1)} ({target}/ is not below it)")
    loop = circle({k: sorted(v) for k, v in edges.items()})
    if loop:
        problems.append("the includes form a folder circle: " + " -> ".join(loop))
    for p in problems:
        print(p)
    uses = sum(len(v) for v in edges.values())
    print(f"{len(edges)} folders, {uses} folder uses, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
