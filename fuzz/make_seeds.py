#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Usage:
    make_seeds.py VORTALUX_BINARY

The seeds come from the demo BBS tree (tools/make_demo_bbs.py) and the small tree in
demo/drive; the event list seeds are what the program itself writes for the demo tree.
The activity log is cut to a few days around the ends of the reporting period, so that
every seed stays well under 100 KB. Python 3 standard library only.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SEPARATOR = b"\n=====\n"
TARGETS = ["parameters", "activity_log", "file_database", "exclusion_list", "event_list",
           "cumulative_file", "run"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def demo_tree(tmp, name, *sets):
    out = os.path.join(tmp, name)
    args = [sys.executable, os.path.join(ROOT, "tools", "make_demo_bbs.py"), out]
    for s in sets:
        args += ["--set", s]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return out


def log_slice(log, first_date, last_date):
    """The log's first line, then the calls whose log-on lines fall from first_date to
    last_date (MM/DD/YY of the same year), each call from its separator line on."""
    lines = log.split(b"\r\n")
    calls, current = [], []
    for line in lines[1:]:
        if line.startswith(b"-----") and current:
            calls.append(current)
            current = []
        current.append(line)
    if current:
        calls.append(current)
    kept = [lines[0]]
    for call in calls:
        dates = [l[-8:] for l in call if b"baud" in l or b"locally" in l]
        if dates and first_date <= dates[0].decode("latin-1") <= last_date:
            kept.extend(call)
    return b"\r\n".join(kept) + b"\r\n"


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    assert len(data) <= 100 * 1024, (target, name, len(data))
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    vortalux = os.path.abspath(sys.argv[1])
    for t in TARGETS:
        shutil.rmtree(os.path.join(HERE, "corpus", t), ignore_errors=True)
    with tempfile.TemporaryDirectory() as tmp:
        board = demo_tree(tmp, "board")
        printed = demo_tree(tmp, "printed", "print_copy=1", "has_download_filter=1",
                            "download_filter=A", "header_line_count=0", "show_details=0")
        prm = read(os.path.join(board, "PLUMO", "QZ.PRM"))
        log = read(os.path.join(board, "BBS", "ACTIVITY.LOG"))
        fileinfo = read(os.path.join(board, "BBS", "FILEINFO.DAT"))
        delog = read(os.path.join(board, "PLUMO", "DELOG3.LST"))
        zavivo = read(os.path.join(board, "PLUMO", "ZAVIVO.DAT"))
        small_prm = read(os.path.join(ROOT, "demo", "drive", "PLUMO", "QZ.PRM"))
        small_log = read(os.path.join(ROOT, "demo", "drive", "BBS", "ACTIVITY.LOG"))

        start = log_slice(log, "10/30/26", "11/04/26")
        middle = log_slice(log, "11/14/26", "11/17/26")
        end = log_slice(log, "11/28/26", "12/02/26")

        write("parameters", "board.prm", prm)
        write("parameters", "small.prm", small_prm)
        write("parameters", "printed.prm", read(os.path.join(printed, "PLUMO", "QZ.PRM")))

        write("activity_log", "small.log", small_log)
        write("activity_log", "period_start.log", start)
        write("activity_log", "period_end.log", end)

        write("file_database", "board.dat", fileinfo)
        write("file_database", "cut.dat", fileinfo[:164 + 3 * 162 + 10])

        write("exclusion_list", "one.lst", struct.pack("<h", 1) + delog)
        write("exclusion_list", "three.lst",
              struct.pack("<h", 3) + b"MARY JONES\r\nRAY DUNMORE\r\n\r\n")

        subprocess.run([vortalux], cwd=board, check=True, stdout=subprocess.DEVNULL)
        write("event_list", "board.lst", read(os.path.join(board, "PLUMO", "LOG3.LST")))
        write("event_list", "small.lst",
              b"MARY JONES 2\r\nB1  <\r\nMARY JONES ^\r\nMARY JONES -\r\nGAME.ZIP >\r\nX\r\n@\r\n"
              b"ANN LEE 6\r\nANN LEE +\r\nc\r\nANN LEE *\r\n/\r\n!\r\n")

        write("cumulative_file", "board.dat", zavivo)
        write("cumulative_file", "forms.dat",
              b'"MARY JONES",3,1,0,2,0\r\nANN LEE , 1 ,0,1,0,4\n\r"JOHN SMITH"\t,2,-1,1.5,0,0\x1a')

        def tree(*parts):
            return SEPARATOR.join(parts)

        write("run", "board.run", tree(prm, middle, fileinfo, delog, zavivo))
        write("run", "small.run", tree(small_prm, small_log))
        printed_prm = read(os.path.join(printed, "PLUMO", "QZ.PRM"))
        # The printer probe fails with code 27 (an odd second word would have the print
        # queue refuse the copy instead); no file operation fails.
        write("run", "printer.run",
              tree(printed_prm, end, fileinfo, delog, zavivo, bytes([3, 250, 0])))
        # The 40th file operation fails with code 53.
        write("run", "file_fault.run",
              tree(prm, start, fileinfo, delog, zavivo, bytes([0, 0, 0, 7, 40, 0])))


if __name__ == "__main__":
    main()
