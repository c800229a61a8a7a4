#!/usr/bin/env python3
"""Checks that every library includes only its own headers and those of the libraries below it.

The libraries stand in layers, written once in layers.txt at the root of the checkout (lowest
first), which the build reads too; each library is the top-level folder of its name. A library
may include the headers of any library in a lower layer; libraries of one layer are side by
side and include none of each other's. Prints every include that reaches up or sideways, with its file and line,
and exits 1 when there is one; exits 0 when the tree is clean.

Usage: check-layers.py [SOURCE_ROOT]   (the checkout by default)
       check-layers.py --self-test      (runs the check over small trees with known faults)
"""

import os
import re
import sys



def read_layers(root):
    """The layers of layers.txt under root, lowest first: a list of lists of library names."""
    layers = []
    with open(os.path.join(root, "layers.txt"), encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#")[0].split()
            if line:
                layers.append(line)
    return layers


def ranks(layers):
    return {library: rank for rank, layer in enumerate(layers) for library in layer}


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".inl")


def library_of(path, rank):
    """The library a source or header path (relative to the root, with '/') belongs to, or None
    for code outside the libraries (tools, tests, benchmarks, fuzz targets, content)."""
    top = path.split("/")[0]
    return top if "/" in path and top in rank else None


def check(root):
    rank = ranks(read_layers(root))
    faults = []
    for top in sorted(rank):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                owner = library_of(rel, rank)
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = library_of(match.group(1), rank)
                        if target is None or target == owner:
                            continue
                        if rank[target] >= rank[owner]:
                            where = "above" if rank[target] > rank[owner] else "beside"
                            faults.append(f"{rel}:{number}: {owner} includes "
                                          f"\"{match.group(1)}\" of {target}, a library "
                                          f"{where} it")
    return faults


# Small trees that show the check at work: (files, the faults expected, by file and line).
SELF_TEST_CASES = [
    ("a clean tree",
     {"framework/Clock.cpp": '#include "framework/Clock.h"\n',
      "game/Scene.cpp": '#include "game/Scene.h"\n#include "services/Tracker.h"\n',
      "program/main.cpp": '#include "menus/Menu.h"\n#include "host/Shell.h"\n'},
     []),
    ("the framework reaching the game",
     {"framework/Clock.cpp": '#include <cstdio>\n#include "framework/Clock.h"\n'
                             '#include "game/Scene.h"\n'},
     ["framework/Clock.cpp:3"]),
    ("the host layer reaching the game's scenes and the program",
     {"host/Shell.cpp": '#include "application/Application.h"\n'
                        '#include "gameplay/GameScene.h"\n'
                        '  #  include "program/Band.h"\n'},
     ["host/Shell.cpp:2", "host/Shell.cpp:3"]),
    ("two libraries side by side",
     {"gameplay/hud/Meter.h": '#include "online/Friend.h"\n'},
     ["gameplay/hud/Meter.h:1"]),
    ("the services reaching the game",
     {"services/Tracker.cpp": '#include "game/EventTracker.h"\n'},
     ["services/Tracker.cpp:1"]),
]


def self_test():
    import shutil
    import tempfile
    layers = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layers.txt")
    failures = 0
    for title, files, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
            shutil.copy(layers, os.path.join(root, "layers.txt"))
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as out:
                    out.write(text)
            found = [fault.split(": ")[0] for fault in check(root)]
        verdict = "ok" if found == expected else "WRONG"
        print(f"{verdict}: {title}: expected {expected or 'no fault'}, found {found or 'none'}")
        failures += found != expected
    return 1 if failures else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) against the order of the layers")
        return 1
    print("check-layers: every library includes only itself and the libraries below it")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
