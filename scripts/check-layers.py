#!/usr/bin/env python3
"""Checks that every library includes only its own headers and those of the libraries below it.

The libraries stand in layers, written once below (lowest first). A library may include the
headers of any library in a lower layer; libraries of one layer are side by side and include
none of each other's. Prints every include that reaches up or sideways, with its file and line,
and exits 1 when there is one; exits 0 when the tree is clean.

Usage: check-layers.py [SOURCE_ROOT]   (the checkout by default)
       check-layers.py --self-test      (runs the check over small trees with known faults)
"""

import os
import re
import sys

# The layers of the libraries, lowest first.
LAYERS = [
    ["framework"],
    ["graphics", "audio", "crosspromo"],
    ["application"],
    ["phone", "songs"],
    ["services"],
    ["game"],
    ["gameplay", "online"],
    ["menus"],
    ["program"],
]

RANK = {library: rank for rank, layer in enumerate(LAYERS) for library in layer}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".inl")


def library_of(path):
    """The library a source or header path (relative to the root, with '/') belongs to, or None
    for code outside the libraries (tools, tests, benchmarks, fuzz targets, content)."""
    parts = path.split("/")
    top = parts[0]
    if top == "framework":
        if len(parts) > 2 and parts[1] == "phone":
            return "phone"
        if len(parts) == 2 and parts[1].split(".")[0] == "Application":
            return "application"
        return "framework"
    return top if top in RANK else None


def check(root):
    faults = []
    for top in sorted(set(p.split("/")[0] for layer in LAYERS for p in layer) | {"framework"}):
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
                owner = library_of(rel)
                if owner is None:
                    continue
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = library_of(match.group(1))
                        if target is None or target == owner:
                            continue
                        if RANK[target] >= RANK[owner]:
                            where = "above" if RANK[target] > RANK[owner] else "beside"
                            faults.append(f"{rel}:{number}: {owner} includes "
                                          f"\"{match.group(1)}\" of {target}, a library "
                                          f"{where} it")
    return faults


# Small trees that show the check at work: (files, the faults expected, by file and line).
SELF_TEST_CASES = [
    ("a clean tree",
     {"framework/Clock.cpp": '#include "framework/Clock.h"\n',
      "game/Scene.cpp": '#include "game/Scene.h"\n#include "services/Tracker.h"\n',
      "program/main.cpp": '#include "menus/Menu.h"\n#include "framework/phone/Shell.h"\n'},
     []),
    ("the framework reaching the game",
     {"framework/Clock.cpp": '#include <cstdio>\n#include "framework/Clock.h"\n'
                             '#include "game/Scene.h"\n'},
     ["framework/Clock.cpp:3"]),
    ("the host layer reaching the game's scenes and the program",
     {"framework/phone/Shell.cpp": '#include "framework/Application.h"\n'
                                   '#include "gameplay/GameScene.h"\n'
                                   '  #  include "program/Band.h"\n'},
     ["framework/phone/Shell.cpp:2", "framework/phone/Shell.cpp:3"]),
    ("two libraries side by side",
     {"gameplay/hud/Meter.h": '#include "online/Friend.h"\n'},
     ["gameplay/hud/Meter.h:1"]),
    ("the services reaching the game",
     {"services/Tracker.cpp": '#include "game/EventTracker.h"\n'},
     ["services/Tracker.cpp:1"]),
]


def self_test():
    import tempfile
    failures = 0
    for title, files, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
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
