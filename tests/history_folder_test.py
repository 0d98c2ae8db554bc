"""--history DIR on the real file system: a completed run keeps its JSON there under its
period's name (the same bytes as --json), a run for the same period replaces it, another
span of dates gets a name of its own, files that are not the program's JSON are left as
they are with one warning line each, and a folder that does not exist fails the run
before anything is put in place."""

import json
import os
import unittest

import web_support as ws


class HistoryFolder(unittest.TestCase):
    def setUp(self):
        self.tree = ws.make_tree()
        self.folder = os.path.join(os.path.dirname(self.tree), "history")
        os.mkdir(self.folder)

    def tearDown(self):
        ws.remove_tree(self.tree)

    def run_with_history(self, *more):
        return ws.run_program(self.tree, "--no-handoff", "--history", self.folder, *more)

    def test_kept_by_period_and_replaced_by_the_same_period(self):
        figures = os.path.join(os.path.dirname(self.tree), "figures.json")
        r = self.run_with_history("--json", figures)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn(b"warning", r.stderr)
        self.assertEqual(os.listdir(self.folder), ["2026-11.json"])
        kept = os.path.join(self.folder, "2026-11.json")
        with open(kept, "rb") as f, open(figures, "rb") as g:
            self.assertEqual(f.read(), g.read())
        inode = os.stat(kept).st_ino
        r = self.run_with_history()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.listdir(self.folder), ["2026-11.json"])
        self.assertNotEqual(os.stat(kept).st_ino, inode)
        with open(kept, encoding="utf-8") as f:
            self.assertEqual(json.load(f)["period"]["start_iso"], "2026-11-01")

        r = self.run_with_history("--period", "11/01/26-11/15/26")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), ["2026-11-01--2026-11-15.json", "2026-11.json"])

    def test_files_not_the_programs_are_skipped_with_a_warning(self):
        others = {"notes.json": b'{"generator": {"name": "vortalux"}}', "2026-10.json": b"<html>not json</html>",
                  "2026-09.json": b'{"format_version": 1, "generator": {"name": "somebody else"}}',
                  "README": b"left alone without a word"}
        for name, data in others.items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        page = os.path.join(os.path.dirname(self.tree), "page.html")
        r = self.run_with_history("--html", page)
        self.assertEqual(r.returncode, 0, r.stderr)
        warnings = [line for line in r.stderr.decode().splitlines() if line.startswith("vortalux: warning: ")]
        at = self.folder + "/"
        self.assertEqual(warnings, [
            "vortalux: warning: " + at + "2026-09.json is left out of the past periods: it is not the JSON of vortalux",
            "vortalux: warning: " + at + "2026-10.json is left out of the past periods: it is not JSON",
            "vortalux: warning: " + at + "notes.json is left out of the past periods: its name is no period's "
            "(2026-11.json, 2026-11-01--2026-11-15.json)",
        ])
        for name, data in others.items():
            with open(os.path.join(self.folder, name), "rb") as f:
                self.assertEqual(f.read(), data, name)
        with open(page, encoding="utf-8") as f:
            text = f.read()
        # Only the run's own period is drawn.
        self.assertEqual(text.count("<tr class=\"current\">"), 1)
        self.assertIn("Nov 2026 (this period)", text)
        self.assertNotIn("Oct 2026", text)

    def test_missing_folder_fails_the_run(self):
        os.rmdir(self.folder)
        bulletin = os.path.join(self.tree, "BBS", "BULLET1.BBS")
        with open(bulletin, "wb") as f:
            f.write(b"old bulletin\r\n")
        r = self.run_with_history()
        self.assertEqual(r.returncode, 76, r.stderr)
        self.assertEqual(r.stderr.decode().splitlines()[-1],
                         "vortalux: error 76 (path not found): cannot write " + os.path.join(self.folder, "2026-11.json") +
                         "; the old bulletin is kept")
        with open(bulletin, "rb") as f:
            self.assertEqual(f.read(), b"old bulletin\r\n")
        self.assertFalse(os.path.exists(self.folder))


if __name__ == "__main__":
    ws.need_binary()
    unittest.main()
