"""The kinds of path --html and --json are given, on the real file system: "-" and
/dev/stdout reach standard output, a FIFO gets the bytes through its reader, a symbolic link
is followed and its target replaced (the link stays a link) while the bulletin, a link too,
is not followed, and a folder or a link to nowhere fails the run with a line that says so
while the old bulletin stays. Nothing that is not a regular file is ever replaced."""

import json
import os
import stat
import threading
import unittest

import web_support as ws


def load_json(data):
    doc = json.loads(data)
    assert doc["format_version"] == 1
    return doc


class StandardOutput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = ws.make_tree()

    @classmethod
    def tearDownClass(cls):
        ws.remove_tree(cls.tree)

    def test_dash_and_dev_stdout_to_a_pipe(self):
        for name in ("-", "/dev/stdout"):
            with self.subTest(name=name):
                r = ws.run_program(self.tree, "--no-handoff", "--json", name)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(load_json(r.stdout)["settings"]["bulletin_number"], "1")
                self.assertFalse(os.path.exists(os.path.join(self.tree, "-")))

    def test_dev_stdout_sent_to_a_file_is_written_through_the_descriptor(self):
        out = os.path.join(os.path.dirname(self.tree), "stdout.json")
        with open(out, "wb") as f:
            before = os.fstat(f.fileno()).st_ino
            r = ws.subprocess.run([ws.BINARY, "--no-handoff", "--html", "/dev/stdout"], cwd=self.tree,
                                  stdin=ws.subprocess.DEVNULL, stdout=f, stderr=ws.subprocess.PIPE, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        # The same file, not a new one renamed over it, holding the page.
        self.assertEqual(os.stat(out).st_ino, before)
        with open(out, encoding="utf-8") as f:
            self.assertTrue(f.read().startswith("<!DOCTYPE html>"))
        self.assertFalse(stat.S_ISREG(os.lstat("/dev/stdout").st_mode))


    def test_a_reader_that_went_away_is_told_without_a_signal(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            r = ws.subprocess.run([ws.BINARY, "--no-handoff", "--json", "-"], cwd=self.tree, stdin=ws.subprocess.DEVNULL,
                                  stdout=write_end, stderr=ws.subprocess.PIPE, timeout=120)
        finally:
            os.close(write_end)
        # Standard output is written once the board's new files are in place: the run has
        # completed, and the one line says what was not written.
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.decode().splitlines()[-1],
                         "vortalux: warning: error 57 (device I/O error): cannot write standard output; "
                         "the new files are in place")


class SpecialFilesAndLinks(unittest.TestCase):
    def setUp(self):
        self.tree = ws.make_tree()
        self.out = os.path.dirname(self.tree)

    def tearDown(self):
        ws.remove_tree(self.tree)

    def test_fifo_is_written_as_it_is(self):
        fifo = os.path.join(self.out, "figures.fifo")
        os.mkfifo(fifo)
        got = {}

        def read():
            with open(fifo, "rb") as f:
                got["data"] = f.read()

        reader = threading.Thread(target=read)
        reader.start()
        r = ws.run_program(self.tree, "--no-handoff", "--json", fifo)
        reader.join(60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(load_json(got["data"])["period"]["start"], "11/01/26")
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertEqual(sorted(os.listdir(self.out)), ["board", "figures.fifo"])

    def test_link_is_followed_and_its_target_replaced(self):
        site = os.path.join(self.out, "site")
        www = os.path.join(self.out, "www")
        os.mkdir(site)
        os.mkdir(www)
        target = os.path.join(site, "stats.html")
        with open(target, "w") as f:
            f.write("last month")
        os.chmod(target, 0o644)
        old_inode = os.stat(target).st_ino
        # A chain: a relative link to a link to the page.
        os.symlink(target, os.path.join(www, "current.html"))
        link = os.path.join(www, "stats.html")
        os.symlink("current.html", link)
        # The bulletin as a link in the same run: the board's own files are never written
        # through a link, so the link gives way to the new bulletin and its target stays.
        elsewhere = os.path.join(self.out, "elsewhere.bbs")
        with open(elsewhere, "wb") as f:
            f.write(b"not the bulletin\r\n")
        bulletin = os.path.join(self.tree, "BBS", "BULLET1.BBS")
        if os.path.lexists(bulletin):
            os.remove(bulletin)
        os.symlink(elsewhere, bulletin)
        r = ws.run_program(self.tree, "--no-handoff", "--html", link)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.islink(bulletin))
        with open(elsewhere, "rb") as f:
            self.assertEqual(f.read(), b"not the bulletin\r\n")
        self.assertEqual(os.readlink(link), "current.html")
        self.assertEqual(os.readlink(os.path.join(www, "current.html")), target)
        with open(target, encoding="utf-8") as f:
            self.assertTrue(f.read().startswith("<!DOCTYPE html>"))
        # Replaced by a rename (a new file), with the old one's permissions, and no
        # temporary file left in either folder.
        self.assertNotEqual(os.stat(target).st_ino, old_inode)
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o644)
        self.assertEqual(os.listdir(site), ["stats.html"])
        self.assertEqual(sorted(os.listdir(www)), ["current.html", "stats.html"])
        self.assertEqual(sorted(os.listdir(self.out)), ["board", "elsewhere.bbs", "site", "www"])

    def test_paths_that_cannot_take_the_file(self):
        folder = os.path.join(self.out, "folder")
        os.mkdir(folder)
        cases = [
            ("a folder", folder, 75, "(it is a folder)"),
            ("a link to a folder", (folder, "to-folder"), 75, "(it is a link to a folder)"),
            ("a link to nowhere", (os.path.join(self.out, "gone.json"), "dangling"), 76,
             "(it is a symbolic link to " + os.path.join(self.out, "gone.json") + ", which does not exist)"),
            ("links in a loop", ("loop-b", "loop-a"), 76, "(its symbolic links go round in a loop)"),
        ]
        os.symlink("loop-a", os.path.join(self.out, "loop-b"))
        bulletin = os.path.join(self.tree, "BBS", "BULLET1.BBS")
        with open(bulletin, "wb") as f:
            f.write(b"old bulletin\r\n")
        for what, path, status, detail in cases:
            with self.subTest(what):
                if isinstance(path, tuple):
                    to, name = path
                    path = os.path.join(self.out, name)
                    if not os.path.lexists(path):
                        os.symlink(to, path)
                before = sorted(os.listdir(self.out))
                r = ws.run_program(self.tree, "--no-handoff", "--json", path)
                self.assertEqual(r.returncode, status, r.stderr)
                line = r.stderr.decode().splitlines()[-1]
                self.assertIn("cannot write " + path + " " + detail, line)
                self.assertTrue(line.endswith("the old bulletin and JSON are kept"), line)
                with open(bulletin, "rb") as f:
                    self.assertEqual(f.read(), b"old bulletin\r\n")
                self.assertEqual(sorted(os.listdir(self.out)), before)
                self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    ws.need_binary()
    unittest.main()
