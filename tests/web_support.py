"""For the tests of the web page and the JSON: demo trees made by the demo generator, the
program run in them, and the figures read back from the bulletin's text."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77  # the exit status by which ctest counts a test as skipped

SOURCE_DIR = os.environ.get("VORTALUX_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BINARY = os.environ.get("VORTALUX_BINARY", "")
# With VORTALUX_TEST_FAKETIME set, the program with its clock fixed at that moment.
if BINARY and os.environ.get("VORTALUX_TEST_FAKETIME"):
    BINARY += "-fixed-clock"


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def need_binary():
    if not BINARY or not os.access(BINARY, os.X_OK):
        skip("VORTALUX_BINARY does not name the built program")


def make_tree(extra_sets=()):
    """A fresh demo tree in a temporary folder; its path."""
    root = tempfile.mkdtemp(prefix="vortalux-web-")
    tree = os.path.join(root, "board")
    cmd = [sys.executable, os.path.join(SOURCE_DIR, "tools", "make_demo_bbs.py"), tree]
    for s in extra_sets:
        cmd += ["--set", s]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return tree


def run_program(tree, *args):
    """Runs vortalux in the tree (no terminal, no hand-off to a menu program that is not
    there: the demo's MENU.EXE is a stand-in the run may start); the completed process."""
    return subprocess.run([BINARY, *args], cwd=tree, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)


def remove_tree(tree):
    shutil.rmtree(os.path.dirname(tree), ignore_errors=True)


def bulletin_lines(tree):
    with open(os.path.join(tree, "BBS", "BULLET1.BBS"), "rb") as f:
        data = f.read()
    return [line.decode("cp437") for line in data.split(b"\r\n")]


def bulletin_figures(tree):
    """The figures the browser and JSON tests compare, read from the bulletin's lines."""
    lines = bulletin_lines(tree)
    fig = {}
    for line in lines:
        m = re.match(r"\s+was (\d+) with an hourly break-down", line)
        if m:
            fig["total_calls"] = int(m.group(1))
        m = re.match(r"Total calls:\s*(\d+)\s+300:\s*(\d+)\s+1200:\s*(\d+)\s+2400:\s*(\d+)\s+9600:\s*(\d+)", line)
        if m:
            fig["calls_by_speed"] = {k: int(v) for k, v in zip(["300", "1200", "2400", "9600"], m.groups()[1:])}
        m = re.match(r":\s+\[ (\d\d):00 to (\d\d):00 \]\s+:", line)
        if m and "busiest_hour" not in fig:
            fig["busiest_hour"] = m.group(1)
        m = re.match(r"\s+High Caller \.+ (.+?) \.*\s+(\d+)$", line)
        if m:
            fig["top_caller"] = (m.group(1).strip(), int(m.group(2)))
        m = re.match(r"\s+MOST popular file: (.+) - which has been downloaded (\d+) times", line)
        if m:
            fig["top_file"] = (m.group(1), int(m.group(2)))
    # The user rows: rank, name and five counts ("-" for 0), first table only.
    rows, in_table = [], False
    for line in lines:
        if line.startswith("  #   User"):
            if in_table:
                break
            in_table = True
            continue
        m = re.match(r"^\s*(\d+) - (.+?)\s+(\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*$", line)
        if in_table and m:
            counts = [0 if c == "-" else int(c) for c in m.groups()[2:]]
            rows.append((int(m.group(1)), m.group(2), *counts))
        elif in_table and rows and not line.startswith("---"):
            break
    fig["user_rows"] = rows
    return fig


def crop_png_to_content(path, margin=24):
    """Cuts the rows of one colour off the bottom of an 8-bit, non-interlaced PNG (what a
    headless browser's capture of a window taller than the page leaves below it)."""
    import struct
    import zlib

    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    header = dict(chunks)[b"IHDR"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or interlace or channels is None:
        return
    raw = zlib.decompress(b"".join(c for k, c in chunks if k == b"IDAT"))
    stride, bpp = width * channels, channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    last = len(rows) - 1
    while last > 0 and rows[last] == rows[last][:bpp] * width:
        last -= 1
    keep = min(len(rows), last + 1 + margin)
    out = b"".join(b"\x00" + r for r in rows[:keep])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    new_header = struct.pack(">IIBBBBB", width, keep, depth, colour, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", new_header) + chunk(b"IDAT", zlib.compress(out, 9)) +
                chunk(b"IEND", b""))
    return keep
