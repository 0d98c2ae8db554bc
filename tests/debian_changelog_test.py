"""tools/debian_changelog.py: CHANGELOG.md made into the Debian package's changelog, read
back with dpkg-parsechangelog where it is installed; the versions that do not match and the
entries it cannot read are refused."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("VORTALUX_SOURCE_DIR",
                        os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(SOURCE, "tools", "debian_changelog.py")
MAINTAINER = "vortalux maintainers <maint@example.org>"

TWO_ENTRIES = """# Changelog

Some words about the file.

## 1.1 (2024-02-29)

- A change whose text is long enough that the Debian changelog must wrap it, since the
  bullet's continuation lines are joined and wrapped again to fit 80 columns with room.
- A short one.

## 1.0 (2027-01-02)

- The first release.
"""


class DebianChangelog(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vortalux-changelog.")
        self.out = os.path.join(self.dir, "changelog")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def convert(self, text, version):
        source = os.path.join(self.dir, "CHANGELOG.md")
        with open(source, "w", encoding="utf-8") as f:
            f.write(text)
        return subprocess.run([sys.executable, TOOL, source, version, MAINTAINER, self.out],
                              capture_output=True, text=True)

    def test_entries_in_order_wrapped_and_signed_on_their_dates(self):
        r = self.convert(TWO_ENTRIES, "1.1")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(self.out, encoding="utf-8") as f:
            text = f.read()
        self.assertEqual(re.findall(r"^vortalux \((\S+)\) unstable; urgency=medium$", text, re.M),
                         ["1.1", "1.0"])
        # The day of the week is the date's own: a wrong one is refused by Debian's tools.
        self.assertEqual(re.findall(r"^ -- (.*)  (.*)$", text, re.M),
                         [(MAINTAINER, "Thu, 29 Feb 2024 00:00:00 +0000"),
                          (MAINTAINER, "Sat, 02 Jan 2027 00:00:00 +0000")])
        self.assertEqual(sum(1 for line in text.splitlines() if line.startswith("  * ")), 3)
        self.assertTrue(all(len(line) < 80 for line in text.splitlines()), text)
        # The long bullet, joined and wrapped: its words in order, its lines under the "*".
        first = text[text.index("  * A change"):text.index("  * A short one.")].splitlines()
        self.assertGreater(len(first), 1)
        self.assertTrue(all(line.startswith("    ") for line in first[1:]), first)
        self.assertEqual(" ".join(" ".join(first).split()),
                         "* A change whose text is long enough that the Debian changelog must wrap "
                         "it, since the bullet's continuation lines are joined and wrapped again "
                         "to fit 80 columns with room.")
        self.assertNotIn("Some words", text)

    def test_refused(self):
        cases = [
            ("the first entry is another version", TWO_ENTRIES, "1.0", "add an entry for 1.0"),
            ("no entry at all", "# Changelog\n", "1.0", "add an entry for 1.0"),
            ("a heading without its date", "## 1.0\n\n- x\n", "1.0", "heading"),
            ("text outside a bullet", "## 1.0 (2027-01-02)\n\nSome text.\n", "1.0", "not part of a bullet"),
            ("an entry without bullets", "## 1.0 (2027-01-02)\n## 0.9 (2026-12-01)\n\n- x\n", "1.0",
             "no bullet"),
        ]
        for what, text, version, message in cases:
            with self.subTest(what):
                r = self.convert(text, version)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(message, r.stderr)
                self.assertFalse(os.path.exists(self.out), "nothing is written")

    def test_the_project_changelog_reads_back_as_the_project_version(self):
        with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
            version = re.search(r"project\(vortalux VERSION (\S+)", f.read()).group(1)
        with open(os.path.join(SOURCE, "CHANGELOG.md"), encoding="utf-8") as f:
            markdown = f.read()
        r = self.convert(markdown, version)
        self.assertEqual(r.returncode, 0, r.stderr)
        if not shutil.which("dpkg-parsechangelog"):
            self.skipTest("dpkg-parsechangelog is not installed (apt-get install dpkg-dev)")
        parsed = subprocess.run(["dpkg-parsechangelog", "-l", self.out, "--all"],
                                capture_output=True, text=True)
        self.assertEqual(parsed.returncode, 0, parsed.stderr)
        self.assertEqual(parsed.stderr, "", "dpkg-parsechangelog has no complaint")
        self.assertRegex(parsed.stdout, r"(?m)^Version: %s$" % re.escape(version))
        self.assertEqual(parsed.stdout.count("\n vortalux ("), markdown.count("\n## "))


if __name__ == "__main__":
    unittest.main()
