#!/usr/bin/env python3
"""Keeps the code's includes to the layers the build links.

Each folder of app/ and platform/ is a library (its CMakeLists.txt); a file may include
headers of its own folder and of the libraries its folder links, directly or through
another. The program's folders reach the desktop only through platform's interfaces
(platform/*.h) and its Qt pieces (platform/qt/): the backends are the wiring's
(app/main.cpp, app/NuvelApp). Nor may two classes include each other, however far round:
a class is its header with its sources (Name.h, Name.cpp, NameMore.cpp are one).

    scripts/check-includes.py [source folder]

Prints each include that breaks a rule and exits with 1; prints nothing and exits with 0
when there is none.
"""

import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SOURCES = ("app", "platform")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LINK = re.compile(r"target_link_libraries\(\s*(\S+)\s+(?:PUBLIC|PRIVATE|INTERFACE)\s+([^)]*)\)", re.S)
LIBRARY = re.compile(r"add_(?:library|executable)\(\s*(\S+)([^)]*)\)")
BACKENDS = {"platform/linux", "platform/dbus", "platform/x11", "platform/wayland",
            "platform/https", "platform/sound"}


def relative(path):
    return os.path.relpath(path, ROOT).replace(os.sep, "/")


def source_files():
    for top in SOURCES:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield relative(os.path.join(folder, name))


def libraries():
    """Which folders each folder's library reaches: its own and every one it links."""
    folder_of = {}
    links = {}
    for top in SOURCES:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            if "CMakeLists.txt" not in names:
                continue
            text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
            here = relative(folder)
            for target, sources in LIBRARY.findall(text):
                # Platform's libraries have their sources in its subfolders: the folder of
                # the first one names the library's (the interfaces go with platform/qt).
                sub = re.search(r"\b(qt|x11|dbus|wayland|https|sound|linux)/", sources)
                folder_of[target] = here + "/" + sub.group(1) if sub and here == "platform" else here
            for target, deps in LINK.findall(text):
                links.setdefault(target, set()).update(deps.split())
    reach = {}

    def folders(target, seen=()):
        result = set()
        if target in folder_of:
            result.add(folder_of[target])
            # nuvel_platform is the interfaces and platform/qt together.
            if target == "nuvel_platform":
                result.add("platform")
        for dep in links.get(target, ()):
            if dep in seen:
                raise SystemExit(f"check-includes: the libraries link in a circle through {dep}")
            result |= folders(dep, seen + (target,))
        return result

    for target, folder in folder_of.items():
        reach.setdefault(folder, set()).update(folders(target))
    reach.setdefault("platform", set()).add("platform")
    return reach


def unit(path):
    """The class a file belongs to: BreathHotKeyLabels.cpp is BreathHotKey's."""
    return os.path.splitext(path)[0]


def main():
    reach = libraries()
    files = list(source_files())
    headers = {f for f in files if f.endswith(".h")}
    units = {unit(h) for h in headers}
    problems = []
    edges = {}
    for path in files:
        folder = os.path.dirname(path)
        allowed = reach.get(folder)
        text = open(os.path.join(ROOT, path), encoding="utf-8").read()
        owner = unit(path)
        if owner not in units:
            # A second source of a class: the longest header name it starts with.
            prefixes = [u for u in units if os.path.dirname(u) == folder and owner.startswith(u)]
            owner = max(prefixes, key=len) if prefixes else owner
        for line, included in ((text.count("\n", 0, m.start()) + 1, m.group(1))
                               for m in INCLUDE.finditer(text)):
            if not included.startswith(tuple(s + "/" for s in SOURCES)) or included.endswith(".moc"):
                continue
            target = os.path.dirname(included)
            where = f"{path}:{line}: {included}"
            if included.startswith("platform/BuildInfo.h"):
                target = "platform"
            elif included not in headers:
                problems.append(f"{where}: no such header")
                continue
            if allowed is None:
                problems.append(f"{where}: {folder} is no library's folder")
            elif target not in allowed:
                problems.append(f"{where}: {folder} does not link {target}")
            elif folder.startswith("app/") and target in BACKENDS:
                problems.append(f"{where}: only the wiring uses a backend; include an interface")
            edges.setdefault(owner, set()).add(unit(included))
    problems += cycles(edges)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def cycles(edges):
    """Classes that include each other, however far round (Tarjan's components)."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on.add(node)
        for nxt in edges.get(node, ()):
            if nxt == node:
                continue
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append("include circle: " + " -> ".join(sorted(component)))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


if __name__ == "__main__":
    sys.exit(main())
