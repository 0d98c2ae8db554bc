#!/usr/bin/env python3
"""Lists the tests that CTest's last run in a build folder skipped, each with its reason.

    skipped_tests.py BUILD_DIR [--none]

CTest itself shows a skipped test only as "Skipped". The reason is what the test printed:
GoogleTest's "Skipped" message (the text after GTEST_SKIP() <<), or the "skipped: ..." line
of the Python tests. Exits 1 when a skipped test gave no reason, or with --none (CI, where
everything a test needs is installed) when any test was skipped at all.
"""

import os
import re
import sys

BLOCK = re.compile(r"^\d+/\d+ Testing: (?P<name>.+?)\n(?P<body>.*?)\n-{58}\nTest (?P<end>[A-Za-z ]+)\.",
                   re.S | re.M)


def reason(output):
    lines = output.splitlines()
    # GoogleTest: "file:line: Skipped", then the message, then "[  SKIPPED ] Name".
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            text = []
            for more in lines[i + 1:]:
                if more.startswith("[  SKIPPED ]"):
                    break
                text.append(more.strip())
            return " ".join(t for t in text if t)
    for line in lines:
        if line.startswith("skipped: "):
            return line[len("skipped: "):].strip()
    return ""


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit(__doc__)
    log = os.path.join(args[0], "Testing", "Temporary", "LastTest.log")
    try:
        text = open(log, encoding="utf-8", errors="replace").read()
    except OSError as e:
        sys.exit("skipped_tests: %s: %s" % (log, e.strerror))
    skipped = 0
    silent = 0
    for m in BLOCK.finditer(text):
        if m.group("end").strip() != "Skipped":
            continue
        skipped += 1
        why = reason(m.group("body"))
        if not why:
            silent += 1
        print("skipped: %s: %s" % (m.group("name"), why or "(no reason given)"))
    if skipped == 0:
        print("skipped: no test")
    if silent or ("--none" in sys.argv[1:] and skipped):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
