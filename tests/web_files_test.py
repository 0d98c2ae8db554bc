"""The page and the JSON with names that need escaping and converting, and the files a
failed run leaves: caller and file names holding <, &, " and code page 437 bytes above 127
arrive escaped in the page and as their characters in the JSON; a run that fails keeps an
existing page and JSON as they were and leaves no temporary file beside them."""

import json
import os
import stat
import unittest

import web_support as ws

# Replacements of the same length in the activity log: a caller and a file. A caller's name
# ends, on the bulletin as well, at a double quote or a byte above 127 (the scan takes a name
# as the log's plain characters), so the file name carries those.
CALLER = (b"NINA WOJCIK", b"N<A & O'JIK")
FILE = (b"DOSUTIL1.ZIP", b'D<&"\x81\xe1L1.ZIP')


def replace_in_log(tree, pairs):
    path = os.path.join(tree, "BBS", "ACTIVITY.LOG")
    with open(path, "rb") as f:
        data = f.read()
    for old, new in pairs:
        assert len(old) == len(new) and old in data
        data = data.replace(old, new)
    with open(path, "wb") as f:
        f.write(data)


class NamesNeedingEscapes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = ws.make_tree()
        replace_in_log(cls.tree, [CALLER, FILE])
        cls.page = os.path.join(cls.tree, "page.html")
        cls.json = os.path.join(cls.tree, "figures.json")
        cls.result = ws.run_program(cls.tree, "--html", cls.page, "--json", cls.json)

    @classmethod
    def tearDownClass(cls):
        ws.remove_tree(cls.tree)

    def test_json_holds_the_converted_names(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        with open(self.json, encoding="utf-8") as f:
            d = json.load(f)
        caller = CALLER[1].decode("cp437")
        file = FILE[1].decode("cp437")
        self.assertEqual(caller, "N<A & O'JIK")
        self.assertEqual(file, 'D<&"üßL1.ZIP')
        self.assertIn(caller, [r["name"] for r in d["users"]["rows"]])
        self.assertEqual(d["top_performers"][0]["name"], caller)
        self.assertEqual(d["popular_files"]["period"][0]["name"], file)

    def test_page_holds_them_escaped(self):
        with open(self.page, "rb") as f:
            raw = f.read()
        text = raw.decode("utf-8")  # the page is valid UTF-8 throughout
        self.assertIn("N&lt;A &amp; O&#39;JIK", text)
        self.assertIn("D&lt;&amp;&quot;üßL1.ZIP", text)
        # No byte of the board's names reaches the page raw.
        self.assertNotIn(b'N<A', raw)
        self.assertNotIn(b'D<&', raw)
        self.assertNotIn(b"\x81", raw)
        self.assertNotIn("<script", text.lower())


class FailedRunKeepsTheFiles(unittest.TestCase):
    def test_old_page_and_json_stay(self):
        tree = ws.make_tree()
        try:
            out = os.path.dirname(tree)
            page, data = os.path.join(out, "page.html"), os.path.join(out, "figures.json")
            for p in (page, data):
                with open(p, "w") as f:
                    f.write("old " + p)
            # An activity log that cannot be read: a folder of that name.
            log = os.path.join(tree, "BBS", "ACTIVITY.LOG")
            os.replace(log, log + ".away")
            os.mkdir(log)
            r = ws.run_program(tree, "--html", page, "--json", data)
            self.assertNotEqual(r.returncode, 0)
            for p in (page, data):
                with open(p) as f:
                    self.assertEqual(f.read(), "old " + p)
            self.assertEqual(sorted(os.listdir(out)), ["board", "figures.json", "page.html"])

            # The same tree with its log back completes and replaces both, keeping the
            # page's permissions.
            os.rmdir(log)
            os.replace(log + ".away", log)
            os.chmod(page, 0o640)
            r = ws.run_program(tree, "--html", page, "--json", data)
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(page, encoding="utf-8") as f:
                self.assertTrue(f.read().startswith("<!DOCTYPE html>"))
            with open(data, encoding="utf-8") as f:
                self.assertEqual(json.load(f)["format_version"], 1)
            self.assertEqual(stat.S_IMODE(os.stat(page).st_mode), 0o640)
            self.assertEqual(sorted(os.listdir(out)), ["board", "figures.json", "page.html"])
        finally:
            ws.remove_tree(tree)

    def test_unwritable_target_fails_the_run_and_keeps_the_bulletin(self):
        tree = ws.make_tree()
        try:
            bulletin = os.path.join(tree, "BBS", "BULLET1.BBS")
            with open(bulletin, "wb") as f:
                f.write(b"old bulletin\r\n")
            # The page can be written and is staged first; the JSON's folder is missing.
            page = os.path.join(tree, "page.html")
            missing = os.path.join(tree, "no-such-folder", "figures.json")
            before = sorted(os.listdir(tree))
            r = ws.run_program(tree, "--html", page, "--json", missing)
            self.assertEqual(r.returncode, 76, r.stderr)
            self.assertEqual(r.stderr.decode().splitlines()[-1],
                             "vortalux: error 76 (path not found): cannot write " + missing +
                             "; the old bulletin, web page and JSON are kept")
            with open(bulletin, "rb") as f:
                self.assertEqual(f.read(), b"old bulletin\r\n")
            # Neither the page nor its temporary file is there.
            self.assertEqual(sorted(os.listdir(tree)), before)
        finally:
            ws.remove_tree(tree)


class RunWithoutTheOptions(unittest.TestCase):
    def test_writes_neither(self):
        tree = ws.make_tree()
        try:
            before = set(os.listdir(os.path.dirname(tree))) | set(os.listdir(tree))
            self.assertEqual(ws.run_program(tree).returncode, 0)
            after = set(os.listdir(os.path.dirname(tree))) | set(os.listdir(tree))
            self.assertEqual(before, after)
        finally:
            ws.remove_tree(tree)


if __name__ == "__main__":
    ws.need_binary()
    unittest.main()
