#!/usr/bin/env python3
"""Writes a drive tree with a long activity log, for timing vortalux on years of traffic.

Usage:
    make_big_log.py OUTDIR [--days 3650] [--calls-per-day 300] [--end 12/31/26] [--whole]
                    [--seed N] [--set name=value ...]

The tree is laid out like the demo board's (tools/make_demo_bbs.py, whose line forms and
generator it uses): PLUMO/ with QZ.PRM, DELOG3.LST, ZAVIVO.DAT and the hand-off stand-ins,
BBS/ with ACTIVITY.LOG and FILEINFO.DAT. The log covers --days days ending on --end with
about --calls-per-day calls a day (3650 x 300 is about 300 MB). The reporting period is
the log's last month, or with --whole the whole log. The progress display and the printed
copy are off. The same arguments always give the same bytes.
"""

import argparse
import datetime
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import make_demo_bbs as demo  # noqa: E402

CHUNK = 8 << 20


def parse_date(text):
    try:
        month, day, year = (int(p) for p in text.split("/"))
        return datetime.date(1900 + year if year >= 80 else 2000 + year, month, day)
    except ValueError:
        raise SystemExit("--end wants a date MM/DD/YY, not %r" % text)


def make_big_log(outdir, days, per_day, end, whole, seed, overrides):
    rng = demo.Rng(seed)
    first = end - datetime.timedelta(days=days - 1)
    period_first = first if whole else max(first, end.replace(day=1))
    period_day = (period_first - first).days

    settings = demo.parse_overrides(
        ["period_start=" + demo.date_text(period_first), "period_end=" + demo.date_text(end),
         "show_details=0", "print_copy=0"] + list(overrides or []))

    callers = demo.make_callers(rng, max(40, per_day), days)
    callers.append(demo.Caller(rng, demo.EXCLUDED))
    # The board ran the older software, without the week-day, for its first tenth.
    board = demo.Board(rng, callers, upgrade_day=days // 10)

    bbs = os.path.join(outdir, demo.bbs_folder(settings))
    os.makedirs(bbs, exist_ok=True)
    size = lines_written = 0
    with open(os.path.join(bbs, "ACTIVITY.LOG"), "wb") as log:
        pending = ["-- This callers log was created on " + demo.date_text(first)]
        held = 0
        for day in range(days):
            d = first + datetime.timedelta(days=day)
            date_text, weekday = demo.date_text(d), demo.weekday_name(d)
            start = len(pending)
            for s in board.day_sessions(day, demo.calls_for_day(rng, d, per_day)):
                board.render(s, date_text, weekday, pending)
            held += sum(len(line) for line in pending[start:]) + 2 * (len(pending) - start)
            if held >= CHUNK or day == days - 1:
                data = ("\r\n".join(pending) + "\r\n").encode("latin-1")
                log.write(data)
                size += len(data)
                lines_written += len(pending)
                pending = []
                held = 0

    fileinfo, _ = demo.file_database(rng, board.downloads)
    with open(os.path.join(bbs, "FILEINFO.DAT"), "wb") as f:
        f.write(fileinfo)
    demo.write_plumo(outdir, settings, [demo.EXCLUDED],
                     demo.cumulative_totals(rng, callers, period_day))
    return size, lines_written, settings


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write a drive tree with a long activity log.")
    ap.add_argument("outdir")
    ap.add_argument("--days", type=int, default=3650)
    ap.add_argument("--calls-per-day", type=int, default=300)
    ap.add_argument("--end", default="12/31/26", help="the log's last day, MM/DD/YY")
    ap.add_argument("--whole", action="store_true",
                    help="report on the whole log instead of its last month")
    ap.add_argument("--seed", type=int, default=1126)
    ap.add_argument("--set", action="append", metavar="NAME=VALUE",
                    help="change one parameter file setting; may be repeated")
    args = ap.parse_args(argv)
    if args.days < 1 or args.calls_per_day < 1:
        raise SystemExit("--days and --calls-per-day must be at least 1")
    began = time.monotonic()
    os.makedirs(args.outdir, exist_ok=True)
    size, lines, settings = make_big_log(args.outdir, args.days, args.calls_per_day,
                                         parse_date(args.end), args.whole, args.seed, args.set)
    print("%s: %d lines, %.1f MB, period %s to %s, in %.1f s"
          % (args.outdir, lines, size / 1e6, settings["period_start"], settings["period_end"],
             time.monotonic() - began))


if __name__ == "__main__":
    main()
