#!/usr/bin/env python3
"""Runs the Windows build under Wine and the Linux build on the same demo drives and
compares what they leave.

    wine_end_to_end.py --wine WINE --exe VORTALUX.EXE --standin HANDOFF_STANDIN.EXE
                       --linux LINUX_BINARY --work DIR [--trees N] [--jobs J]
                       [--faketime "YYYY-MM-DD HH:MM:SS"]

Every case is a demo drive made by make_demo_bbs.py, copied once for each build: the Linux
copy keeps the generator's shell stand-ins for MENU.EXE and PLUMAX2.CHN, the Windows copy
gets the stand-in program in their place. Both runs must leave the same files (the
bulletin, LOG3.LST, HF.DAT, whatever else), end with the same status and say the same on
standard output and standard error (line ends aside); the Windows stand-ins must have been
started in the drive's folder. The cases are N generated like the differential tool's
(settings and faults at random), and a fixed set of failing runs and hand-offs. Neither
build finds a printer: the Linux one runs without `lp` on its PATH, and Wine has none; the
warning each gives for an unprinted copy names its host's cause, which the comparison
takes as one.

With --faketime both builds run under faketime with that date and time (the monotonic clock
left alone), so that the check shows what a run does on that day.

Exits 0 when every case agrees, 1 otherwise, naming the cases that differ.
"""

import argparse
import concurrent.futures
import glob
import os
import random
import shutil
import stat
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import differential  # noqa: E402  (the case generator and the drive digest)

GENERATOR = os.path.join(HERE, "make_demo_bbs.py")
STANDINS = ("MENU.EXE", "PLUMAX2.CHN")

# A 16-bit DOS program (MZ header, then "mov ax,4C00h; int 21h"): Linux cannot run it and
# 64-bit Windows cannot either.
DOS_PROGRAM = (b"MZ" + bytes([0x25, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                               0xFF, 0xFF, 0x00, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x1C, 0x00, 0x00, 0x00])
               + b"\0" * 4 + bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21]))


def make_tree(tree, seed, sets):
    args = [sys.executable, GENERATOR, tree, "--seed", str(seed)]
    for s in sets:
        args += ["--set", s]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


OLD_BULLETIN = b"the old bulletin\r\n"


def old_bulletin(tree):
    with open(os.path.join(tree, "BBS", "BULLET1.BBS"), "wb") as f:
        f.write(OLD_BULLETIN)


def no_log(tree):
    os.remove(os.path.join(tree, "BBS", "ACTIVITY.LOG"))


def read_only_bulletin(tree):
    old_bulletin(tree)
    os.chmod(os.path.join(tree, "BBS", "BULLET1.BBS"), 0o444)


def bulletin_directory(tree):
    os.makedirs(os.path.join(tree, "BBS", "BULLET1.BBS", "KEEP"))


def dos_menu(tree):
    path = os.path.join(tree, "PLUMO", "MENU.EXE")
    with open(path, "wb") as f:
        f.write(DOS_PROGRAM)
    os.chmod(path, 0o755)


def no_menu(tree):
    os.remove(os.path.join(tree, "PLUMO", "MENU.EXE"))


def lower_case_names(tree):
    """The board's own files and folders in lower case: found case-blind all the same."""
    os.rename(os.path.join(tree, "BBS", "ACTIVITY.LOG"), os.path.join(tree, "BBS", "activity.log"))
    os.rename(os.path.join(tree, "BBS"), os.path.join(tree, "bbs"))
    os.rename(os.path.join(tree, "PLUMO", "QZ.PRM"), os.path.join(tree, "PLUMO", "qz.prm"))


def missing_bbs_folder(tree):
    """bbs_path names a folder that is not there."""
    prm = os.path.join(tree, "PLUMO", "QZ.PRM")
    with open(prm, "rb") as f:
        text = f.read()
    with open(prm, "wb") as f:
        f.write(text.replace(b"\\BBS\r\n", b"\\BBSX\r\n", 1))


def steps(*fs):
    def run(tree):
        for f in fs:
            f(tree)
    return run


# A folder name that no ANSI code page spells, and a root far past MAX_PATH below it.
NON_ASCII = "Brett B\u00fccher \u263a \u00e6\u00f8\u00e5 \u0411\u0411\u0421"
LONG_ROOT = os.path.join(NON_ASCII, *["f\u00f6lder-%02d-" % i + "x" * 40 for i in range(6)])

# name, --set settings, the change to the drive, where the drive goes below the work folder,
# and how the drive is named: None (the working directory), "absolute" or "relative"
# (--drive from the case's folder, the path as each host spells it), with further options.
FIXED = [
    ("missing-log-exits", ["exit_to_dos=1"], steps(old_bulletin, no_log), None),
    ("missing-log-menu", ["exit_to_dos=0"], steps(old_bulletin, no_log), None),
    ("read-only-bulletin", [], read_only_bulletin, None),
    ("bulletin-is-a-folder", [], bulletin_directory, None),
    ("dos-menu-program", ["exit_to_dos=0"], steps(no_log, dos_menu), None),
    ("no-menu-program", ["exit_to_dos=0"], steps(no_log, no_menu), None),
    ("dos-second-module", ["run_second_module=1", "exit_to_dos=0"], None, None),
    ("menu-after-run", ["exit_to_dos=0"], None, None),
    ("second-module", ["run_second_module=1"], None, None),
    ("lower-case-names", ["bulletin_number=4"], lower_case_names, None),
    # A working directory past MAX_PATH is refused by Windows (and Wine) before the program
    # starts; long paths below the drive's root are covered by the unit tests.
    ("non-ascii-folder", ["show_cumulative_stats=1", "exit_to_dos=0"], None,
     os.path.join(NON_ASCII, *["f\u00f6lder-%02d-" % i + "x" * 20 for i in range(3)])),
    # --drive: the drive is not the working directory; the hand-off still starts in it.
    ("drive-option", ["exit_to_dos=0"], None, None, "absolute"),
    ("drive-relative", ["run_second_module=1"], None, None, "relative"),
    # Periods are named by their dates: a relative one would follow the day the check runs
    # (the Linux tests cover those under a fixed clock).
    ("drive-period", [], None, None, "absolute", ["--period", "11/01/26-11/30/26"]),
    ("drive-non-ascii", ["exit_to_dos=0"], old_bulletin, NON_ASCII, "absolute", ["--period", "11/08/26-11/21/26"]),
    # Every kind of line written before the hand-off to the menu program, from a drive whose
    # folder names go beyond ASCII: each names the host's folders as the host spells them.
    ("non-ascii-no-calls-menu", ["exit_to_dos=0"], old_bulletin, NON_ASCII, "absolute",
     ["--period", "01/01/99-01/02/99"]),
    ("non-ascii-missing-log-menu", ["exit_to_dos=0"], steps(old_bulletin, no_log), NON_ASCII, "absolute"),
    ("non-ascii-read-only-bulletin-menu", ["exit_to_dos=0"], read_only_bulletin, NON_ASCII, "absolute"),
    ("non-ascii-missing-bbs-menu", ["exit_to_dos=0"], steps(old_bulletin, missing_bbs_folder), NON_ASCII,
     "absolute"),
    # A root past MAX_PATH can be named with --drive (it cannot be the working directory).
    ("long-root", ["show_cumulative_stats=1"], None, LONG_ROOT, "absolute"),
    ("long-root-missing-log", [], steps(old_bulletin, no_log), LONG_ROOT, "absolute"),
    ("long-root-no-handoff", ["exit_to_dos=0"], None, LONG_ROOT, "absolute", ["--no-handoff"]),
    ("drive-missing", [], None, None, "missing"),
    # --check foretells the run on both hosts; warnings of a misleading bulletin; the
    # program's own words for a wrong option.
    ("check-clean", [], None, None, None, ["--check"]),
    ("check-missing-log", ["exit_to_dos=1"], steps(old_bulletin, no_log), None, None, ["--check"]),
    ("check-dos-menu", ["exit_to_dos=0"], dos_menu, None, None, ["--check"]),
    ("warning-no-date", ["period_end=13/01/26"], None, None, None, ["--no-handoff"]),
    ("warning-quiet", ["period_end=13/01/26"], None, None, None, ["--no-handoff", "--quiet"]),
    ("option-error", [], None, None, None, ["--check", "--bogus"]),
    ("options-ended", [], None, None, None, ["--no-handoff", "--", "stray"]),
]


KEEPS_OLD_BULLETIN = ("missing-log-exits", "missing-log-menu", "read-only-bulletin", "long-root-missing-log",
                      "non-ascii-no-calls-menu", "non-ascii-missing-log-menu", "non-ascii-read-only-bulletin-menu",
                      "non-ascii-missing-bbs-menu")


NO_PRINTER = (b"vortalux: warning: the printed copy is not printed: lp is not on PATH",
              b"vortalux: warning: the printed copy is not printed: there is no default printer")


def normalised(text):
    text = text.replace(b"\r\n", b"\n")
    for cause in NO_PRINTER:
        text = text.replace(cause, b"vortalux: warning: the printed copy is not printed: <no printer>")
    return text


def run(cmd, cwd, env):
    # Into files, not pipes: a Wine service started along with a program would hold a
    # pipe open long after the program ended.
    out_path, err_path = cwd + ".stdout", cwd + ".stderr"
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                              stderr=err, timeout=600)
    with open(out_path, "rb") as out, open(err_path, "rb") as err:
        return proc.returncode, normalised(out.read()), normalised(err.read())


def host_paths_named(text, drive, separator):
    """The drive folder's host path in a message as <DRIVE>, and the host path of anything
    below it with slashes, so that both hosts' messages compare."""
    drive = drive.encode()
    out = b""
    while True:
        at = text.find(drive)
        if at < 0:
            return out + text
        out += text[:at] + b"<DRIVE>"
        text = text[at + len(drive):]
        end = 0
        while end < len(text) and text[end:end + 1] not in b" ;()\n":
            end += 1
        out += text[:end].replace(separator, b"/")
        text = text[end:]


def digest(tree):
    files = differential.tree_digest(tree)
    for name in STANDINS:
        files.pop(os.path.join("PLUMO", name), None)
    return files


def windows_path(path):
    # Wine shows the host's root as drive Z:.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def fixed_clock(args):
    """The environment that starts a program's clock at --faketime: libfaketime preloaded
    into the program itself (Wine's processes included), the monotonic clock left alone."""
    if not args.faketime:
        return {}
    libs = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not libs:
        sys.exit("wine_end_to_end: --faketime needs libfaketime (apt-get install faketime)")
    return {"LD_PRELOAD": libs[0], "FAKETIME": "@" + args.faketime, "FAKETIME_DONT_FAKE_MONOTONIC": "1"}


# With the clock fixed, periods relative to today are the same for both builds on every
# run of the check: these cases are added then.
ON_A_FIXED_DAY = [
    ("fixed-day-last-month", [], None, None, "absolute", ["--period", "last-month"]),
    ("fixed-day-this-month-non-ascii", ["exit_to_dos=0"], old_bulletin, NON_ASCII, "absolute",
     ["--period", "this-month"]),
    ("fixed-day-yesterday", ["exit_to_dos=1"], None, None, "absolute", ["--period", "yesterday"]),
    ("fixed-day-last-week", ["exit_to_dos=1"], None, None, "absolute", ["--period", "last-week"]),
]


def check_case(args, name, seed, sets, change, place, drive=None, options=()):
    base = os.path.join(args.work, name)
    linux_tree = os.path.join(base, "linux", place or "", "drive")
    windows_tree = os.path.join(base, "windows", place or "", "drive")
    make_tree(linux_tree, seed, sets)
    if change:
        change(linux_tree)
    shutil.copytree(linux_tree, windows_tree, symlinks=True)
    for stand_in in STANDINS:
        path = os.path.join(windows_tree, "PLUMO", stand_in)
        # The cases that make a program unstartable keep it so on both sides.
        if os.path.exists(path) and open(path, "rb").read(2) != b"MZ":
            shutil.copyfile(args.standin, path)
    if name == "dos-second-module":
        for tree in (linux_tree, windows_tree):
            dos_menu_path = os.path.join(tree, "PLUMO", "PLUMAX2.CHN")
            with open(dos_menu_path, "wb") as f:
                f.write(DOS_PROGRAM)
            os.chmod(dos_menu_path, 0o755)
    # copytree keeps the read-only mode; Wine shows it as the read-only attribute.

    # With --drive each build runs elsewhere: in the folder above its drive for a relative
    # name, else in its side's folder of the case (Wine cannot start a program in a working
    # directory past MAX_PATH).
    linux_cmd, windows_cmd = [args.linux], [args.wine, args.exe]
    linux_cwd, windows_cwd = linux_tree, windows_tree
    if drive == "relative":
        linux_cwd, windows_cwd = os.path.dirname(linux_tree), os.path.dirname(windows_tree)
    elif drive:
        linux_cwd, windows_cwd = os.path.join(base, "linux"), os.path.join(base, "windows")
    if drive:
        named = {"absolute": (linux_tree, windows_path(windows_tree)),
                 "relative": ("drive", "drive"), "missing": ("NODIR", "NODIR")}[drive]
        linux_cmd += ["--drive", named[0]]
        windows_cmd += ["--drive", named[1]]
    linux_cmd += list(options)
    windows_cmd += list(options)

    env = dict(os.environ)
    env["PATH"] = "/nonexistent-vortalux-no-lp"
    env.update(fixed_clock(args))
    linux = run(linux_cmd, linux_cwd, env)

    record = os.path.join(base, "standin.record")
    wenv = dict(os.environ)
    wenv["VORTALUX_STANDIN_RECORD"] = windows_path(record)
    # Wine turns the arguments into the Windows command line by the locale's character set.
    wenv["LC_ALL"] = "C.UTF-8"
    wenv.update(fixed_clock(args))
    windows = run(windows_cmd, windows_cwd, wenv)
    # --check names host paths on standard output too.
    linux = (linux[0], host_paths_named(linux[1], linux_tree, b"/"), host_paths_named(linux[2], linux_tree, b"/"))
    windows = (windows[0], host_paths_named(windows[1], windows_path(windows_tree), b"\\"),
               host_paths_named(windows[2], windows_path(windows_tree), b"\\"))

    problems = []
    if linux[0] != windows[0]:
        problems.append("status %d on Linux, %d under Wine" % (linux[0], windows[0]))
    if linux[1] != windows[1]:
        problems.append("standard output differs: %r / %r" % (linux[1][-200:], windows[1][-200:]))
    if linux[2] != windows[2]:
        problems.append("standard error differs: %r / %r" % (linux[2][-200:], windows[2][-200:]))
    ld, wd = digest(linux_tree), digest(windows_tree)
    for rel in sorted(set(ld) | set(wd)):
        if ld.get(rel) != wd.get(rel):
            problems.append("%s: %s on Linux, %s under Wine" % (
                rel, "missing" if rel not in ld else "written",
                "missing" if rel not in wd else "different" if rel in ld else "written"))
    # Each hand-off the Linux stand-in reported was made to the Windows stand-in, in the
    # drive's folder, without arguments.
    started = [line.split(b" ")[0].decode() for line in linux[1].splitlines()
               if line.endswith(b"started: vortalux handed over")]
    recorded = []
    if os.path.exists(record):
        recorded = [line.split("\t") for line in open(record, encoding="utf-8").read().splitlines()]
    expect = [[p, windows_path(windows_tree), "0"] for p in started]
    if recorded != expect:
        problems.append("hand-offs under Wine %r, expected %r" % (recorded, expect))
    # A run that fails keeps the old bulletin as it was, and leaves no part of a new one.
    if name in KEEPS_OLD_BULLETIN:
        bbs = os.path.join(windows_tree, "BBS")
        if open(os.path.join(bbs, "BULLET1.BBS"), "rb").read() != OLD_BULLETIN:
            problems.append("the old bulletin was not kept")
        if os.path.exists(os.path.join(bbs, "BULLET1.$$$")):
            problems.append("a part of the new bulletin was left behind")
    return name, sets, linux[0], problems


def status_of_handed_over_program(args):
    """vortalux.exe ends with the status of the program it handed over to."""
    tree = os.path.join(args.work, "status", "drive")
    make_tree(tree, 1126, ["run_second_module=1"])
    shutil.copyfile(args.standin, os.path.join(tree, "PLUMO", "PLUMAX2.CHN"))
    env = dict(os.environ)
    env["VORTALUX_STANDIN_STATUS"] = "9"
    status, out, _ = run([args.wine, args.exe], tree, env)
    problems = []
    if status != 9:
        problems.append("status %d, expected the stand-in's 9" % status)
    if b"PLUMAX2.CHN started" not in out:
        problems.append("PLUMAX2.CHN was not started: %r" % out)
    return "handed-over-status", ["run_second_module=1"], status, problems


def console_case(args, name, cwd_below, options, wanted, unwanted=()):
    """vortalux.exe in a real console: Wine in a tmux pane (80 x 25 would wrap the long
    lines, so the pane is wider). The lines must read as they were meant, whatever the
    console's code page: wanted texts on the screen, unwanted ones not."""
    if not shutil.which("tmux"):
        print("console cases skipped: tmux is not installed")
        return name, [], 0, []
    cwd = os.path.join(args.work, "console", cwd_below)
    os.makedirs(cwd, exist_ok=True)
    session = "vxwine-%d-%s" % (os.getpid(), name)
    done = os.path.join(args.work, "console", name + ".done")
    # The pane signals a tmux channel once the program has ended; the pane stays open
    # until it is captured.
    channel = session + "-done"
    command = "cd %s && %s %s %s; echo $? > %s; tmux wait-for -S %s; sleep 600" % (
        differential.shq(cwd), differential.shq(args.wine), differential.shq(args.exe),
        " ".join(differential.shq(o) for o in options), differential.shq(done), channel)
    env = dict(os.environ)
    env["LC_ALL"] = "C.UTF-8"
    subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", "200", "-y", "50", command],
                   check=True, env=env)
    try:
        try:
            subprocess.run(["tmux", "wait-for", channel], timeout=180, check=False)
        except subprocess.TimeoutExpired:
            pass
        screen = subprocess.run(["tmux", "capture-pane", "-p", "-J", "-t", session], check=True,
                                stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")
    finally:
        subprocess.run(["tmux", "kill-session", "-t", session], stderr=subprocess.DEVNULL)
    status = int(open(done).read().strip() or -1) if os.path.exists(done) else -1
    problems = ["not on the console: %r" % w for w in wanted if w not in screen]
    problems += ["on the console: %r" % u for u in unwanted if u in screen]
    if problems:
        problems.append("the console showed: %r" % screen.strip()[-600:])
    return "console-" + name, list(options), status, problems
DOS_ARGUMENTS = ["-c", "MOUNT C .", "-c", 'MOUNT D "<LOADER>"', "-c", "C:", "-c", "CD \\", "-c",
                 "D:\\VXLOAD.COM \\PLUMO\\PLUMAX2.CHN", "-c", "EXIT"]


def dos_program_in_stand_in_emulator(args):
    """A DOS PLUMAX2.CHN on a drive with a non-ASCII name is handed to the emulator named by
    --dos-emulator (a stand-in in a folder with a blank and a non-ASCII letter) with the
    same arguments on both hosts, the loader's folder aside, from the drive's folder; both
    builds end with the stand-in's status."""
    base = os.path.join(args.work, "dos-emulator")
    trees = {side: os.path.join(base, side, NON_ASCII, "drive") for side in ("linux", "windows")}
    for tree in trees.values():
        make_tree(tree, 1126, ["run_second_module=1"])
        with open(os.path.join(tree, "PLUMO", "PLUMAX2.CHN"), "wb") as f:
            f.write(DOS_PROGRAM)
    record = {side: os.path.join(base, side + ".record") for side in trees}

    linux_emulator = os.path.join(base, "emu lator \u263a", "dosbox")
    os.makedirs(os.path.dirname(linux_emulator), exist_ok=True)
    with open(linux_emulator, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\n{ printf 'DOSEMU.EXE\\t%%s\\t%%d' \"$(pwd)\" $#; for a in \"$@\"; do "
                "printf '\\t%%s' \"$a\"; done; echo; } >> '%s'\nexit 9\n" % record["linux"])
    os.chmod(linux_emulator, 0o755)
    windows_emulator = os.path.join(base, "emu lator \u263a", "DOSEMU.EXE")
    shutil.copyfile(args.standin, windows_emulator)

    env = dict(os.environ)
    env["PATH"] = "/nonexistent-vortalux-no-lp"
    env.pop("VORTALUX_DOS_EMULATOR", None)
    linux = run([args.linux, "--dos-emulator", linux_emulator], trees["linux"], env)
    wenv = dict(env)
    wenv["VORTALUX_STANDIN_RECORD"] = windows_path(record["windows"])
    wenv["VORTALUX_STANDIN_STATUS"] = "9"
    wenv["LC_ALL"] = "C.UTF-8"
    wenv["PATH"] = os.environ.get("PATH", "")
    windows = run([args.wine, args.exe, "--dos-emulator", windows_path(windows_emulator)], trees["windows"], wenv)

    loaders = {"linux": os.path.join(os.path.dirname(args.linux), "dos"),
               "windows": windows_path(os.path.join(os.path.dirname(args.exe), "dos"))}
    cwds = {"linux": trees["linux"], "windows": windows_path(trees["windows"])}
    problems = []
    for side, (status, _, err) in (("linux", linux), ("windows", windows)):
        if status != 9:
            problems.append("%s: status %d, expected the stand-in's 9: %r" % (side, status, err[-300:]))
        lines = open(record[side], encoding="utf-8").read().splitlines() if os.path.exists(record[side]) else []
        expect = ["DOSEMU.EXE", cwds[side], str(len(DOS_ARGUMENTS))] + [
            a.replace("<LOADER>", loaders[side]) for a in DOS_ARGUMENTS]
        if [line.split("\t") for line in lines] != [expect]:
            problems.append("%s: the emulator was started as %r, expected %r" % (side, lines, expect))
    ld, wd = digest(trees["linux"]), digest(trees["windows"])
    if ld != wd:
        problems.append("the drives differ: %s" % sorted(k for k in set(ld) | set(wd) if ld.get(k) != wd.get(k)))
    return "dos-emulator", ["run_second_module=1"], windows[0], problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--standin", required=True)
    ap.add_argument("--linux", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--trees", type=int, default=60)
    ap.add_argument("--seed", type=int, default=1812)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--faketime", default="")
    args = ap.parse_args()
    args.exe, args.standin, args.linux = (os.path.abspath(p) for p in (args.exe, args.standin, args.linux))
    os.makedirs(args.work, exist_ok=True)

    rng = random.Random(args.seed)
    fixed = FIXED + (ON_A_FIXED_DAY if args.faketime else [])
    cases = [(name, 1126, sets, change, *rest) for name, sets, change, *rest in fixed]
    for i in range(args.trees):
        seed = rng.randrange(1, 100000)
        sets = list(rng.choice(differential.VARIANTS))
        if rng.random() < 0.3:
            sets += rng.choice(differential.VARIANTS)
        mutation = rng.choice(differential.MUTATIONS)
        change = (lambda m, s: (lambda tree: differential.mutate(random.Random(s), tree, m)))(mutation, seed)
        cases.append(("tree%03d-%s" % (i, mutation or "plain"), seed, sets, change, None))

    failed = 0
    statuses = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(check_case, args, *c) for c in cases]
        futures.append(pool.submit(status_of_handed_over_program, args))
        # A folder no code page spells, in the line of a failed run; /? and the host's
        # own words in the help.
        futures.append(pool.submit(console_case, args, "no-parameters", NON_ASCII, ["--no-handoff"],
                                   ["error 76 (path not found): \\PLUMO (", NON_ASCII + "\\PLUMO)"]))
        futures.append(pool.submit(console_case, args, "help", "help", ["/?"],
                                   ["Usage: vortalux [OPTIONS]", "by its name in Windows", "PLUMO\\QZ.PRM"],
                                   ["lp -d", "manual page"]))
        futures.append(pool.submit(dos_program_in_stand_in_emulator, args))
        for fut in futures:
            name, sets, status, problems = fut.result()
            statuses[status] = statuses.get(status, 0) + 1
            if problems:
                failed += 1
                print("DIFFERS %s %s" % (name, sets))
                for p in problems:
                    print("    " + p)
    print("%d cases, %d differ; exit statuses: %s" % (len(futures), failed,
                                                      dict(sorted(statuses.items()))))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
