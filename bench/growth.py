#!/usr/bin/env python3
"""Measures how GRAVO's cost grows with the network, for the growth table.

For every size, in slots (the conduits and 20 outfalls: 100 slots are 80
conduits), the network of gennet.py is taken, as separate processes, through

  * the growth session of gravo: load the network, RUN 3 with the data set's
    criteria and peaking table, BATCH to a file, STORE, HALT;
  * gravo-export --csv of the network;

and each is measured for its instructions (valgrind's callgrind; the session
also split into start-up, load, RUN, BATCH, STORE and HALT, and the analysis
pass counted on its own), its wall time (the median of --runs runs) and its
peak memory (the largest resident set of one more run, under /usr/bin/time). With --gravo-before and
--export-before the same is measured for a build of the program before a
change, side by side; such a program is given only the sizes up to
--before-max (by default 1000, all an older program loads). gravo itself is
given the sizes up to --gravo-max, its capacity (by default 1000; 200000 for
the large console build).

    python3 bench/growth.py --gravo build/gravo --export build/gravo-export \\
        [--gravo-before OLD/gravo --export-before OLD/gravo-export] \\
        [--sizes 100,1000] [--gravo-max 1000] [--runs 5] [--no-callgrind]

The networks are written into --networks (by default build/bench/growth, where
the build puts them), never into the source tree; a missing one is generated.
The tables are printed in the layout of docs/performance.md.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUTFALLS = 20

SESSION = "\nNET.DAT\nRUN 3 YES YES\nBATCH\nREPORT.TXT\nYES\nSTORE OUT.DAT YES\nHALT YES\n"

# Where callgrind cuts the session: a part ends when the routine named ends
# (the first, when it begins). Each typed command falls in the part of the
# command it starts.
CUTS = [
    ("start-up", "--dump-before=gravo::readDataFile*"),
    ("load", "--dump-after=gravo::STRUCT*"),
    ("RUN", "--dump-after=gravo::RUN(*"),
    ("BATCH", "--dump-after=gravo::BATCMD*"),
    ("STORE", "--dump-after=gravo::STORE(*"),
]
PARTS = [name for name, _ in CUTS] + ["HALT"]


def network(folder, slots):
    """The path of the network of SLOTS slots, generated when missing."""
    path = os.path.join(folder, "NET{}.DAT".format(slots))
    if not os.path.exists(path):
        os.makedirs(folder, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "gennet.py"), "--conduits",
                        str(slots - OUTFALLS), "--outfalls", str(OUTFALLS), "-o", path], check=True)
    return path


class Scratch:
    """A working directory holding the network as NET.DAT and the session."""

    def __init__(self, net):
        self.path = tempfile.mkdtemp(prefix="gravo-growth-")
        shutil.copyfile(net, os.path.join(self.path, "NET.DAT"))
        with open(os.path.join(self.path, "input"), "w") as f:
            f.write(SESSION)

    def clean(self):
        for name in os.listdir(self.path):
            if name not in ("NET.DAT", "input"):
                os.remove(os.path.join(self.path, name))

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def run(argv, cwd, session):
    """Runs ARGV once in CWD and returns its wall time in seconds; fails on any
    exit status but 0."""
    stdin = open(os.path.join(cwd, "input")) if session else subprocess.DEVNULL
    start = time.perf_counter()
    r = subprocess.run(argv, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    if session:
        stdin.close()
    if r.returncode != 0:
        sys.exit("{} ended with status {} in {}".format(argv[0], r.returncode, cwd))
    return wall


def timed(argv, scratch, session, runs):
    """The median wall time of RUNS runs, and the peak resident set in KiB of
    one more under /usr/bin/time. (A process started from this script would
    count the script's own resident set, which it starts with a copy of;
    /usr/bin/time is small.)"""
    walls = []
    for _ in range(runs):
        scratch.clean()
        walls.append(run(argv, scratch.path, session))
    scratch.clean()
    report = os.path.join(scratch.path, "time.out")
    run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, scratch.path, session)
    with open(report) as f:
        peak = int(f.read().split()[-1])
    os.remove(report)
    return statistics.median(walls), peak


def callgrind(argv, scratch, session, options):
    """The instructions of one run under callgrind: the whole, and the count
    of each dump file it left, by the trigger that wrote it."""
    scratch.clean()
    out = os.path.join(scratch.path, "callgrind.out")
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + options + argv
    stdin = open(os.path.join(scratch.path, "input")) if session else subprocess.DEVNULL
    r = subprocess.run(cmd, cwd=scratch.path, stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    if session:
        stdin.close()
    m = re.search(r"Collected : (\d+)", r.stderr)
    if r.returncode != 0 or not m:
        sys.exit("callgrind gave no count for " + argv[0] + ":\n" + r.stderr)
    dumps = {}
    for name in os.listdir(scratch.path):
        if not name.startswith("callgrind.out"):
            continue
        with open(os.path.join(scratch.path, name)) as f:
            text = f.read()
        trigger = re.search(r"^desc: Trigger: (.*)$", text, re.M).group(1)
        total = int(re.search(r"^summary: (\d+)$", text, re.M).group(1))
        dumps[trigger] = dumps.get(trigger, 0) + total
    return int(m.group(1)), dumps


def session_parts(gravo, scratch):
    whole, dumps = callgrind([gravo], scratch, True, [opt for _, opt in CUTS])
    parts = {}
    for name, opt in CUTS:
        routine = opt.split("=", 1)[1].rstrip("*")
        parts[name] = sum(n for t, n in dumps.items() if t.startswith(opt.split("=")[0]) and routine in t)
    parts["HALT"] = sum(n for t, n in dumps.items() if "termination" in t)
    analysis, _ = callgrind([gravo], scratch, True, ["--collect-atstart=no",
                                                     "--toggle-collect=gravo::analysisPass*"])
    return whole, parts, analysis


def measure(programs, sizes, args):
    """Every figure, keyed by (program role, slots)."""
    figures = {}
    for slots in sizes:
        scratch = Scratch(network(args.networks, slots))
        try:
            for role, path, kind, limit in programs:
                if path is None or slots > limit:
                    continue
                session = kind == "gravo"
                argv = [path] if session else [path, "--csv", "OUT.CSV", "NET.DAT"]
                wall, peak = timed(argv, scratch, session, args.runs)
                f = {"wall": wall, "peak": peak}
                if not args.no_callgrind:
                    if session:
                        f["instructions"], f["parts"], f["analysis"] = session_parts(path, scratch)
                    else:
                        f["instructions"], _ = callgrind(argv, scratch, False, [])
                figures[role, slots] = f
                print("measured {} on {} slots".format(role, slots), file=sys.stderr)
        finally:
            scratch.remove()
    return figures


def cell(figures, key, what, fmt):
    f = figures.get(key)
    if f is None or what(f) is None:
        return "(to be taken)" if key[0].endswith("now") else "—"
    return fmt(what(f))


def tables(figures, sizes, args):
    count = lambda n: "{:,}".format(n)
    ms = lambda s: "{:.1f} ms".format(s * 1000) if s < 1 else "{:.2f} s".format(s)
    mib = lambda k: "{:.1f} MiB".format(k / 1024)
    out = []
    if not args.no_callgrind:
        out.append("Instructions of the growth session by part (callgrind):")
        out.append("")
        out.append("| slots | conduits | program | " + " | ".join(PARTS) + " | in RUN: the analysis pass | whole |")
        out.append("|---:|---:|---|" + "---:|" * (len(PARTS) + 2))
        for slots in sizes:
            for when in ("before", "now"):
                key = ("gravo " + when, slots)
                if key not in figures and when == "before" and not args.gravo_before:
                    continue
                row = [cell(figures, key, lambda f, p=p: f["parts"][p], count) for p in PARTS]
                row.append(cell(figures, key, lambda f: f["analysis"], count))
                row.append(cell(figures, key, lambda f: f["instructions"], count))
                out.append("| {:,} | {:,} | {} | {} |".format(slots, slots - OUTFALLS, when, " | ".join(row)))
        out.append("")
        out.append("Instructions of the whole process, and per conduit (callgrind):")
        out.append("")
        out.append("| slots | conduits | session before | session now | a conduit before | a conduit now "
                   "| export before | export now | a conduit before | a conduit now |")
        out.append("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for slots in sizes:
            n = slots - OUTFALLS
            row = []
            for kind in ("gravo", "export"):
                whole = lambda f: f.get("instructions")
                row += [cell(figures, (kind + " before", slots), whole, count),
                        cell(figures, (kind + " now", slots), whole, count),
                        cell(figures, (kind + " before", slots), whole, lambda i: count(round(i / n))),
                        cell(figures, (kind + " now", slots), whole, lambda i: count(round(i / n)))]
            out.append("| {:,} | {:,} | {} |".format(slots, n, " | ".join(row)))
        out.append("")
    out.append("Wall time (median of {} runs) and peak memory (largest resident set):".format(args.runs))
    out.append("")
    out.append("| slots | conduits | session before | session now | memory before | memory now "
               "| export before | export now | memory before | memory now |")
    out.append("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for slots in sizes:
        row = []
        for kind in ("gravo", "export"):
            row += [cell(figures, (kind + " before", slots), lambda f: f["wall"], ms),
                    cell(figures, (kind + " now", slots), lambda f: f["wall"], ms),
                    cell(figures, (kind + " before", slots), lambda f: f["peak"], mib),
                    cell(figures, (kind + " now", slots), lambda f: f["peak"], mib)]
        out.append("| {:,} | {:,} | {} |".format(slots, slots - OUTFALLS, " | ".join(row)))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--gravo", required=True, help="the console program measured")
    ap.add_argument("--export", required=True, help="the gravo-export measured")
    ap.add_argument("--gravo-before", help="the console program before the change")
    ap.add_argument("--export-before", help="gravo-export before the change")
    ap.add_argument("--sizes", default="100,1000,10000,100000,200000",
                    help="sizes in slots, conduits and 20 outfalls (default: %(default)s)")
    ap.add_argument("--gravo-max", type=int, default=1000,
                    help="the console program's capacity in slots (default: %(default)s)")
    ap.add_argument("--export-max", type=int, default=10 ** 9,
                    help="the largest size gravo-export is given (default: every size)")
    ap.add_argument("--before-max", type=int, default=1000,
                    help="the largest size the programs before are given (default: %(default)s)")
    ap.add_argument("--networks", default=os.path.join("build", "bench", "growth"),
                    help="the folder of the networks (default: %(default)s)")
    ap.add_argument("--runs", type=int, default=5, help="timed runs of each (default: %(default)s)")
    ap.add_argument("--no-callgrind", action="store_true", help="take no instruction counts")
    args = ap.parse_args()
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("/usr/bin/time is not installed (apt-get install time)")
    if not args.no_callgrind and not shutil.which("valgrind"):
        sys.exit("valgrind is not installed (apt-get install valgrind), or give --no-callgrind")
    sizes = [int(s) for s in args.sizes.split(",") if s]
    if any(s <= OUTFALLS for s in sizes):
        sys.exit("every size must exceed the {} outfalls".format(OUTFALLS))
    path = lambda p: os.path.abspath(p) if p else None
    programs = [
        ("gravo before", path(args.gravo_before), "gravo", min(args.before_max, args.gravo_max)),
        ("gravo now", path(args.gravo), "gravo", args.gravo_max),
        ("export before", path(args.export_before), "export", args.before_max),
        ("export now", path(args.export), "export", args.export_max),
    ]
    print(tables(measure(programs, sizes, args), sizes, args))


if __name__ == "__main__":
    main()
