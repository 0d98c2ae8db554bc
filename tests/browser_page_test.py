"""The demo board's page in headless Chromium: the figures of the rendered page (read from
the DOM Chromium dumps) equal the bulletin's, the page logs no console message, and a
full-page screenshot is saved (VORTALUX_SCREENSHOT, or demo-page.png in the working
directory). Skipped when Chromium is not installed."""

import html.parser
import os
import re
import shutil
import subprocess
import unittest

import web_support as ws

BROWSER = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
         "--disable-extensions", "--mute-audio"]


class Dom(html.parser.HTMLParser):
    """The texts of the elements marked data-figure, and the rows of the tables by id."""

    def __init__(self):
        super().__init__()
        self.figures, self.tables = {}, {}
        self.stack = []  # open elements: (tag, data-figure or None)
        self.table = None
        self.row = None
        self.cell = None
        self.texts = {}

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "table" and a.get("id"):
            self.table = a["id"]
            self.tables[self.table] = []
        if tag == "tr" and self.table:
            self.row = []
        if tag in ("td", "th") and self.row is not None:
            self.cell = ""
        self.stack.append((tag, a.get("data-figure")))
        if a.get("data-figure"):
            self.texts[a["data-figure"]] = ""

    def handle_endtag(self, tag):
        while self.stack:
            t, fig = self.stack.pop()
            if fig:
                self.figures[fig] = self.texts[fig].strip()
            if t == tag:
                break
        if tag in ("td", "th") and self.row is not None and self.cell is not None:
            self.row.append(self.cell.strip())
            self.cell = None
        if tag == "tr" and self.row is not None:
            if self.row and self.table:
                self.tables[self.table].append(self.row)
            self.row = None
        if tag == "table":
            self.table = None

    def handle_data(self, data):
        for _, fig in self.stack:
            if fig:
                self.texts[fig] += data
        if self.cell is not None:
            self.cell += data


class DemoPageInChromium(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = ws.make_tree()
        cls.page = os.path.join(cls.tree, "page.html")
        r = ws.run_program(cls.tree, "--html", cls.page)
        assert r.returncode == 0, r.stderr
        cls.url = "file://" + cls.page
        dump = subprocess.run([BROWSER, *FLAGS, "--enable-logging=stderr", "--v=0", "--dump-dom", cls.url],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        cls.dom_text = dump.stdout.decode("utf-8")
        cls.log = dump.stderr.decode("utf-8", "replace")
        cls.dom = Dom()
        cls.dom.feed(cls.dom_text)
        cls.bulletin = ws.bulletin_figures(cls.tree)

    @classmethod
    def tearDownClass(cls):
        ws.remove_tree(cls.tree)

    def test_the_page_figures_equal_the_bulletins(self):
        f, b = self.dom.figures, self.bulletin
        self.assertIn("<html", self.dom_text[:200])
        rows = [
            ("total calls", f["total-calls"], str(b["total_calls"])),
            *[("calls at " + s, f["calls-" + s], str(n)) for s, n in b["calls_by_speed"].items()],
            ("busiest hour", f["busiest-hour"][:2], b["busiest_hour"]),
            ("top caller", f["top-caller-name"], b["top_caller"][0]),
            ("top caller's count", f["top-caller-count"], str(b["top_caller"][1])),
            ("most popular file", f["top-file-name"], b["top_file"][0]),
            ("its downloads", f["top-file-count"], str(b["top_file"][1])),
        ]
        for what, page, bulletin in rows:
            self.assertEqual(page, bulletin, what)
        users = [(int(r[0]), r[1], *map(int, r[2:])) for r in self.dom.tables["users-current"][1:]]
        self.assertEqual(users, b["user_rows"])

    def test_no_console_message(self):
        console = [line for line in self.log.splitlines() if "CONSOLE" in line or "Uncaught" in line]
        self.assertEqual(console, [])
        self.assertNotIn("<script", self.dom_text)

    def test_full_page_screenshot(self):
        out = os.environ.get("VORTALUX_SCREENSHOT") or os.path.abspath("demo-page.png")
        # Headless Chromium captures the window, not the document: a window as wide as a
        # desktop's and taller than the page, then the empty rows below the page cut off.
        r = subprocess.run([BROWSER, *FLAGS, "--window-size=1000,16000", "--screenshot=" + out, self.url],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr.decode("utf-8", "replace")[-2000:])
        height = ws.crop_png_to_content(out)
        # The whole page was inside the window: something was cut off below it.
        self.assertIsNotNone(height)
        self.assertLess(height, 16000)
        with open(out, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        print("screenshot: " + out)


if __name__ == "__main__":
    ws.need_binary()
    if not BROWSER:
        ws.skip("Chromium is not installed (apt-get install chromium)")
    unittest.main()
