"""The demo board's page in headless Chromium: the figures of the rendered page (read from
the DOM Chromium dumps) equal the bulletin's, the page logs no console message, and a
full-page screenshot is saved (VORTALUX_SCREENSHOT, or demo-page.png in the working
directory). The demo page and a page with a history of 14 months (12 of them drawn) pass
axe-core's WCAG 2 A and AA rules in the light and the dark look, need no sideways
scrolling at 360 and 1280 px (screenshots of both beside the first), and print to a PDF
in which no table is split across pages and no heading ends a page. Skipped when Chromium
is not installed; the axe-core and width checks need Node.js and `npm ci` in tests/node,
the print check pdftotext."""

import html
import html.parser
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import web_support as ws

BROWSER = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
# Chromium refuses to start its sandbox as root; as any other user it keeps it.
FLAGS = ["--headless", "--disable-gpu", "--hide-scrollbars", "--no-first-run", "--disable-extensions",
         "--mute-audio"] + (["--no-sandbox"] if os.geteuid() == 0 else [])
NODE = shutil.which("node")
NODE_DIR = os.path.join(ws.SOURCE_DIR, "tests", "node")
PDFTOTEXT = shutil.which("pdftotext")


def node_missing():
    if not NODE:
        return "Node.js is not installed (apt-get install nodejs npm)"
    if not os.path.isdir(os.path.join(NODE_DIR, "node_modules", "axe-core")):
        return "axe-core and puppeteer-core are not installed (npm ci in tests/node)"
    return None


def shots_dir():
    shot = os.environ.get("VORTALUX_SCREENSHOT") or os.path.abspath("demo-page.png")
    return os.path.dirname(shot)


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


def write_history(tree, folder, months=14):
    """A history folder of `months` calendar months up to the demo's November 2026: the
    run's own JSON with its figures changed month by month, written before the run."""
    r = ws.run_program(tree, "--no-handoff", "--json", "-")
    assert r.returncode == 0, r.stderr
    doc = json.loads(r.stdout)
    os.makedirs(folder, exist_ok=True)
    keys = []
    for i in range(months):
        year, month = divmod(2026 * 12 + 10 - (months - 1) + i, 12)
        key = "%04d-%02d" % (year, month + 1)
        doc["system_statistics"]["total_calls"] = 300 + 20 * i
        doc["transfers"]["downloads"] = 100 + 7 * i
        with open(os.path.join(folder, key + ".json"), "w", encoding="utf-8") as f:
            json.dump(doc, f)
        keys.append(key)
    return keys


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


class PagesOnPhonePaperAndForEveryone(unittest.TestCase):
    """The demo page and a page with --history, each checked the same way."""

    @classmethod
    def setUpClass(cls):
        cls.tree = ws.make_tree()
        out = os.path.dirname(cls.tree)
        cls.history = os.path.join(out, "history")
        keys = write_history(cls.tree, cls.history)
        assert keys[-1] == "2026-11" and keys[0] == "2025-10", keys
        cls.pages = {"demo": os.path.join(out, "demo.html"), "history": os.path.join(out, "history.html")}
        r = ws.run_program(cls.tree, "--no-handoff", "--html", cls.pages["demo"])
        assert r.returncode == 0, r.stderr
        r = ws.run_program(cls.tree, "--no-handoff", "--html", cls.pages["history"], "--history", cls.history)
        assert r.returncode == 0, r.stderr

    @classmethod
    def tearDownClass(cls):
        ws.remove_tree(cls.tree)

    def parsed(self, name):
        dom = Dom()
        with open(self.pages[name], encoding="utf-8") as f:
            dom.feed(f.read())
        return dom

    def test_history_draws_the_last_twelve_months(self):
        rows = self.parsed("history").tables["past-periods-table"]
        self.assertEqual(rows[0][0], "Period")
        body = rows[1:]
        self.assertEqual([r[0] for r in body][:2], ["Dec 2025", "Jan 2026"])
        self.assertEqual(len(body), 12)
        self.assertEqual(body[-1][0], "Nov 2026 (this period)")
        # The current period's figures are the run's, not those of the file it replaced.
        with open(os.path.join(self.history, "2026-11.json"), encoding="utf-8") as f:
            own = json.load(f)
        self.assertEqual(int(body[-1][1]), own["system_statistics"]["total_calls"])
        self.assertEqual(int(body[-2][1]), 300 + 20 * 12)
        self.assertEqual(int(body[-2][5]), 100 + 7 * 12)
        self.assertNotIn("past-periods", self.parsed("demo").tables)
        # The chart: one group of five bars a period, the current one's label marked.
        with open(self.pages["history"], encoding="utf-8") as f:
            chart = f.read().split('id="chart-past-periods"')[1].split("</figure>")[0]
        self.assertEqual([chart.count('</title><rect class="s%d"' % m) for m in range(5)], [12] * 5)
        self.assertEqual(chart.count('class="cur"'), 1)

    def test_axe_finds_nothing_and_nothing_scrolls_sideways(self):
        why = node_missing()
        if why:
            self.skipTest(why)
        for name, page in self.pages.items():
            with self.subTest(page=name):
                prefix = os.path.join(shots_dir(), name + "-page")
                r = subprocess.run([NODE, os.path.join(NODE_DIR, "page_checks.js"), BROWSER, page, prefix, "360", "1280"],
                                   cwd=NODE_DIR, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
                self.assertEqual(r.returncode, 0, r.stderr.decode("utf-8", "replace")[-3000:])
                result = json.loads(r.stdout)
                for look in ("light", "dark"):
                    self.assertEqual(result["axe"][look], [], look)
                for width, size in result["widths"].items():
                    self.assertLessEqual(size["scrollWidth"], size["clientWidth"], width)
                    with open(size["screenshot"], "rb") as f:
                        self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
                    print("screenshot: " + size["screenshot"])

    def test_print_splits_no_table_and_strands_no_heading(self):
        if not PDFTOTEXT:
            self.skipTest("pdftotext is not installed (apt-get install poppler-utils)")
        for name, page in self.pages.items():
            with self.subTest(page=name):
                pdf = os.path.join(os.path.dirname(self.tree), name + ".pdf")
                r = subprocess.run([BROWSER, *FLAGS, "--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + page],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
                self.assertEqual(r.returncode, 0, r.stderr.decode("utf-8", "replace")[-2000:])
                text = subprocess.run([PDFTOTEXT, "-layout", pdf, "-"], stdout=subprocess.PIPE, check=True).stdout
                pages = text.decode("utf-8").split("\f")
                self.assertGreater(len(pages), 2)
                self.check_tables_whole(self.parsed(name), pages)
                self.check_headings_not_last(page, pages)

    def check_tables_whole(self, dom, pages):
        # Each table's first and last rows, found in the page's order, on one page.
        lines = [(n, line) for n, p in enumerate(pages) for line in p.splitlines()]
        at = 0

        def find(row):
            nonlocal at
            pattern = re.compile(r"\s+".join(re.escape(cell) for cell in row if cell))
            for i in range(at, len(lines)):
                if pattern.search(lines[i][1]):
                    at = i
                    return lines[i][0]
            self.fail("row %r not in the printed text" % (row,))

        for table, rows in dom.tables.items():
            body = rows[1:] if len(rows) > 1 else rows
            first, last = find(body[0]), find(body[-1])
            self.assertEqual(first, last, "table %s runs from page %d to %d" % (table, first + 1, last + 1))

    def check_headings_not_last(self, page, pages):
        with open(page, encoding="utf-8") as f:
            headings = [html.unescape(re.sub("<[^>]+>", "", h)) for h in re.findall(r"<h[23]>(.*?)</h[23]>", f.read())]
        for n, p in enumerate(pages[:-1]):
            filled = [line.strip() for line in p.splitlines() if line.strip()]
            if filled:
                self.assertNotIn(filled[-1], headings, "page %d ends with a heading" % (n + 1))


if __name__ == "__main__":
    ws.need_binary()
    if not BROWSER:
        ws.skip("Chromium is not installed (apt-get install chromium)")
    unittest.main()
