#!/usr/bin/env python3
"""Checks that every #include "dir/file.h" in src/ names a file of the same or a lower layer.

    check_layers.py [SRC_DIR]

The layers, bottom to top: platform, core, filedb, logscan, stats, report, run. Tests count
like the code beside them. Prints each include that points upwards and exits 1 if any does.
"""

import os
import re
import sys

LAYERS = ["platform", "core", "filedb", "logscan", "stats", "report", "run"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    bad = []
    for layer in LAYERS:
        folder = os.path.join(src, layer)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cc")):
                continue
            text = open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                if target in LAYERS and LAYERS.index(target) > LAYERS.index(layer):
                    line = text.count("\n", 0, m.start()) + 1
                    bad.append("%s/%s:%d includes %s" % (layer, name, line, m.group(0).strip()))
    for b in bad:
        print(b)
    print("layers: %d includes point to a higher layer" % len(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
