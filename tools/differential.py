#!/usr/bin/env python3
"""Runs two vortalux binaries on the same generated drives and compares what they leave.

    differential.py OLD_BINARY NEW_BINARY [--trees N] [--work DIR] [--terminal K]
                    [--args "OPTIONS"] [--new-args "OPTIONS"]

Each case is a demo drive made by make_demo_bbs.py with a seed and a few --set settings,
sometimes changed afterwards (a missing or damaged file, a cut parameter file, a long log,
a download filter, names from outside). Both binaries run in their own copy of the drive,
with a stand-in `lp` on PATH that keeps what it is sent, and the comparison takes in every
file of the drive afterwards (bulletin, event list, HF.DAT, whatever else), the exit status,
standard output and standard error, and the printed copy. For the first K cases the run is
also made in a real terminal (tmux, 80 x 25) and the whole scrollback is compared.

Standard error and the scrollback are compared with each side's host path of its drive
written as <drive>. Against an old binary that does not yet write the line about the cause
of a run that does not complete ("vortalux: error ...", "vortalux: no calls ..."), that
line is taken out of the new side, and the status-row messages that such binaries copied
to standard error out of the old side: the line is an addition beside the screen, so the
tool checks that it stands alone in place of those messages and that nothing else changed.

With --threads K (and tmux, taskset and more than one processor), K more cases compare
the new binary with itself: each drive's log made long enough that the scan takes it in
stretches on other threads, half of them with an empty period_start (the period begins at
the log's first line), run once on every processor and once under `taskset -c 0`. The
two runs must leave the same files, exit status and whole scrollback of a real 80 x 25
terminal: the threads never change what the screen shows.

Exits 0 when every case agrees, 1 otherwise, naming the cases that differ.
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "make_demo_bbs.py")

# Settings that change which sections and lines the bulletin has.
VARIANTS = [
    [],
    ["show_details=0"],
    ["show_quotes=0", "limit_user_list=1", "user_list_limit=5"],
    ["print_copy=1"],
    ["print_copy=1", "show_cumulative_stats=1"],
    ["show_cumulative_stats=0", "bulletin_group_count=5"],
    ["header_line_count=0", "excluded_user_count=0"],
    ["header_line_count=1", "high_category=4", "high_category_label=Downloads"],
    ["high_category=5", "dropper_threshold=1"],
    ["has_download_filter=1", "download_filter=AB"],
    ["show_high_caller=0", "show_high_writer=0", "show_high_uploader=0",
     "show_high_downloader=0", "show_high_dropper=0"],
    ["show_system_stats=0", "show_call_breakdown=0", "show_popular_files=0",
     "show_bulletin_stats=0"],
    ["period_start=10/15/26", "period_end=12/06/26"],
    ["period_start=12/01/26", "period_end=12/31/26"],
    ["period_start=11/10/26", "period_end=11/10/26"],
    ["period_start=01/01/27", "period_end=01/31/27"],
    ["period_start=09/01/26", "period_end=09/30/26"],
    ["exit_to_dos=0"],
    ["run_second_module=1"],
    ["bulletin_number=7"],
    ["dropper_threshold=0"],
]


def mutate(rng, tree, kind):
    """Changes a generated drive so that the run meets a fault."""
    bbs = os.path.join(tree, "BBS")
    plumo = os.path.join(tree, "PLUMO")
    if kind == "no_log":
        os.remove(os.path.join(bbs, "ACTIVITY.LOG"))
    elif kind == "no_prm":
        os.remove(os.path.join(plumo, "QZ.PRM"))
    elif kind == "cut_prm":
        path = os.path.join(plumo, "QZ.PRM")
        data = open(path, "rb").read()
        open(path, "wb").write(data[: rng.randrange(1, max(2, len(data)))])
    elif kind == "no_filedb":
        os.remove(os.path.join(bbs, "FILEINFO.DAT"))
    elif kind == "cut_filedb":
        path = os.path.join(bbs, "FILEINFO.DAT")
        data = open(path, "rb").read()
        open(path, "wb").write(data[: rng.randrange(0, max(1, len(data)))])
    elif kind == "cut_log":
        path = os.path.join(bbs, "ACTIVITY.LOG")
        data = open(path, "rb").read()
        open(path, "wb").write(data[: rng.randrange(0, max(1, len(data)))])
    elif kind == "no_zavivo":
        path = os.path.join(plumo, "ZAVIVO.DAT")
        if os.path.exists(path):
            os.remove(path)
    elif kind == "bad_zavivo":
        with open(os.path.join(plumo, "ZAVIVO.DAT"), "ab") as f:
            f.write(b"\r\n")
    elif kind == "garble_log":
        path = os.path.join(bbs, "ACTIVITY.LOG")
        data = bytearray(open(path, "rb").read())
        for _ in range(rng.randrange(1, 40)):
            if data:
                data[rng.randrange(len(data))] = rng.randrange(256)
        open(path, "wb").write(bytes(data))
    elif kind == "long_log":
        # The log several times over, so that the threads take the period in stretches.
        path = os.path.join(bbs, "ACTIVITY.LOG")
        data = open(path, "rb").read()
        lines = data.split(b"\r\n")
        body = b"\r\n".join(lines[1:])
        open(path, "wb").write(lines[0] + b"\r\n" + body * 12)
    elif kind == "old_bulletin":
        with open(os.path.join(bbs, "BULLET1.BBS"), "wb") as f:
            f.write(b"old bulletin\r\n")


MUTATIONS = [None] * 6 + ["no_log", "no_prm", "cut_prm", "no_filedb", "cut_filedb",
                          "cut_log", "no_zavivo", "bad_zavivo", "garble_log", "long_log",
                          "old_bulletin"]

STAND_IN_LP = """#!/bin/sh
# Keeps what vortalux prints, as a print queue would.
cat >> "$VORTALUX_DIFF_PRINTOUT"
"""


def tree_digest(tree):
    out = {}
    for dirpath, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, tree)
            # The run lock's file holds the id of the last process that ran, never the same.
            if rel == os.path.join("PLUMO", "VORTALUX.LCK"):
                continue
            if os.path.islink(path):
                out[rel] = "link:" + os.readlink(path)
            else:
                out[rel] = hashlib.sha256(open(path, "rb").read()).hexdigest()
    return out


def run_plain(binary, tree, bindir, extra=()):
    printout = os.path.join(os.path.dirname(tree), os.path.basename(tree) + ".printout")
    env = dict(os.environ)
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
    env["VORTALUX_DIFF_PRINTOUT"] = printout
    proc = subprocess.run([binary, *extra], cwd=tree, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    printed = open(printout, "rb").read() if os.path.exists(printout) else b""
    return {
        "status": proc.returncode,
        "stdout": proc.stdout,
        "stderr": proc.stderr,
        "printout": printed,
        "files": tree_digest(tree),
    }


# The status-row messages that older binaries also wrote to standard error.
ROW_MESSAGES = (b"FILE NOT FOUND!", b"PATH/FILE ACCESS ERROR!", b"PATH NOT FOUND!",
                b"START DATE PRIOR TO ACTIVITY LOG!")
CAUSE_LINES = (b"vortalux: error ", b"vortalux: no calls from ")


def without_cause_lines(text, old, rows=True):
    """The text without the lines that tell why a run did not complete (and on the old
    side, when rows is set, the status-row messages it copied to standard error)."""
    drop = (ROW_MESSAGES if rows else ()) if old else CAUSE_LINES
    kept, carry = [], b""
    for line in text.split(b"\n"):
        if re.sub(rb"\x1b\[[0-9;]*m", b"", line).lstrip().startswith(drop):
            # Colour changes in front of the line go on in front of the next one.
            carry += re.match(rb"(?:\x1b\[[0-9;]*m)*", line).group(0)
            continue
        kept.append(carry + line)
        carry = b""
    return b"\n".join(kept) + carry


def run_terminal(binary, tree, name, bindir, extra=(), prefix=()):
    """The run in a real 80 x 25 terminal (the command after `prefix`); the whole
    scrollback afterwards."""
    session = "vxdiff-%d-%s" % (os.getpid(), name)
    done = tree + ".done"
    printout = tree + ".printout"
    cmd = "cd %s && PATH=%s:$PATH VORTALUX_DIFF_PRINTOUT=%s %s; echo $? > %s" % (
        shq(tree), shq(bindir), shq(printout), " ".join(shq(a) for a in [*prefix, binary, *extra]), shq(done))
    subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", "80", "-y", "25",
                    "bash --norc --noprofile -c " + shq(cmd + "; sleep 600")], check=True)
    try:
        deadline = time.time() + 120
        while not os.path.exists(done) and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(0.3)
        # -J joins rows that a long line wrapped over, so that the line that says why a
        # run did not complete is one line of the capture.
        cap = subprocess.run(["tmux", "capture-pane", "-p", "-J", "-e", "-S", "-", "-t", session],
                             stdout=subprocess.PIPE, check=True).stdout
    finally:
        subprocess.run(["tmux", "kill-session", "-t", session], stderr=subprocess.DEVNULL)
    return cap


# The settings of the threads cases: an empty period_start, with and without the
# progress display, and the generator's own period.
THREAD_VARIANTS = [
    ["period_start="],
    ["period_start=", "show_details=0"],
    ["period_start=", "show_details=1", "excluded_user_count=0"],
    [],
    ["show_details=0"],
]


def threads_cases(rng, count, work, new, bindir):
    """The new binary on every processor against itself on one; the cases that differ."""
    if len(os.sched_getaffinity(0)) < 2 or not shutil.which("taskset") or not shutil.which("tmux"):
        print("threads: skipped (needs tmux, taskset and more than one processor)")
        return []
    differ = []
    for i in range(count):
        seed = rng.randrange(1, 100000)
        sets = THREAD_VARIANTS[i % len(THREAD_VARIANTS)]
        tree = os.path.join(work, "threads-made", "case%03d" % i)
        args = [sys.executable, GENERATOR, tree, "--seed", str(seed)]
        for v in sets:
            args += ["--set", v]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        mutate(random.Random(seed), tree, "long_log")
        results = []
        for side, prefix in (("threads", ()), ("one", ("taskset", "-c", "0"))):
            copy = os.path.join(work, "threads-" + side, "case%03d" % i)
            shutil.copytree(tree, copy, symlinks=True)
            cap = run_terminal(new, copy, "t%s%d" % (side, i), bindir, prefix=prefix)
            results.append({"terminal": cap, "files": tree_digest(copy),
                             "status": open(copy + ".done").read().strip()})
        a, b = results
        keys = [k for k in a if a[k] != b[k]]
        label = "seed=%d sets=%s" % (seed, sets)
        if keys:
            differ.append(i)
            print("threads case%03d differs in %s: %s" % (i, ", ".join(keys), label))
    print("threads: %d cases, %d differ between every processor and one" % (count, len(differ)))
    return differ


def shq(s):
    return "'" + s.replace("'", "'\\''") + "'"


def make_case(rng, i, base):
    seed = rng.randrange(1, 100000)
    sets = list(rng.choice(VARIANTS))
    if rng.random() < 0.3:
        sets += rng.choice(VARIANTS)
    mutation = rng.choice(MUTATIONS)
    tree = os.path.join(base, "case%03d" % i)
    args = [sys.executable, GENERATOR, tree, "--seed", str(seed)]
    for s in sets:
        args += ["--set", s]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    mutate(random.Random(seed), tree, mutation)
    return tree, "seed=%d sets=%s mutation=%s" % (seed, sets, mutation)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--trees", type=int, default=120)
    ap.add_argument("--seed", type=int, default=2612)
    ap.add_argument("--work")
    ap.add_argument("--terminal", type=int, default=6)
    ap.add_argument("--new-args", default="", help="options given to the new binary only, blank-separated")
    ap.add_argument("--args", default="", help="options given to both binaries, blank-separated")
    ap.add_argument("--show", type=int, default=0,
                    help="print the standard error of both binaries for the first SHOW cases whose standard error differs")
    ap.add_argument("--threads", type=int, default=6,
                    help="cases comparing the new binary on every processor with itself on one")
    args = ap.parse_args()
    old = os.path.abspath(args.old)
    new = os.path.abspath(args.new)
    work = args.work or tempfile.mkdtemp(prefix="vx-diff-")
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir, exist_ok=True)
    lp = os.path.join(bindir, "lp")
    with open(lp, "w") as f:
        f.write(STAND_IN_LP)
    os.chmod(lp, 0o755)
    have_tmux = shutil.which("tmux") is not None

    rng = random.Random(args.seed)
    differ = []
    statuses = {}
    for i in range(args.trees):
        tree, label = make_case(rng, i, os.path.join(work, "made"))
        results = []
        both = tuple(args.args.split())
        for side, binary, extra in (("old", old, both), ("new", new, both + tuple(args.new_args.split()))):
            copy = os.path.join(work, side, "case%03d" % i)
            shutil.copytree(tree, copy, symlinks=True)
            r = run_plain(binary, copy, bindir, extra)
            # The lines that name a file by its host path name it in this side's copy.
            r["stderr"] = r["stderr"].replace(copy.encode(), b"<drive>")
            if have_tmux and i < args.terminal:
                tcopy = copy + "-tty"
                shutil.copytree(tree, tcopy, symlinks=True)
                r["terminal"] = run_terminal(binary, tcopy, "%s%d" % (side, i), bindir, extra)
                r["terminal"] = r["terminal"].replace(tcopy.encode(), b"<drive>")
                r["terminal_files"] = tree_digest(tcopy)
            results.append(r)
        a, b = results
        statuses[a["status"]] = statuses.get(a["status"], 0) + 1
        # An old binary that writes the cause lines itself is compared with them.
        old_has_causes = any(l.lstrip().startswith(CAUSE_LINES) for l in a["stderr"].split(b"\n"))
        for is_old, r in ((True, a), (False, b)):
            if not old_has_causes:
                r["stderr"] = without_cause_lines(r["stderr"], is_old)
            if "terminal" in r:
                # The line below the screen moves its rows up into the scrollback: the
                # comparison takes the rows that are not blank, in order.
                t = r["terminal"] if old_has_causes else without_cause_lines(r["terminal"], is_old, rows=False)
                r["terminal"] = b"\n".join(l for l in t.split(b"\n")
                                            if re.sub(rb"\x1b\[[0-9;]*m", b"", l).strip())
        keys = [k for k in a if a[k] != b.get(k)]
        if keys:
            differ.append((i, label, keys))
            print("case%03d differs in %s: %s" % (i, ", ".join(keys), label))
            if "stderr" in keys and args.show > 0:
                args.show -= 1
                for side, r in (("old", a), ("new", b)):
                    for line in r["stderr"].decode("utf-8", "replace").splitlines():
                        print("    %s: %s" % (side, line))
    print("%d cases, %d differ; exit statuses of the old binary: %s" %
          (args.trees, len(differ), dict(sorted(statuses.items()))))
    thread_differ = threads_cases(random.Random(args.seed + 1), args.threads, work, new, bindir)
    if not args.work and not differ and not thread_differ:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if differ or thread_differ else 0


if __name__ == "__main__":
    sys.exit(main())
