#!/usr/bin/env python3
"""Prints the bulletin from the Windows build under Wine to a CUPS PDF queue and checks the
PDF against the pages the Linux build sends to its print client.

    wine_print_test.py --wine WINE --exe VORTALUX.EXE --linux LINUX_BINARY --work DIR

Wine's printers are the queues of the CUPS scheduler it reaches (CUPS_SERVER): the script
starts a scheduler of its own with its socket, spool and logs and one cups-pdf
queue, whose settings file it puts into /etc/cups for the time of the test; the
scheduler's folders go below /tmp, open to the scheduler's own user. For the demo
board and a board of about 500 users:

- vortalux.exe --printer QUEUE completes and says nothing; the queue's PDF is titled
  "BULLET1.BBS mm/dd/yy-mm/dd/yy";
- the PDF's pages, as `pdftotext -layout` shows them, are line for line the pages the
  Linux build sends to a stand-in print client (runs of blanks taken as one, blank lines
  aside), so every block is whole and every page of the user tables is headed as there;
  the chart blocks are their glyphs, never question marks;
- with --printer-raw the document the scheduler spooled is the bulletin's bytes;
- with no printer at all (before the scheduler starts) the run completes with the warning
  that says so.

Skipped, with the reason printed and exit status 0, where the scheduler, cups-pdf or
pdftotext is missing or the script does not run as root (the scheduler runs the cups-pdf
backend as root only when it is root itself). Exits 1 when a check fails.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "make_demo_bbs.py")
BIG_GENERATOR = os.path.join(HERE, "..", "bench", "make_big_log.py")

STAND_IN_LP = """#!/bin/sh
cat > "$VORTALUX_PRINT_COPY"
"""


def missing():
    if os.geteuid() != 0:
        return "not root"
    for p in ("/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd",
              "/etc/cups"):
        if not os.path.exists(p):
            return p + " is not installed"
    for tool in ("lpadmin", "lpstat", "pdftotext", "pdfinfo"):
        if not shutil.which(tool):
            return tool + " is not installed"
    return ""


class Scheduler:
    def __init__(self, folder):
        self.dir = folder
        self.queue = "vortalux-wine-%d" % os.getpid()
        self.settings = "/etc/cups/cups-pdf-%s.conf" % self.queue
        self.proc = None
        self.env = dict(os.environ, CUPS_SERVER=os.path.join(folder, "cups.sock"))

    def start(self):
        d = self.dir
        for sub in ("etc", "spool", "cache", "state", "log", "pdf", "pdf-spool", "tmp"):
            os.makedirs(os.path.join(d, sub), exist_ok=True)
            os.chmod(os.path.join(d, sub), 0o755)
        os.chmod(os.path.join(d, "tmp"), 0o1777)
        os.chmod(d, 0o755)
        with open(os.path.join(d, "etc", "cups-files.conf"), "w") as f:
            f.write("ServerRoot {0}/etc\nRequestRoot {0}/spool\nCacheDir {0}/cache\nStateDir {0}/state\n"
                    "TempDir {0}/tmp\nErrorLog {0}/log/error_log\nAccessLog {0}/log/access_log\n"
                    "PageLog {0}/log/page_log\nPrintcap {0}/printcap\nServerBin /usr/lib/cups\n"
                    "DataDir /usr/share/cups\nSystemGroup root\n".format(d))
        with open(os.path.join(d, "etc", "cupsd.conf"), "w") as f:
            f.write("Listen %s/cups.sock\nLogLevel debug\nBrowsing Off\nPreserveJobFiles Yes\n"
                    "PreserveJobHistory Yes\nDefaultAuthType None\n<Location />\n  Order allow,deny\n"
                    "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                    "  </Limit>\n</Policy>\n" % d)
        with open(self.settings, "w") as f:
            f.write("Out {0}/pdf\nSpool {0}/pdf-spool\nLog {0}/log\nAnonDirName {0}/pdf\nGrp root\n".format(d))
        log = open(os.path.join(d, "log", "cupsd.out"), "wb")
        self.proc = subprocess.Popen(["/usr/sbin/cupsd", "-f", "-c", d + "/etc/cupsd.conf", "-s",
                                      d + "/etc/cups-files.conf"], stdout=log, stderr=log)
        for _ in range(100):
            out = subprocess.run(["lpstat", "-r"], env=self.env, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL).stdout
            if out.strip() == b"scheduler is running":
                break
            time.sleep(0.1)
        else:
            return "the scheduler did not start"
        r = subprocess.run(["lpadmin", "-p", self.queue, "-E", "-v", "cups-pdf:/" + self.queue, "-P",
                            "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return "" if r.returncode == 0 else "lpadmin: " + r.stdout.decode(errors="replace")

    def jobs(self, which):
        """The ids of the queue's jobs of that kind; None when lpstat could not say."""
        r = subprocess.run(["lpstat", "-W", which, "-o", self.queue], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if r.returncode != 0:
            return None
        return re.findall(r"^%s-(\d+) " % re.escape(self.queue), r.stdout.decode(), re.M)

    def wait_for_job(self, job):
        """Whether job ended completed, once it has left the queue (within two minutes).
        The pending jobs are asked for before the completed ones: a job that completes
        between the two questions is then found completed, never taken as failed."""
        for _ in range(1200):
            pending = self.jobs("not-completed")
            done = self.jobs("completed")
            if done is not None and str(job) in done:
                return True
            every = self.jobs("all") if pending is not None and done is not None else None
            if every is not None and str(job) not in pending and str(job) in every:
                return False
            time.sleep(0.1)
        return False

    def job_status(self, job):
        out = subprocess.run(["lpstat", "-l", "-W", "all", "-o", self.queue], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        return " ".join(out.split())

    def pdf_of(self, job):
        for name in os.listdir(os.path.join(self.dir, "pdf")):
            if name.endswith("-job_%d.pdf" % job):
                return os.path.join(self.dir, "pdf", name)
        return None

    def document(self, job):
        with open(os.path.join(self.dir, "spool", "d%05d-001" % job), "rb") as f:
            return f.read()

    def stop(self):
        if self.proc:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait()
        if os.path.exists(self.settings):
            os.remove(self.settings)


def shown(line):
    return re.sub(r"[ \t]+", " ", line).strip()


def pages_of_text(text):
    """The pages of a laid-out copy as their shown lines that are not blank."""
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [[shown(l) for l in re.split(r"\r\n|\r|\n", p) if shown(l)] for p in pages]


def run(cmd, cwd, env):
    with open(cwd + ".out", "wb") as out, open(cwd + ".err", "wb") as err:
        proc = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=600)
    with open(cwd + ".err", "rb") as err:
        return proc.returncode, err.read().replace(b"\r\n", b"\n")


def copy_bytes(bulletin_path):
    # The printed copy: the bulletin behind the blank line the copy begins with, without
    # the bulletin's form feed line.
    data = open(bulletin_path, "rb").read()
    return b" \r\n" + data[3:]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--linux", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    args.exe, args.linux = os.path.abspath(args.exe), os.path.abspath(args.linux)
    why = missing()
    if why:
        print("printing under Wine skipped: " + why)
        return 0
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    problems = []
    # The scheduler's filters run as its own user, which must reach its folders: they go
    # into a folder of their own below /tmp (short enough for the socket's path), open to
    # all, whatever the work folder's mode.
    cups_dir = tempfile.mkdtemp(prefix="vortalux-wine-cups-", dir="/tmp")
    os.chmod(cups_dir, 0o755)
    cups = Scheduler(cups_dir)
    demo = os.path.join(work, "demo")
    subprocess.run([sys.executable, GENERATOR, demo, "--set", "print_copy=1", "--set", "exit_to_dos=1",
                    "--set", "show_cumulative_stats=1"], check=True, stdout=subprocess.DEVNULL)
    # Before the scheduler starts Wine has no printer: the run completes and says why
    # nothing was printed.
    status, err = run([args.wine, args.exe], demo, dict(cups.env, LC_ALL="C.UTF-8"))
    if status != 0 or err != b"vortalux: warning: the printed copy is not printed: there is no default printer\n":
        problems.append("without a printer: status %d, %r" % (status, err))
    try:
        trouble = cups.start()
        if trouble:
            print("printing under Wine: " + trouble)
            return 1
        wine_env = dict(cups.env, LC_ALL="C.UTF-8")
        bindir = os.path.join(work, "bin")
        os.makedirs(bindir, exist_ok=True)
        with open(os.path.join(bindir, "lp"), "w") as f:
            f.write(STAND_IN_LP)
        os.chmod(os.path.join(bindir, "lp"), 0o755)

        boards = []
        boards.append(("demo board", demo, "BULLET1.BBS 11/01/26-11/30/26"))
        big = os.path.join(work, "big")
        subprocess.run([sys.executable, BIG_GENERATOR, big, "--days", "31", "--calls-per-day", "508", "--end",
                        "11/30/26", "--whole", "--set", "print_copy=1", "--set", "show_cumulative_stats=1",
                        "--set", "exit_to_dos=1"], check=True, stdout=subprocess.DEVNULL)
        boards.append(("500-user board", big, "BULLET1.BBS 10/31/26-11/30/26"))


        job = 0
        for what, drive, title in boards:
            # The Linux build's pages, from a stand-in print client.
            linux_copy = drive + ".linux-copy"
            env = dict(os.environ, PATH=bindir + ":" + os.environ["PATH"], VORTALUX_PRINT_COPY=linux_copy)
            status, err = run([args.linux, "--printer", "STAND-IN"], drive, env)
            if status != 0 or err:
                problems.append("%s on Linux: status %d, %r" % (what, status, err))
                continue
            expected = pages_of_text(open(linux_copy, "rb").read().decode("utf-8"))

            status, err = run([args.wine, args.exe, "--printer", cups.queue], drive, wine_env)
            job += 1
            if status != 0 or err:
                problems.append("%s under Wine: status %d, %r" % (what, status, err))
                continue
            if not cups.wait_for_job(job):
                problems.append("%s: job %d did not complete: %s" % (what, job, cups.job_status(job)))
                continue
            pdf = cups.pdf_of(job)
            if not pdf:
                problems.append("%s: job %d left no PDF" % (what, job))
                continue
            info = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE, check=True).stdout.decode()
            if "Title:           " + title + "\n" not in info:
                problems.append("%s: the PDF is not titled %r: %s" % (what, title, info))
            text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE,
                                  check=True).stdout.decode("utf-8")
            got = pages_of_text(text)
            if len(got) != len(expected):
                problems.append("%s: %d pages under Wine, %d on Linux" % (what, len(got), len(expected)))
            for p, (g, e) in enumerate(zip(got, expected)):
                if g != e:
                    k = next((i for i, (a, b) in enumerate(zip(g, e)) if a != b), min(len(g), len(e)))
                    problems.append("%s: page %d line %d is %r under Wine, %r on Linux" % (
                        what, p + 1, k + 1, g[k] if k < len(g) else None, e[k] if k < len(e) else None))
                    break
            for glyph in ("\u2588", "\u2584", "\u2592"):
                if text.count(glyph) != sum(l.count(glyph) for page in expected for l in page):
                    problems.append("%s: the PDF holds %d of %r" % (what, text.count(glyph), glyph))
            if "?" in text and not any("?" in l for page in expected for l in page):
                problems.append("%s: the PDF shows question marks" % what)
            print("%s: %d pages under Wine as on Linux" % (what, len(got)))

        # The bulletin's bytes unchanged with --printer-raw: the document as spooled. (The
        # PDF queue cannot make a PDF of them, so this job comes last.)
        status, err = run([args.wine, args.exe, "--printer", cups.queue, "--printer-raw"], demo, wine_env)
        job += 1
        if status != 0 or err:
            problems.append("--printer-raw under Wine: status %d, %r" % (status, err))
        else:
            spooled = os.path.join(cups.dir, "spool", "d%05d-001" % job)
            for _ in range(600):
                if os.path.exists(spooled):
                    break
                time.sleep(0.1)
            if not os.path.exists(spooled) or cups.document(job) != copy_bytes(os.path.join(demo, "BBS", "BULLET1.BBS")):
                problems.append("--printer-raw under Wine: the spooled document is not the bulletin's bytes")
    finally:
        cups.stop()
        shutil.rmtree(cups_dir, ignore_errors=True)
    for p in problems:
        print("PRINTING UNDER WINE: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
