#!/usr/bin/env python3
"""Writes a demo BBS drive tree for vortalux.

Usage:
    make_demo_bbs.py OUTDIR [--seed N] [--set name=value ...] [--dos]

OUTDIR receives PLUMO/ (QZ.PRM, DELOG3.LST, ZAVIVO.DAT and stand-in MENU.EXE and
PLUMAX2.CHN scripts) and BBS/ (ACTIVITY.LOG and FILEINFO.DAT), plus expected.json beside
them: the facts of the reporting period worked out from the generated traffic, for
end-to-end checks of the bulletin. Run vortalux with OUTDIR as its drive root.

--set changes one parameter file setting by its name (for example --set show_quotes=0 or
--set period_start=10/20/26); it may be given many times. --dos (or --set demo_dos=1)
writes a real DOS MENU.EXE in place of its shell stand-in, for a run that hands over to a
DOS emulator: it shows the stand-in's words on the DOS screen and leaves them in
PLUMO/HANDOFF.TXT. The same seed always gives the same bytes. Python 3 standard library
only.
"""

import argparse
import bisect
import datetime
import json
import os
import re
import struct

CRLF = "\r\n"
M64 = (1 << 64) - 1


class Rng:
    """xorshift64* seeded through splitmix64: the same seed gives the same stream on every
    Python version, which the random module does not promise."""

    def __init__(self, seed):
        z = (seed + 0x9E3779B97F4A7C15) & M64
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
        self.s = (z ^ (z >> 31)) or 0x2545F4914F6CDD1D

    def next(self):
        x = self.s
        x ^= x >> 12
        x ^= (x << 25) & M64
        x ^= x >> 27
        self.s = x
        return (x * 0x2545F4914F6CDD1D) & M64

    def below(self, n):
        return (self.next() >> 11) % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def chance(self, per_mille):
        return self.below(1000) < per_mille

    def pick(self, seq):
        return seq[self.below(len(seq))]


class Weighted:
    """Integer weights, so a draw never depends on float rounding."""

    def __init__(self, items, weights):
        self.items = list(items)
        self.cum = []
        total = 0
        for w in weights:
            total += w
            self.cum.append(total)
        self.total = total

    def draw(self, rng):
        return self.items[bisect.bisect_right(self.cum, rng.below(self.total))]


# --- the parameter file -----------------------------------------------------------------

# (name, kind, demo value) in file order; kind T text, N number.
SETTINGS = [
    ("period_start", "T", "11/01/26"),
    ("period_end", "T", "11/30/26"),
    ("bbs_path", "T", "\\BBS"),
    ("bulletin_number", "T", "1"),
    ("sysop_name", "T", "ELLA MARSH"),
    ("high_category_label", "T", "Calls"),
    ("show_details", "N", "1"),
    ("exit_to_dos", "N", "1"),
    ("show_quotes", "N", "1"),
    ("header_line_count", "N", "2"),
    ("has_download_filter", "N", "0"),
    ("run_second_module", "N", "0"),
    ("header_line_1", "T", "THE LANTERN ROOM BBS  *  Node 1  *  (555) 014-2271"),
    ("header_line_2", "T", "Open 24 hours, 300 to 9600 baud"),
    ("excluded_user_count", "N", "1"),
    ("high_category", "N", "1"),
    ("show_high_caller", "N", "1"),
    ("show_high_writer", "N", "1"),
    ("show_high_uploader", "N", "1"),
    ("show_high_downloader", "N", "1"),
    ("show_high_dropper", "N", "1"),
    ("show_dropper_list", "N", "1"),
    ("dropper_threshold", "N", "2"),
    ("show_system_stats", "N", "1"),
    ("show_call_breakdown", "N", "1"),
    ("show_popular_files", "N", "1"),
    ("show_bulletin_stats", "N", "1"),
    ("bulletin_group_count", "N", "2"),
    ("limit_user_list", "N", "0"),
    ("user_list_limit", "N", "10"),
    ("show_cumulative_stats", "N", "1"),
    ("print_copy", "N", "0"),
    ("download_filter", "T", ""),
]
SETTING_NAMES = [s[0] for s in SETTINGS]
SETTING_KINDS = {s[0]: s[1] for s in SETTINGS}

_NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def number_value(text):
    """A number item's value as the parameter reader takes it: leading number, ties to even."""
    m = _NUMBER.match(text.lstrip(" "))
    if not m:
        return 0
    try:
        return round(float(m.group(0)))
    except (OverflowError, ValueError):
        return 0


def text_item(value):
    # A quoted item keeps commas and leading blanks; a double quote cannot be written at all.
    if '"' in value or "\r" in value or "\n" in value:
        raise ValueError("a text setting cannot hold a double quote or a line end: %r" % value)
    if "," in value or value.startswith(" ") or value.startswith("\t"):
        return '"' + value + '"'
    return value


def parameter_file(settings):
    lines = []
    count = number_value(settings["header_line_count"])
    for name, kind, _ in SETTINGS:
        if name == "header_line_1" and count == 0:
            continue
        if name == "header_line_2" and count < 2:
            continue
        if name == "download_filter" and number_value(settings["has_download_filter"]) == 0:
            continue
        value = settings[name]
        lines.append(text_item(value) if kind == "T" else value)
    return "".join(line + CRLF for line in lines)


def bbs_folder(settings):
    """The host folder that stands for bbs_path; a path that is no plain \\NAME\\... keeps BBS."""
    path = settings["bbs_path"]
    if re.fullmatch(r"(\\[A-Za-z0-9_$~-]{1,8})+", path):
        return os.path.join(*path.strip("\\").upper().split("\\"))
    return "BBS"


# --- the board --------------------------------------------------------------------------

SYSOP = "ELLA MARSH"
EXCLUDED = "RAY DUNMORE"  # the co-sysop, who leaves himself out of the statistics
FORMER_CALLER = "GUS PEMBERTON"  # in the cumulative totals only; no longer calls

DEMO_CALLERS = [
    "ANNA KOWALCZYK", "BEN OKAFOR", "CARLA DEVEREUX", "DAVE HOLLIS", "EDGAR PRUITT",
    "FIONA MACRAE", "GLEN ASHBY", "HECTOR RUIZ", "IRENE SZABO", "JACK TREMAINE",
    "KAREN LOFGREN", "LEON BAPTISTE", "MAUREEN COLE", "NED FARRIS", "OLGA PETRENKO",
    "PAUL WINSLOW", "QUINN ADAIR", "RITA MENDOZA", "SAM ELLERBY", "TINA GARLAND",
    "ULRICH HAAS", "VERA NOVAK", "WALT KIMBALL", "YVONNE PRICE", "ZACH HARMON",
    "BARTHOLOMEW CRANE", "AL FINCH", "T.J. O'MALLEY", "MARY-LOU BECK", EXCLUDED,
    "ZEPHYR", "NINA WOJCIK", "LUIS CARDENAS", "PEG ORTIZ", "HAL BRODY", "DOUG STREB",
]
# Callers who join while the log runs; their first call writes the new-user lines.
DEMO_NEWCOMERS = ["ZEPHYR", "NINA WOJCIK", "LUIS CARDENAS", "PEG ORTIZ", "HAL BRODY",
                  "DOUG STREB"]
# Names tried by strangers at the password prompt, besides the sysop's and the callers'.
STRANGERS = ["JOHN DOE", "GUEST", "SYSOP", "ADMIN"]

FIRST_NAMES = [
    "ADA", "ALAN", "ARLO", "BETH", "BORIS", "CARL", "CORA", "DALE", "DINA", "EARL", "EDNA",
    "EMIL", "ETTA", "FAYE", "FRED", "GAIL", "GRETA", "HANK", "HILDA", "IVAN", "IVY", "JAN",
    "JUNE", "KURT", "LARS", "LENA", "LOIS", "MAX", "MILO", "NELL", "NILS", "ODA", "OTIS",
    "PIA", "RALF", "RHEA", "ROY", "RUTH", "SETH", "SVEN", "TESS", "TOBY", "UMA", "VAL",
    "WADE", "WILMA", "YURI", "ZOE",
]
LAST_NAMES = [
    "ABEL", "ALDEN", "BAKER", "BIRCH", "BOYLE", "CASEY", "CROSS", "DAHL", "DORAN", "EGAN",
    "FAIRLY", "FORD", "GALE", "GRANT", "HALE", "HOLM", "IRWIN", "JAMES", "KEANE", "KERR",
    "LANE", "LYNCH", "MARSH", "MOSS", "NASH", "NOLAN", "OAKES", "PAGE", "POOLE", "QUILL",
    "REED", "ROWE", "SALT", "STORM", "TATE", "TOWNE", "UPTON", "VANCE", "WARD", "WELLS",
    "YATES", "YOUNG",
]

# name, area, size in KB, popularity weight, description
LIBRARY = [
    ("NEWUSER.TXT", "A", 6, 30, "Read this first: how the board works"),
    ("RULES.TXT", "A", 3, 18, "House rules"),
    ("BBSLIST.TXT", "A", 41, 26, "Local boards, updated monthly"),
    ("MODEMFAQ.TXT", "A", 58, 14, "Modem questions and answers"),
    ("STARMAP.ZIP", "B", 212, 12, "Star charts for the night sky"),
    ("CHESSPRO.ZIP", "B", 148, 16, "Chess with an opening book"),
    ("SPACEWAR.ZIP", "B", 96, 20, "Two-player space duel"),
    ("BLOCKS.ZIP", "B", 64, 24, "Falling blocks puzzle"),
    ("MAZE.ZIP", "B", 22, 8, "Maze generator and solver"),
    ("POKER.ZIP", "B", 51, 10, "Draw poker against the house"),
    ("GOLF.ZIP", "B", 188, 6, "Eighteen holes in text"),
    ("TAXCALC.ZIP", "C", 77, 9, "Income tax worksheet"),
    ("CHECKBK.ZIP", "C", 45, 11, "Checkbook balancer"),
    ("LABELS.ZIP", "C", 30, 5, "Mailing label printer"),
    ("CALENDAR.ZIP", "C", 38, 7, "Perpetual calendar"),
    ("EDITOR3.ZIP", "C", 120, 15, "Small text editor, version 3"),
    ("SPELL.ZIP", "C", 260, 6, "Spelling checker with word list"),
    ("DOSUTIL1.ZIP", "D", 84, 19, "Disk and directory utilities"),
    ("DISKCAT.ZIP", "D", 40, 8, "Floppy disk catalogue"),
    ("TREEFIX.ZIP", "D", 27, 5, "Repairs directory trees"),
    ("MEMTEST.ZIP", "D", 18, 7, "Memory tester"),
    ("VIRSCAN.ZIP", "D", 140, 22, "Virus scanner, current signatures"),
    ("GIFVIEW.ZIP", "E", 70, 17, "Picture viewer"),
    ("MANDEL.ZIP", "E", 35, 9, "Fractal explorer"),
    ("ORBITS.ZIP", "E", 55, 4, "Planet orbit simulation"),
    ("ASTRO.ZIP", "E", 99, 5, "Astronomy almanac"),
    ("HAMRADIO.TXT", "A", 33, 6, "Amateur radio band plan"),
    ("RECIPES.TXT", "A", 72, 8, "Members' recipe collection"),
    ("FONTS2.ZIP", "E", 310, 4, "Printer fonts, second set"),
    ("TERMINAL.ZIP", "D", 165, 13, "Terminal program with dialling directory"),
    ("WEATHER.ZIP", "E", 48, 3, "Weather station logger"),
    ("LOTTERY.ZIP", "B", 12, 7, "Number picker"),
    ("TYPING.ZIP", "C", 58, 4, "Typing tutor"),
    ("ZIPNOTES.TXT", "A", 9, 3, "Notes on packing files"),
]
# Files callers send in; they wait for the sysop and are not in the file database yet.
UPLOADS = [
    "MYGAME.ZIP", "PICS01.ZIP", "PICS02.ZIP", "NOTES.TXT", "ROUTES.ZIP", "SCORES.TXT",
    "KNITTING.TXT", "DRAGON.ZIP", "BUDGET.ZIP", "LETTERS.ZIP", "SNAKE.ZIP", "MIDI01.ZIP",
    "CLUBNEWS.TXT", "HINTS.TXT", "STORY1.TXT", "PRINTFIX.ZIP", "HOTKEYS.ZIP", "FORMS.ZIP",
]
PROGRAMS = ["SPACE EMPIRE", "TRIVIA", "CHESS LADDER", "DOOR POLL", "GOLD MINE"]
AREAS = ["General", "Games", "Computers", "For Sale", "Local News"]

# Protocol spellings as the BBS writes them, and the code each one stands for.
PROTOCOLS = ["Xmodem", "Xmodem/CRC", "1K-Xmodem", "Ymodem", "Ymodem-G", "Imodem", "ASCII",
             "External Zmodem", "via Kermit"]
PROTOCOL_CODE = {"Xmodem": "x", "Xmodem/CRC": "c", "1K-Xmodem": "y", "Ymodem": "y",
                 "Ymodem-G": "g", "Imodem": "i", "ASCII": "a", "External Zmodem": "e",
                 "via Kermit": "e"}
PROTOCOL_NAMES = {"x": "Xmodem", "c": "Xmodem/CRC", "y": "1K-Xmodem", "a": "ASCII",
                  "i": "Imodem", "g": "Ymodem-G", "e": "external"}
# Slow modems favour the simple protocols, fast ones the streaming kinds.
PROTOCOL_WEIGHTS = {
    300: [30, 20, 2, 2, 0, 2, 12, 1, 2],
    1200: [14, 26, 10, 10, 3, 5, 4, 4, 3],
    2400: [6, 16, 18, 16, 8, 6, 2, 8, 4],
    9600: [2, 6, 14, 16, 18, 5, 1, 14, 4],
}
PROTOCOL_DRAW = {speed: Weighted(PROTOCOLS, w) for speed, w in PROTOCOL_WEIGHTS.items()}

# Calls through the day: quiet in the small hours, busiest in the evening.
HOUR_WEIGHTS = [6, 3, 2, 1, 1, 1, 2, 3, 5, 5, 5, 6, 8, 7, 7, 8, 10, 13, 17, 22, 25, 24, 18, 11]
HOUR_DRAW = Weighted(range(24), HOUR_WEIGHTS)
# Sunday first, as datetime.isoweekday() % 7 gives it.
WEEKDAY_FACTOR = [120, 95, 90, 90, 95, 110, 125]
WEEKDAY_NAMES = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]

SPEED_DRAW = Weighted([300, 1200, 2400, 9600], [6, 26, 48, 20])
# Bulletins 1 to 9 are the board's main ones; the higher numbers are archives.
BULLETIN_DRAW = Weighted(range(1, 100), [(40 - 3 * n) * 4 if n < 10 else 3 if n < 20 else
                                         2 if n < 50 else 1 for n in range(1, 100)])
TIME_LIMIT = 60

HHMM = ["%02d:%02d" % (m // 60, m % 60) for m in range(1440)]


class Caller:
    __slots__ = ("name", "weight", "speed", "alt_speed", "bull", "msg", "dl", "ul", "drop",
                 "live", "page", "join_day", "newcomer")

    def __init__(self, rng, name, join_day=0, newcomer=False):
        self.name = name
        self.weight = rng.pick([1, 2, 2, 3, 3, 4, 5, 6, 8, 12])
        self.speed = SPEED_DRAW.draw(rng)
        self.alt_speed = SPEED_DRAW.draw(rng)
        self.bull = rng.between(100, 700)
        self.msg = rng.pick([50, 150, 300, 450, 600])
        self.dl = rng.pick([100, 250, 400, 550, 700])
        self.ul = rng.pick([0, 20, 50, 90, 150])
        self.drop = rng.pick([10, 20, 30, 40, 60, 250])
        self.live = rng.pick([0, 0, 50, 150, 300])
        self.page = rng.pick([0, 10, 20, 50])
        self.join_day = join_day
        self.newcomer = newcomer


class Session:
    """One call attempt: a remote call, the sysop at the console, or a failed log-on."""

    __slots__ = ("kind", "start", "caller", "speed", "minutes", "logoff", "events",
                 "attempts", "failed")

    def __init__(self, kind, start, caller=None):
        self.kind = kind  # "call", "local" or "failed"
        self.start = start  # minutes from the log's first midnight
        self.caller = caller
        self.speed = 0
        self.minutes = 1
        self.logoff = "norm"
        self.events = []
        self.attempts = []  # names given with a wrong password before this call logs on
        self.failed = False


def make_callers(rng, count, days):
    """count callers with distinct names, most of them on the board before the log begins
    and the rest joining on a day of the log."""
    names = []
    taken = set()
    while len(names) < count:
        name = rng.pick(FIRST_NAMES) + " " + rng.pick(LAST_NAMES)
        if len(taken) >= len(FIRST_NAMES) * len(LAST_NAMES) * 9 // 10:
            name += " " + rng.pick("ABCDEFGHJKLMNPRSTW")  # a middle initial keeps them apart
        if len(name) > 17 or name in taken or name in (SYSOP, EXCLUDED, FORMER_CALLER):
            continue
        taken.add(name)
        names.append(name)
    callers = []
    for name in names:
        join = 0 if rng.chance(600) else rng.below(days)
        callers.append(Caller(rng, name, join, join > 0))
    return callers


class Board:
    """Draws the calls of a board day by day and renders them as activity log lines."""

    def __init__(self, rng, callers, upgrade_day=None, record_base=400):
        self.rng = rng
        self.callers = callers
        self.upgrade_day = upgrade_day  # day index; calls before it use the older log-on form
        self.file_draw = Weighted(range(len(LIBRARY)), [f[3] for f in LIBRARY])
        self.seen = set()
        self.record = record_base
        self.downloads = [0] * len(LIBRARY)
        self._draw_cache = (None, None)

    # drawing -------------------------------------------------------------------------

    def _caller_draw(self, day):
        key = sum(1 for c in self.callers if c.join_day <= day)
        if self._draw_cache[0] != key:
            present = [c for c in self.callers if c.join_day <= day]
            self._draw_cache = (key, Weighted(present, [c.weight for c in present]))
        return self._draw_cache[1]

    def day_sessions(self, day, calls):
        """The sessions that start on day (counted from the log's first day), in time order."""
        rng = self.rng
        base = day * 1440
        draw = self._caller_draw(day)
        sessions = []
        for _ in range(calls):
            start = base + HOUR_DRAW.draw(rng) * 60 + rng.below(60)
            sessions.append(self._call(start, draw.draw(rng)))
        # The sysop at the console; the older software wrote no such line.
        local_calls = rng.below(3)
        if self.upgrade_day is not None and day < self.upgrade_day:
            local_calls = 0
        for _ in range(local_calls):
            start = base + rng.between(8, 23) * 60 + rng.below(60)
            sessions.append(self._local(start))
        for _ in range(rng.below(3)):
            start = base + HOUR_DRAW.draw(rng) * 60 + rng.below(60)
            sessions.append(self._failed(start))
        sessions.sort(key=lambda s: s.start)
        return sessions

    def _call(self, start, caller):
        rng = self.rng
        s = Session("call", start, caller)
        s.speed = caller.alt_speed if rng.chance(100) else caller.speed
        if rng.chance(25):
            s.attempts.append(caller.name)  # mistyped password, then in
        ev = s.events
        minutes = 2 + rng.below(4)
        if rng.chance(120):
            ev.append(("noise", "      * Viewed File Statistics"))
        if rng.chance(caller.bull):
            if rng.chance(40):  # a caller catching up on a whole decade of bulletins
                first = rng.between(1, 9) * 10
                for n in range(first, min(first + 10, 100)):
                    ev.append(("bull", n))
            else:
                for _ in range(rng.between(1, 4)):
                    ev.append(("bull", BULLETIN_DRAW.draw(rng)))
        while rng.chance(caller.msg):
            roll = rng.below(40)
            if roll < 18:
                lines = rng.between(1, 9)
            elif roll < 38:
                lines = rng.between(10, 99)
            else:
                lines = rng.between(100, 160)
            if rng.chance(150):
                ev.append(("msg_sysop", lines))
            else:
                ev.append(("msg", lines, rng.pick(AREAS)))
            minutes += 2 + lines // 12
            if len(ev) > 12:
                break
        if rng.chance(caller.page):
            ev.append(("page", minutes))
        if rng.chance(150):
            ev.append(("noise", "      * New Files Search. [%s]" % rng.pick("ABCDE")))
        got = 0
        while rng.chance(caller.dl) and got < 4:
            k = self.file_draw.draw(rng)
            name, area, size = LIBRARY[k][0], LIBRARY[k][1], LIBRARY[k][2]
            if rng.chance(150):
                ev.append(("noise", "      * Read contents of " + name))
            ev.append(("dl", k, PROTOCOL_DRAW[s.speed].draw(rng)))
            minutes += max(1, size * 171 // s.speed)
            got += 1
        if got >= 3 and rng.chance(300):
            ev.append(("noise", "      * Download Ratio Warning Sent"))
        if rng.chance(caller.ul):
            size = rng.between(8, 200)
            secs = max(5, size * 10240 // s.speed)
            ev.append(("ul", rng.pick(UPLOADS), PROTOCOL_DRAW[s.speed].draw(rng), secs))
            minutes += secs // 60 + 1
        if rng.chance(caller.live):
            ev.append(("live", rng.pick(PROGRAMS)))
            minutes += rng.between(5, 20)
        if minutes >= TIME_LIMIT:
            s.logoff, minutes = "limit", TIME_LIMIT
        elif rng.chance(caller.drop):
            s.logoff = "drop"
        elif rng.chance(10):
            s.logoff = "forced"
        elif rng.chance(20):
            s.logoff = "idle"
            minutes = min(TIME_LIMIT - 1, minutes + 4)
        s.minutes = minutes
        return s

    def _local(self, start):
        rng = self.rng
        s = Session("local", start)
        for _ in range(rng.below(3)):
            ev = ("msg", rng.pick([rng.between(2, 9), rng.between(10, 30)]), rng.pick(AREAS))
            s.events.append(ev)
        if rng.chance(400):
            s.events.append(("dos", rng.between(1, 5)))
        s.minutes = rng.between(3, 40)
        return s

    def _failed(self, start):
        rng = self.rng
        s = Session("failed", start)
        for _ in range(rng.below(3)):
            roll = rng.below(10)
            if roll < 3:
                s.attempts.append(SYSOP)
            elif roll < 6:
                s.attempts.append(rng.pick(STRANGERS))
            else:
                s.attempts.append(rng.pick(self.callers).name)
        s.failed = s.attempts != [] or rng.chance(500)
        s.minutes = 3
        return s

    # rendering -----------------------------------------------------------------------

    def render(self, s, date_text, weekday, out, meta=None):
        """Appends the lines of session s (which starts on date_text) to out; with meta,
        appends to it one description per line for the expected-facts reckoning."""
        hhmm = HHMM[s.start % 1440]
        out.append("-" * 40)
        if meta is not None:
            meta.append(("sep",))
        if s.kind != "local":
            out.append(">> Incoming Call at " + HHMM[(s.start - 1) % 1440])
            if meta is not None:
                meta.append(("noise",))
        for name in s.attempts:
            line = "=> ILLEGAL LOGON ATTEMPT, Incorrect password given for %s." % name
            out.append(line)
            if meta is not None:
                meta.append(("illegal", line))
        if s.kind == "failed":
            if s.failed:
                out.append("=> LOG-IN FAILURE.  Caller Didn't Log-In After 5 Tries or 3 Minutes.")
                if meta is not None:
                    meta.append(("noise",))
            return
        if s.kind == "local":
            out.append("%s  %s on locally, %s, %s" % (hhmm, SYSOP, weekday, date_text))
            if meta is not None:
                meta.append(("local", SYSOP))
        else:
            name = s.caller.name
            if self.upgrade_day is not None and s.start < self.upgrade_day * 1440:
                out.append("%s  %s at %4d baud on %s" % (hhmm, name, s.speed, date_text))
                if meta is not None:
                    meta.append(("logon", date_text, None, hhmm[:2], s.speed, name))
            else:
                out.append("%s  %s at %4d baud on %s, %s" % (hhmm, name, s.speed, weekday,
                                                             date_text))
                if meta is not None:
                    meta.append(("logon", date_text, weekday, hhmm[:2], s.speed, name))
            if s.caller.newcomer and name not in self.seen:
                self.record += 1
                out.append("      * New user added")
                out.append("      * Record Number: %d" % self.record)
                if meta is not None:
                    meta.append(("newuser",))
                    meta.append(("noise",))
            self.seen.add(name)
        for ev in s.events:
            kind = ev[0]
            if kind == "bull":
                out.append("      * Bulletin #%d read." % ev[1])
                if meta is not None:
                    meta.append(("bull", ev[1]))
            elif kind == "msg":
                out.append('      * %2d line message left in "%s"' % (ev[1], ev[2]))
                if meta is not None:
                    meta.append(("msg", ev[1]))
            elif kind == "msg_sysop":
                out.append("      * %2d line message left for Sysop" % ev[1])
                if meta is not None:
                    meta.append(("msg_sysop",))
            elif kind == "dl":
                name, area = LIBRARY[ev[1]][0], LIBRARY[ev[1]][1]
                out.append("      * File [%s] downloaded from area [%s] using %s"
                           % (name, area, ev[2]))
                self.downloads[ev[1]] += 1
                if meta is not None:
                    meta.append(("dl", name, area, PROTOCOL_CODE[ev[2]]))
            elif kind == "ul":
                out.append("      * File [%s] UPLOADED %s in %d seconds" % (ev[1], ev[2], ev[3]))
                if meta is not None:
                    meta.append(("ul", PROTOCOL_CODE[ev[2]]))
            elif kind == "page":
                out.append("      * Sysop paged at " + HHMM[(s.start + ev[1]) % 1440])
                if meta is not None:
                    meta.append(("page",))
            elif kind == "live":
                out.append("      * LIVE Program: " + ev[1])
                if meta is not None:
                    meta.append(("live",))
            elif kind == "dos":
                out.append("      * Dropped to DOS at " + HHMM[(s.start + ev[1]) % 1440])
                if meta is not None:
                    meta.append(("noise",))
            else:
                out.append(ev[1])
                if meta is not None:
                    meta.append(("noise",))
        m = s.minutes
        end = HHMM[(s.start + m) % 1440]
        left = TIME_LIMIT - m
        if s.logoff == "norm":
            line = "%s Signed off NORMALLY.  Time Logged: %2d with %d minutes remaining." % (
                end, m, left)
        elif s.logoff == "drop":
            line = "%s Off by DROPPING CARRIER.  Time Logged: %2d with %d minutes remaining." % (
                end, m, left)
        elif s.logoff == "limit":
            line = "%s EXCEEDED their Time.  Time Logged: %2d with %d minutes remaining." % (
                end, m, left)
        elif s.logoff == "forced":
            line = "%s FORCED OFF by the SYSOP.  Time Logged: %2d with %d minutes remaining." % (
                end, m, left)
        else:
            line = ("%s Auto LogOff for NO ACTIVITY.  Time Logged: %2d with %d minutes "
                    "remaining." % (end, m, left))
        out.append(line)
        if meta is not None:
            meta.append(("logoff", s.logoff, end[:2], m))


def date_text(d):
    return "%02d/%02d/%02d" % (d.month, d.day, d.year % 100)


def weekday_name(d):
    return WEEKDAY_NAMES[d.isoweekday() % 7]


def calls_for_day(rng, d, per_day):
    """Calls on date d for a board that averages per_day calls: more at the weekend."""
    n = per_day * WEEKDAY_FACTOR[d.isoweekday() % 7] // 104
    spread = max(1, n // 5)
    return max(1, n - spread + rng.below(2 * spread + 1))


# --- the other files ---------------------------------------------------------------------

def file_database(rng, downloads):
    """FILEINFO.DAT: a 164-byte header, then 162-byte records. Returns (bytes, files) with
    files the (name, download count) of every record that holds a file, in file order."""
    header = bytearray(164)
    header[0:16] = b"FILE DATABASE\x00\x00\x00"
    records = []
    files = []
    empty_at = {5, 14, 23}  # slots left by files the sysop removed
    deleted_at = {19}  # a removed file whose name was blanked but whose length stayed
    k = 0
    for pos in range(len(LIBRARY) + len(empty_at) + len(deleted_at)):
        rec = bytearray(162)
        if pos in empty_at:
            records.append(bytes(rec))
            continue
        if pos in deleted_at:
            rec[0] = 8
            rec[1:9] = b"\x00" * 8
            rec[146] = 3
            records.append(bytes(rec))
            continue
        name, area, size, weight, text = LIBRARY[k]
        count = min(255, weight * 4 + rng.below(40) + downloads[k])
        if name == "NEWUSER.TXT":
            count = 255  # the counter of the most fetched file has run full
        rec[0] = len(name)
        rec[1:1 + len(name)] = name.encode("ascii")
        rec[13] = len(text)
        rec[14:14 + len(text)] = text.encode("ascii")
        rec[100] = ord(area)
        rec[101:109] = ("%02d-%02d-%02d" % (rng.between(1, 12), rng.between(1, 28),
                                            rng.between(86, 99) % 100)).encode("ascii")
        rec[110:114] = struct.pack("<I", size * 1024 + rng.below(1024))
        rec[146] = count
        records.append(bytes(rec))
        files.append((name, count))
        k += 1
    struct.pack_into("<H", header, 16, len(records))
    return bytes(header) + b"".join(records), files


def cumulative_totals(rng, callers, period_start_day):
    """ZAVIVO.DAT records: totals before the period for the callers who joined earlier,
    a former caller, and not for two callers the sysop never added."""
    records = []
    skipped = {callers[3].name, callers[17].name} if len(callers) > 17 else set()
    for c in callers:
        if c.join_day >= period_start_day or c.name in skipped:
            continue
        calls = c.weight * rng.between(8, 30)
        records.append((c.name, calls, calls * c.msg // 900, calls * c.ul // 1500,
                        calls * c.dl // 700, calls * c.drop // 1000))
    records.append((FORMER_CALLER, 212, 40, 3, 88, 9))
    return records


def write_text(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))


def write_handoff_scripts(plumo):
    for name in ("MENU.EXE", "PLUMAX2.CHN"):
        path = os.path.join(plumo, name)
        with open(path, "w", newline="\n") as f:
            f.write("#!/bin/sh\necho '%s started: vortalux handed over'\nexit 0\n" % name)
        os.chmod(path, 0o755)


HANDED_OVER = b"MENU.EXE started: vortalux handed over\r\n"


def dos_menu_program():
    """A real DOS MENU.EXE (an MZ executable) for --dos: it shows the stand-ins' words on the
    DOS screen and leaves them in \\PLUMO\\HANDOFF.TXT, then ends with return code 0."""
    def word(n):
        return struct.pack("<H", n)
    text_at, name_at = 41, 41 + len(HANDED_OVER) + 1
    code = (b"\x0e\x1f"                                     # push cs; pop ds
            + b"\xba" + word(text_at) + b"\xb4\x09\xcd\x21"  # mov dx,text; mov ah,9; int 21h
            + b"\xb4\x3c\x31\xc9"                           # mov ah,3Ch; xor cx,cx
            + b"\xba" + word(name_at) + b"\xcd\x21"          # mov dx,name; int 21h (create)
            + b"\x72\x10\x89\xc3\xb4\x40"                   # jc end; mov bx,ax; mov ah,40h
            + b"\xb9" + word(len(HANDED_OVER))               # mov cx,length
            + b"\xba" + word(text_at) + b"\xcd\x21"          # mov dx,text; int 21h (write)
            + b"\xb4\x3e\xcd\x21"                           # mov ah,3Eh; int 21h (close)
            + b"\xb8\x00\x4c\xcd\x21")                      # end: mov ax,4C00h; int 21h
    assert len(code) == text_at
    body = code + HANDED_OVER + b"$" + b"C:\\PLUMO\\HANDOFF.TXT\0"
    size = 32 + len(body)
    header = (b"MZ" + word(size % 512) + word((size + 511) // 512) + word(0) + word(2)
              + word(0x40) + word(0xFFFF) + word(0) + word(0xFFFE) + word(0) + word(0) + word(0)
              + word(0x1C) + word(0))
    return header + b"\0" * (32 - len(header)) + body


def write_plumo(outdir, settings, excluded_names, cumulative, dos=False):
    plumo = os.path.join(outdir, "PLUMO")
    os.makedirs(plumo, exist_ok=True)
    write_text(os.path.join(plumo, "QZ.PRM"), parameter_file(settings))
    write_text(os.path.join(plumo, "DELOG3.LST"), "".join(n + CRLF for n in excluded_names))
    write_text(os.path.join(plumo, "ZAVIVO.DAT"),
               "".join('"%s",%d,%d,%d,%d,%d' % r + CRLF for r in cumulative))
    write_handoff_scripts(plumo)
    if dos:
        with open(os.path.join(plumo, "MENU.EXE"), "wb") as f:
            f.write(dos_menu_program())


def parse_overrides(pairs):
    settings = {name: value for name, _, value in SETTINGS}
    for pair in pairs or []:
        name, sep, value = pair.partition("=")
        if not sep or name not in settings:
            raise SystemExit("--set wants name=value with one of: " + ", ".join(SETTING_NAMES))
        try:
            if SETTING_KINDS[name] == "T":
                text_item(value)
            elif "\r" in value or "\n" in value:
                raise ValueError("a number setting cannot hold a line end")
        except ValueError as e:
            raise SystemExit("--set %s: %s" % (name, e))
        settings[name] = value
    return settings


# --- the expected facts -----------------------------------------------------------------

def date_key(text):
    """Calendar order for MM/DD/YY texts (YY 80-99 in the 1900s); None for any other text."""
    if re.fullmatch(r"\d\d/\d\d/\d\d", text):
        yy = int(text[6:8])
        return (1900 + yy if yy >= 80 else 2000 + yy, int(text[0:2]), int(text[3:5]))
    return None


def earlier(a, b):
    ka, kb = date_key(a), date_key(b)
    if ka is not None and kb is not None:
        return ka < kb
    return a < b


def later_ends_scan(date, end):
    ka, kb = date_key(date), date_key(end)
    if ka is not None and kb is not None:
        return ka > kb
    return date > end and date[-2:] >= end[-2:]


def wrap16(v):
    return (v + 32768) % 65536 - 32768


def weekday_class(field):
    if field in ("Sat", "Sun"):
        return "weekend"
    if field in ("Mon", "Tue", "Wed", "Thu", "Fri"):
        return "weekday"
    return None


def reckon(lines, meta, settings, excluded_names):
    """The period's facts, reckoned from the described lines by the analyser's rules."""
    start, end = settings["period_start"], settings["period_end"]
    sysop_name = settings["sysop_name"]
    count = number_value(settings["excluded_user_count"])
    excluded = set(excluded_names[:count]) if count > 0 else set()
    if count > len(excluded_names):
        excluded.add("")
    dfilter = settings["download_filter"] if number_value(settings["has_download_filter"]) else ""

    fc = {k: 0 for k in ("bulletins_read", "carrier_drops", "messages", "downloads",
                         "uploads", "live_programs", "calls", "normal_logoffs", "sysop_pages")}
    ev = {k: 0 for k in ("new_users", "forced_off", "time_limits", "inactivity",
                         "sysop_attempts", "illegal_logons")}
    minutes = {k: 0 for k in ("total", "daytime", "nighttime", "weekend", "weekday")}
    days = {"weekend": 0, "weekday": 0}
    by_hour = {"%02d" % h: 0 for h in range(24)}
    by_weekday = {n: 0 for n in WEEKDAY_NAMES}
    by_speed = {"300": 0, "1200": 0, "2400": 0, "9600": 0}
    bulletins, files = {}, {}
    ul_codes = {c: 0 for c in "xcyaige"}
    dl_codes = {c: 0 for c in "xcyaige"}
    per = {}
    roster = []
    msg_len_total = msg_len_count = 0
    day_count = 0
    busiest = [0, ""]
    peak = [0, ""]
    day_calls = day_minutes = 0
    cur_date = cur_wd = cur_day = ""
    seeking, skipping, ended = True, False, False
    name = ""
    day_dates = []

    def close_day():
        nonlocal day_calls
        if busiest[0] < day_calls:
            busiest[0], busiest[1] = day_calls, cur_day
        if peak[0] < day_minutes:
            peak[0], peak[1] = day_minutes, cur_day
        cls = weekday_class(cur_wd)
        if cls:
            days[cls] += 1
        day_calls = 0

    def user(n):
        return per.setdefault(n, {"calls": 0, "calls_300": 0, "calls_1200": 0,
                                  "calls_2400": 0, "calls_9600": 0, "messages": 0,
                                  "uploads": 0, "downloads": 0, "drops": 0})

    for text, m in zip(lines, meta):
        kind = m[0]
        if kind == "sep":
            continue
        if kind == "logon":
            cur_date = m[1]
            cur_wd = m[2] if m[2] is not None else text[-13:-10]
        if later_ends_scan(cur_date, end):
            ended = True
            break
        if seeking:
            if earlier(cur_date, start):
                continue
            seeking = False
        if kind == "created":
            continue
        if cur_date != cur_day:
            close_day()
            day_count += 1
            day_minutes = 0
        if kind in ("logon", "local"):
            cur_day = cur_date
            if not day_dates or day_dates[-1] != cur_date:
                day_dates.append(cur_date)
            name = m[-1]
            skipping = name in excluded
        if skipping:
            continue
        if kind == "logon":
            by_hour[m[3]] += 1
            day_calls += 1
            fc["calls"] += 1
            if m[2] is not None:
                by_weekday[m[2]] += 1
            if name not in roster:
                roster.append(name)
            u = user(name)
            u["calls"] += 1
            u["calls_%d" % m[4]] += 1
            by_speed[str(m[4])] += 1
        elif kind == "bull":
            fc["bulletins_read"] += 1
            bulletins[str(m[1])] = bulletins.get(str(m[1]), 0) + 1
        elif kind == "msg":
            fc["messages"] += 1
            user(name)["messages"] += 1
            msg_len_count += 1
            msg_len_total += m[1]
        elif kind == "dl":
            if dfilter and m[2] in dfilter:
                continue
            fc["downloads"] += 1
            user(name)["downloads"] += 1
            files[m[1]] = files.get(m[1], 0) + 1
            dl_codes[m[3]] += 1
        elif kind == "ul":
            fc["uploads"] += 1
            user(name)["uploads"] += 1
            ul_codes[m[1]] += 1
        elif kind == "live":
            fc["live_programs"] += 1
        elif kind == "page":
            fc["sysop_pages"] += 1
        elif kind == "newuser":
            ev["new_users"] += 1
        elif kind == "illegal":
            if text.endswith(sysop_name + "."):
                ev["sysop_attempts"] += 1
            else:
                ev["illegal_logons"] += 1
        elif kind == "logoff":
            how = m[1]
            if how == "norm":
                fc["normal_logoffs"] += 1
            elif how == "drop":
                fc["carrier_drops"] += 1
                user(name)["drops"] += 1
            elif how == "limit":
                ev["time_limits"] += 1
            elif how == "forced":
                ev["forced_off"] += 1
            else:
                ev["inactivity"] += 1
            mins, hour = m[3], m[2]
            minutes["daytime" if "05" < hour < "18" else "nighttime"] += mins
            minutes["total"] += mins
            day_minutes += mins
            cls = weekday_class(cur_wd)
            if cls:
                minutes[cls] += mins
    period_end = end
    if not ended and earlier(cur_date, end):
        period_end = cur_date
    close_day()

    callers = {}
    for n in roster:
        callers[n] = {k: wrap16(v) for k, v in per[n].items()}
    w = lambda d: {k: wrap16(v) for k, v in d.items()}
    return {
        "period_start": start,
        "period_end": period_end,
        "scan_stopped_by_later_date": ended,
        "day_count": wrap16(day_count),
        "dates_in_period": day_dates,
        "busiest_day": {"date": busiest[1], "calls": busiest[0]},
        "peak_minutes_day": {"date": peak[1], "minutes": peak[0]},
        "day_classes": w(days),
        "minutes": w(minutes),
        "roster": roster,
        "callers": callers,
        "calls_by_speed": w(by_speed),
        "calls_by_hour": w(by_hour),
        "calls_by_weekday": w(by_weekday),
        "function_totals": w(fc),
        "message_lengths": {"total": wrap16(msg_len_total), "count": wrap16(msg_len_count)},
        "bulletin_reads": {k: bulletins[k] for k in sorted(bulletins, key=int)},
        "bulletin_reads_in_log_order": list(bulletins),
        "downloads_by_file": files,
        "uploads_by_protocol": w(ul_codes),
        "downloads_by_protocol": w(dl_codes),
        "protocol_codes": PROTOCOL_NAMES,
        "events": w(ev),
    }


# --- self-check of the line forms ----------------------------------------------------------

def _at(line, pos, text):
    return line[pos - 1:pos - 1 + len(text)] == text


def event_test(line):
    """The number of the first event test that the line passes (0 for none)."""
    if _at(line, 14, "DROP"):
        return 1
    if _at(line, 18, "NORM"):
        return 2
    if _at(line, 9, "Sysop pag"):
        return 3
    if _at(line, 9, "LIVE"):
        return 4
    if _at(line, 9, "Bull") and len(line) >= 19 and line[18].isdigit():
        return 5
    if (_at(line, 17, "mess") or _at(line, 18, "mess")) and not line.endswith("ysop"):
        return 6
    if _at(line, 9, "File"):
        return 7
    for k, (pos, text) in enumerate([(9, "New user a"), (7, "FORCE"), (7, "EXCEE"),
                                     (23, "NO AC"), (4, "ILLEG")]):
        if _at(line, pos, text):
            return 8 + k
    return 0


EXPECTED_TEST = {"bull": 5, "msg": 6, "dl": 7, "ul": 7, "live": 4, "page": 3, "newuser": 8,
                 "illegal": 12, "noise": 0, "msg_sysop": 0, "local": 0, "created": 0}
LOGOFF_TEST = {"drop": 1, "norm": 2, "forced": 9, "limit": 10, "idle": 11}


def check_line_forms(lines, meta):
    """Every line must be recognised as exactly what it was written for."""
    for text, m in zip(lines, meta):
        kind = m[0]
        tail = text[-3:]
        is_date = len(tail) >= 2 and tail[0] == "/" and tail[1].isdigit()
        if kind == "sep":
            assert text.startswith("-----"), text
            continue
        assert not text.startswith("-----"), text
        assert is_date == (kind in ("logon", "local", "created")), text
        assert len(text) <= 255
        if kind == "logon":
            p = text.find("baud")
            assert len(text) - p == (21 if m[2] else 16), text
            assert text[p - 4] == ("%4d" % m[4])[1], text
            assert text[5] == " " and text[2] == ":", text
            field = text[6:26]
            prefix = re.match(r"[^\x5b-\xff]*", field).group(0)
            assert len(prefix) > 2 and trimmed(prefix[:-1]) == m[5], text
            if m[2]:
                assert text[-13:-10] == m[2], text
            continue
        if kind == "local":
            field = text[6:26]
            prefix = re.match(r"[^\x5b-\xff]*", field).group(0)
            assert len(prefix) > 2 and trimmed(prefix[:-1]) == m[1], text
        want = LOGOFF_TEST[m[1]] if kind == "logoff" else EXPECTED_TEST[kind]
        assert event_test(text) == want, (text, want, event_test(text))
        if kind == "logoff":
            t = text.find("Time Logged:")
            assert int(text[t + 13:t + 16]) == m[3], text
        if kind == "msg":
            q = text.find("line")
            assert text[q - 4:q - 2] != " 0" and int(text[q - 4:q - 1]) == m[1], text
        if kind == "ul":
            name = text[text.find("UPLOADED") + 9:]
            if " in" in name:
                name = name[:name.find(" in")]
            assert decoded(name) == m[1], text
        if kind == "dl":
            g = text.find("using")
            assert decoded(text[g + 6:]) == m[3] and text[g - 3] == m[2], text
            assert text[14:26].split("]")[0] == m[1], text


def trimmed(name):
    if name.startswith(" "):
        name = name[1:]
    if name.endswith(" "):
        name = name[:-1]
    return name


def decoded(name):
    for names, code in [(["Xmodem"], "x"), (["Xmodem/CRC", "Xmodem\\CRC", "Xmodem/CRC ",
                                              "XmodemCRC"], "c"),
                        (["Ymodem", "1K-Xmodem"], "y"), (["ASCII", "using ASCII"], "a"),
                        (["Imodem"], "i"), (["Ymodem-G"], "g")]:
        if name in names:
            return code
    if name.startswith("Ex") or name.startswith("via"):
        return "e"
    return None


# --- the demo tree -------------------------------------------------------------------------

LOG_FIRST = datetime.date(2026, 10, 15)
LOG_LAST = datetime.date(2026, 12, 6)
UPGRADE = datetime.date(2026, 11, 3)  # the BBS software update that added the week-day
BOARD_DOWN = datetime.date(2026, 11, 18)  # the board was off line all day
CALLS_PER_DAY = 26


def make_demo(outdir, seed, settings, dos=False):
    rng = Rng(seed)
    days = (LOG_LAST - LOG_FIRST).days + 1
    period_day = (datetime.date(2026, 11, 1) - LOG_FIRST).days
    callers = []
    for name in DEMO_CALLERS:
        newcomer = name in DEMO_NEWCOMERS
        join = rng.between(3, days - 8) if newcomer else 0
        callers.append(Caller(rng, name, join, newcomer))
    callers[DEMO_CALLERS.index(EXCLUDED)].weight = 4  # he must call in the period
    # One newcomer always joins inside the period, so the period has a new user for sure.
    callers[DEMO_CALLERS.index(DEMO_NEWCOMERS[0])].join_day = period_day + rng.between(2, 20)
    board = Board(rng, callers, (UPGRADE - LOG_FIRST).days)

    sessions = []
    for day in range(days):
        d = LOG_FIRST + datetime.timedelta(days=day)
        n = calls_for_day(rng, d, CALLS_PER_DAY)
        sessions.extend(board.day_sessions(day, n))
    # One telephone line: a call waits until the one before it has hung up.
    kept = []
    busy_until = -1
    down = (BOARD_DOWN - LOG_FIRST).days
    for s in sessions:
        if s.start <= busy_until:
            s.start = busy_until + 1 + rng.below(3)
        if s.start // 1440 == down or s.start // 1440 >= days:
            continue
        busy_until = s.start + s.minutes
        kept.append(s)
    ensure_coverage(rng, kept, period_day)

    lines = ["-- This callers log was created on " + date_text(LOG_FIRST)]
    meta = [("created",)]
    for s in kept:
        d = LOG_FIRST + datetime.timedelta(days=s.start // 1440)
        board.render(s, date_text(d), weekday_name(d), lines, meta)
    check_line_forms(lines, meta)

    bbs = os.path.join(outdir, bbs_folder(settings))
    os.makedirs(bbs, exist_ok=True)
    write_text(os.path.join(bbs, "ACTIVITY.LOG"), "".join(line + CRLF for line in lines))
    fileinfo, files = file_database(rng, board.downloads)
    with open(os.path.join(bbs, "FILEINFO.DAT"), "wb") as f:
        f.write(fileinfo)
    excluded_names = [EXCLUDED]
    cumulative = cumulative_totals(rng, callers, period_day)
    write_plumo(outdir, settings, excluded_names, cumulative, dos)

    expected = {
        "seed": seed,
        "settings": settings,
        "sysop_name_in_log": SYSOP,
        "excluded_users": excluded_names,
        "log_first_date": date_text(LOG_FIRST),
        "log_last_date": date_text(LOG_FIRST + datetime.timedelta(days=kept[-1].start // 1440)),
        "log_lines": len(lines),
    }
    expected.update(reckon(lines, meta, settings, excluded_names))
    expected["file_database"] = [list(f) for f in files]
    expected["cumulative_records"] = [list(r) for r in cumulative]
    with open(os.path.join(outdir, "expected.json"), "w", newline="\n") as f:
        json.dump(expected, f, indent=1)
        f.write("\n")
    return expected


def ensure_coverage(rng, sessions, period_day):
    """Whatever the seed, November holds every kind of line: each bulletin from 1 to 99,
    each protocol spelling both ways, messages of one, two and three digits and to the
    sysop, every way of logging off, pages, programs, 300 baud and wrong passwords."""
    in_period = [period_day <= s.start // 1440 < period_day + 30 for s in sessions]
    pool = [i for i, s in enumerate(sessions)
            if in_period[i] and s.kind == "call" and s.caller.name != EXCLUDED]

    def some():
        return sessions[pool[rng.below(len(pool))]]

    events = [e for i in pool for e in sessions[i].events]
    read = {e[1] for e in events if e[0] == "bull"}
    for n in range(1, 100):
        if n not in read:
            some().events.insert(0, ("bull", n))
    for proto in PROTOCOLS:
        if not any(e[0] == "dl" and e[2] == proto for e in events):
            some().events.append(("dl", rng.below(len(LIBRARY)), proto))
        if not any(e[0] == "ul" and e[2] == proto for e in events):
            some().events.append(("ul", rng.pick(UPLOADS), proto, rng.between(20, 400)))
    for lo, hi in ((1, 9), (10, 99), (100, 160)):
        if not any(e[0] == "msg" and lo <= e[1] <= hi for e in events):
            some().events.append(("msg", rng.between(lo, hi), rng.pick(AREAS)))
    for kind, make in (("msg_sysop", lambda: ("msg_sysop", rng.between(1, 9))),
                       ("page", lambda: ("page", 1)),
                       ("live", lambda: ("live", rng.pick(PROGRAMS)))):
        if not any(e[0] == kind for e in events):
            some().events.append(make())
    for how in ("drop", "forced", "idle"):
        if not any(sessions[i].logoff == how for i in pool):
            s = some()
            while s.logoff == "limit":
                s = some()
            s.logoff = how
    if not any(sessions[i].logoff == "limit" for i in pool):
        # A full hour on line must end before the next caller dials in.
        for i in pool:
            if i + 1 < len(sessions) and sessions[i + 1].start > sessions[i].start + TIME_LIMIT:
                sessions[i].logoff, sessions[i].minutes = "limit", TIME_LIMIT
                break
    if not any(sessions[i].speed == 300 for i in pool):
        some().speed = 300
    # A wrong password counts for the call before it, which must be one of the period's.
    after = [i + 1 for i in pool if i + 1 < len(sessions) and in_period[i + 1]]
    tried = [n for i in after for n in sessions[i].attempts]
    if SYSOP not in tried:
        sessions[after[rng.below(len(after))]].attempts.append(SYSOP)
    if not any(n != SYSOP for n in tried):
        sessions[after[rng.below(len(after))]].attempts.append(rng.pick(STRANGERS))


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write a demo BBS drive tree for vortalux.")
    ap.add_argument("outdir")
    ap.add_argument("--seed", type=int, default=1126)
    ap.add_argument("--set", action="append", metavar="NAME=VALUE",
                    help="change one parameter file setting; may be repeated")
    ap.add_argument("--dos", action="store_true",
                    help="a real DOS MENU.EXE in place of its shell stand-in (also --set demo_dos=1)")
    args = ap.parse_args(argv)
    sets = [s for s in args.set or [] if s.partition("=")[0] != "demo_dos"]
    dos = args.dos or any(s.partition("=")[2] not in ("", "0") for s in args.set or [] if s.partition("=")[0] == "demo_dos")
    settings = parse_overrides(sets)
    os.makedirs(args.outdir, exist_ok=True)
    make_demo(args.outdir, args.seed, settings, dos)


if __name__ == "__main__":
    main()
