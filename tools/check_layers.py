#!/usr/bin/env python3
"""Checks the layers' graph: what each layer links in CMake against what its files include.

    check_layers.py [SRC_DIR [CMAKELISTS]]

CMakeLists.txt names, for each layer, the layers it links (`set(<layer>_links ...)`). This
checks that
  - the graph points one way: platform at the bottom, core above it, filedb, logscan and
    stats as siblings above the core (none links another), report above those, run on top;
  - each layer's product files include exactly the layers it links (besides its own): an
    include of a layer that is not linked, and a link that no file needs, are both faults;
  - a layer's tests include only what the layer links, the layer itself and src/testing;
  - no product file includes src/testing, and src/testing includes only the platform.
Prints each fault and exits 1 if there is any.
"""

import os
import re
import sys

LAYERS = ["platform", "core", "filedb", "logscan", "stats", "report", "run"]
# The layers each layer may link: those strictly below it. The three siblings sit at one
# height, so none of them may link another.
HEIGHT = {"platform": 0, "core": 1, "filedb": 2, "logscan": 2, "stats": 2, "report": 3, "run": 4}
TESTING = "testing"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)
LINKS = re.compile(r'^\s*set\(\s*([a-z]+)_links\b([^)]*)\)', re.M)


def is_test_file(name):
    return (name.endswith("_test.cc") or name.startswith("test_") or "fixture" in name
            or name.endswith("_test_support.h"))


def includes(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    for m in INCLUDE.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1), m.group(0).strip()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    cmake = sys.argv[2] if len(sys.argv) > 2 else os.path.join(src, "..", "CMakeLists.txt")
    text = open(cmake, encoding="utf-8").read()
    links = {m.group(1): set(m.group(2).replace('""', "").split()) for m in LINKS.finditer(text)}
    bad = []
    for layer in LAYERS:
        if layer not in links:
            bad.append("CMakeLists.txt names no %s_links" % layer)
            links[layer] = set()
        for target in sorted(links[layer]):
            if target not in HEIGHT or HEIGHT[target] >= HEIGHT[layer]:
                bad.append("CMakeLists.txt: %s links %s, which is not below it" % (layer, target))

    for layer in LAYERS:
        folder = os.path.join(src, layer)
        used = set()
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cc")):
                continue
            test = is_test_file(name)
            for line, target, spelled in includes(os.path.join(folder, name)):
                if target not in LAYERS and target != TESTING:
                    continue
                where = "%s/%s:%d includes %s" % (layer, name, line, spelled)
                if target == TESTING:
                    if not test:
                        bad.append(where + ": test doubles in the product")
                elif target != layer and target not in links[layer]:
                    bad.append(where + ": %s does not link %s" % (layer, target))
                elif not test and target != layer:
                    used.add(target)
        for target in sorted(links[layer] - used):
            bad.append("CMakeLists.txt: %s links %s, which none of its files includes" % (layer, target))

    folder = os.path.join(src, TESTING)
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith((".h", ".cc")):
            continue
        for line, target, spelled in includes(os.path.join(folder, name)):
            if target in LAYERS and target != "platform":
                bad.append("%s/%s:%d includes %s: the test doubles stand on the platform only"
                           % (TESTING, name, line, spelled))

    for b in bad:
        print(b)
    print("layers: %s" % ("%d faults" % len(bad) if bad else "the includes follow the links"))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
