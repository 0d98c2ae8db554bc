#!/usr/bin/env python3
"""Writes the Debian package's changelog from CHANGELOG.md.

    debian_changelog.py CHANGELOG.md VERSION MAINTAINER OUT

Every `## VERSION (YYYY-MM-DD)` entry of CHANGELOG.md becomes one Debian changelog entry,
its bullets the entry's `*` items (each bullet re-wrapped to 79 columns), signed by
MAINTAINER on the entry's date at midnight UTC, so the same CHANGELOG.md always gives the
same bytes. Fails when the first entry is not VERSION: a package must not go out with the
changes of another version, or with none. Python 3 standard library only.
"""

import datetime
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)\s*$")


def entries(text):
    """The entries as (version, date, [bullet lines]) in the file's order."""
    found = []
    for line in text.splitlines():
        m = HEADING.match(line)
        if m:
            found.append((m.group(1), datetime.date.fromisoformat(m.group(2)), []))
        elif line.startswith("## "):
            raise ValueError("an entry's heading is not '## VERSION (YYYY-MM-DD)': " + line)
        elif found and line.strip():
            found[-1][2].append(line.rstrip())
    return found


def debian_entry(package, version, date, lines, maintainer):
    bullets = []
    for line in lines:
        if line.startswith("- "):
            bullets.append(line[2:].strip())
        elif line.startswith("  ") and bullets:
            bullets[-1] += " " + line.strip()
        else:
            raise ValueError("version %s: a line that is not part of a bullet: %s" % (version, line))
    # Debian's tools show changelog lines of up to 80 columns.
    body = [textwrap.fill(b, width=79, initial_indent="  * ", subsequent_indent="    ",
                          break_long_words=False, break_on_hyphens=False) for b in bullets]
    if not body:
        raise ValueError("version %s has no bullet" % version)
    # RFC 5322 date in English whatever the locale.
    day = ("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")[date.weekday()]
    month = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
             "Dec")[date.month - 1]
    stamp = "%s, %02d %s %d 00:00:00 +0000" % (day, date.day, month, date.year)
    return "%s (%s) unstable; urgency=medium\n\n%s\n\n -- %s  %s\n" % (
        package, version, "\n".join(body), maintainer, stamp)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    source, version, maintainer, out = argv[1:]
    with open(source, encoding="utf-8") as f:
        found = entries(f.read())
    if not found or found[0][0] != version:
        first = found[0][0] if found else "none"
        sys.stderr.write("%s: the first entry is version %s, the build's version is %s: "
                         "add an entry for %s\n" % (source, first, version, version))
        return 1
    text = "\n".join(debian_entry("vortalux", v, d, lines, maintainer) for v, d, lines in found)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ValueError as e:
        sys.stderr.write("debian_changelog: %s\n" % e)
        sys.exit(1)
