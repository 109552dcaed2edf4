#!/usr/bin/env python3
"""Measures how every output of GRAVO's programs grows with the network.

For every size, in slots (the conduits and 20 outfalls of gennet.py, as
growth.py counts them: 1000 slots are 980 conduits), each of these runs as a
process of its own, in a scratch folder holding its inputs:

  * gravo-export with each output alone: --csv, --geojson, --gpkg, --html,
    --svg, --profile-svg (the trunk of the first outfall, --from it), and all
    of them at once. --geojson and --gpkg need --names, and so does the run of
    all of them: the network's names file is made here, every manhole at a
    point of a grid (see names_file);
  * gravo-import of a table of pipes of the same size (genpipes.py, 20 chains,
    one to each outfall), as CSV and as a GeoPackage of lines (made from it
    with ogr2ogr);
  * the gravo session of session.txt (load, RUN, BATCH, STORE, HALT) in the
    default build up to --gravo-max slots, and in a large build
    (--gravo-large, -DGRAVO_MAX_CONDUITS=1000000) up to --gravo-large-max.

Each is measured for its instructions (perf stat -e instructions:u where the
machine counts them, every size; else valgrind's callgrind up to
--callgrind-max, in --jobs processes side by side after the timed runs, so
that they do not disturb the times), its wall time (the median of --runs runs;
one run at --one-run-from slots and more), its peak memory (the largest
resident set of those runs, from /usr/bin/time -f %M) and the size of each file
it writes. A run that passes --timeout seconds or --memory-limit GiB of
resident memory (summed over its processes, watched ten times a second) is
stopped and recorded as such, and that output is not tried at the larger
sizes. A GeoPackage is skipped, with a line, when gravo-export or gravo-import
writes or reads none (a build without GDAL) or ogr2ogr is missing.

    python3 bench/outputs.py --export build/gravo-export --import build/gravo-import \\
        --gravo build/gravo --gravo-large build-large/gravo \\
        [--sizes 1000,10000,100000,1000000] [--runs 3] [--timeout 300] [--json FIGURES.json] \\
        [--only="--geojson,all of them"]

--only takes some of the outputs, by words of their labels in the table.

The networks, tables and names files are written into --networks (by default
build/bench/outputs) and kept for the next run; the scratch folders go there
too (a page of a million conduits is 1.5 GB), never into the source tree.
The tables are printed in the layout of docs/performance.md.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUTFALLS = 20


def session_input():
    """The lines of session.txt that are typed, as GRAVO's standard input."""
    with open(os.path.join(HERE, "session.txt")) as f:
        return "".join(l for l in f if not l.startswith("#"))


def fnv1a64(data):
    """The digest gravo-import records of a data file's text."""
    h = 14695981039346656037
    for c in data:
        h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "fnv1a64:{:016x}".format(h)


class Inputs:
    """The inputs of one size, made once into the networks folder."""

    def __init__(self, folder, slots, export, gpkg_wanted):
        self.slots = slots
        self.conduits = slots - OUTFALLS
        os.makedirs(folder, exist_ok=True)
        self.net = os.path.join(folder, "NET{}.DAT".format(slots))
        self.names = self.net + ".names.csv"
        self.pipes = os.path.join(folder, "PIPES{}.csv".format(slots))
        self.gpkg = os.path.join(folder, "PIPES{}.gpkg".format(slots))
        if not os.path.exists(self.net):
            note("writing the network of {:,} slots".format(slots))
            subprocess.run([sys.executable, os.path.join(HERE, "gennet.py"), "--conduits",
                            str(self.conduits), "--outfalls", str(OUTFALLS), "-o", self.net], check=True)
        if not (os.path.exists(self.names) and os.path.exists(self.net + ".outfall")):
            self.names_file(folder, export)
        with open(self.net + ".outfall") as f:
            self.outfall = f.read().strip()
        if not os.path.exists(self.pipes):
            note("writing the table of {:,} pipes".format(self.conduits))
            chain = -(-self.conduits // OUTFALLS)
            subprocess.run([sys.executable, os.path.join(HERE, "genpipes.py"), "--pipes",
                            str(self.conduits), "--chain", str(chain), "-o", self.pipes], check=True)
        if gpkg_wanted and not os.path.exists(self.gpkg):
            self.geopackage(folder)

    def names_file(self, folder, export):
        """A names file for the network, as gravo-import writes one beside a
        data file: its data file (as NET.DAT beside it, the name it has in
        the scratch folders) with the digest of its text, then a manhole row
        for every manhole, its ID its name, at the points of a grid of 100
        feet, 1000 to a row, in the order the CSV table first names them.
        The manholes are those of gravo-export's CSV table of the network.
        The first outfall met there, whose trunk --profile-svg draws, is
        kept beside the network in NET*.DAT.outfall."""
        note("writing the names file of {:,} slots".format(self.slots))
        work = tempfile.mkdtemp(prefix="names-", dir=folder)
        try:
            table = os.path.join(work, "T.csv")
            subprocess.run([export, "--csv", table, self.net], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            order, seen, upstream = [], set(), set()
            with open(table) as f:
                header = f.readline().rstrip("\n").split(",")
                up, dn = header.index("upnode"), header.index("dnnode")
                rows = [line.split(",", max(up, dn) + 1) for line in f]
            for fields in rows:
                upstream.add(fields[up])
                for name in (fields[up], fields[dn]):
                    if name not in seen:
                        seen.add(name)
                        order.append(name)
            outfall = next(fields[dn] for fields in rows if fields[dn] not in upstream)
            with open(self.net, "rb") as f:
                digest = fnv1a64(f.read())
            text = ["kind,id,name,x,y,rim\n", "data,NET.DAT,{},,,\n".format(digest)]
            for i, name in enumerate(order):
                text.append("manhole,{0},{0},{1:.1f},{2:.1f},\n".format(name, 100.0 * (i % 1000),
                                                                        100.0 * (i // 1000)))
            with open(self.net + ".outfall", "w") as f:
                f.write(outfall + "\n")
            with open(self.names + ".tmp", "w") as f:
                f.writelines(text)
            os.replace(self.names + ".tmp", self.names)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def geopackage(self, folder):
        """The table of pipes as a GeoPackage layer of lines, each pipe from its
        upstream point to its downstream one (the table's coordinates)."""
        note("writing the GeoPackage of {:,} pipes".format(self.conduits))
        wkt = os.path.join(folder, "PIPES{}-wkt.csv".format(self.slots))
        with open(self.pipes) as f, open(wkt, "w") as out:
            header = f.readline().rstrip("\n").split(",")
            cut = header.index("up_x")
            out.write(",".join(header[:cut]) + ",wkt\n")
            for line in f:
                fields = line.rstrip("\n").split(",")
                out.write("{},\"LINESTRING ({} {}, {} {})\"\n".format(",".join(fields[:cut]), *fields[cut:cut + 4]))
        try:
            subprocess.run(["ogr2ogr", "-f", "GPKG", "-nln", "pipes", "-a_srs", "EPSG:32633",
                            "-oo", "GEOM_POSSIBLE_NAMES=wkt", "-oo", "KEEP_GEOM_COLUMNS=NO",
                            "-oo", "AUTODETECT_TYPE=YES", self.gpkg + ".tmp.gpkg", wkt], check=True,
                           stdout=subprocess.DEVNULL)
            os.replace(self.gpkg + ".tmp.gpkg", self.gpkg)
        finally:
            os.remove(wkt)


def note(text):
    print(text, file=sys.stderr, flush=True)


def outputs(args, gpkg_export, gpkg_import):
    """Every output measured: (label, program, arguments after it, files it
    writes, whether it reads the session, the largest size it is given). In
    the arguments NET, NAMES, OUTFALL, PIPES and GPKG stand for the inputs."""
    alone = [
        ("--csv", ["--csv", "OUT.csv"], ["OUT.csv"]),
        ("--geojson", ["--names", "NAMES", "--geojson", "OUT.geojson"], ["OUT.geojson"]),
        ("--gpkg", ["--names", "NAMES", "--gpkg", "OUT.gpkg"], ["OUT.gpkg"]),
        ("--html", ["--html", "OUT.html"], ["OUT.html"]),
        ("--svg", ["--svg", "OUT.svg"], ["OUT.svg"]),
        ("--profile-svg", ["--profile-svg", "PROFILE.svg", "--from", "OUTFALL"], ["PROFILE.svg"]),
    ]
    if not gpkg_export:
        alone = [a for a in alone if a[0] != "--gpkg"]
    every = ["--names", "NAMES"]
    files = []
    for _, argv, written in alone:
        every += [a for a in argv if a not in ("--names", "NAMES")]
        files += written
    runs = [("gravo-export " + label, args.export, argv + ["NET"], written, False, args.export_max)
            for label, argv, written in alone]
    runs.append(("gravo-export, all of them", args.export, every + ["NET"], files, False, args.export_max))
    imported = ["IMP.DAT", "IMP.DAT.names.csv"]
    runs.append(("gravo-import, CSV", args.import_, ["-o", "IMP.DAT", "PIPES"], imported, False, args.export_max))
    if gpkg_import:
        runs.append(("gravo-import, GeoPackage", args.import_, ["-o", "IMP.DAT", "GPKG"], imported, False,
                     args.export_max))
    if args.gravo:
        runs.append(("gravo session, default build", args.gravo, [], ["REPORT.TXT", "OUT.DAT"], True,
                     args.gravo_max))
    if args.gravo_large:
        runs.append(("gravo session, large build", args.gravo_large, [],
                     ["REPORT.TXT", "OUT.DAT"], True, args.gravo_large_max))
    return runs


class Scratch:
    """A working folder with the inputs of one size linked into it under the
    names the runs give them."""

    INPUTS = ("NET.DAT", "NET.DAT.names.csv", "PIPES.csv", "PIPES.gpkg", "input")

    def __init__(self, folder, inputs, session):
        self.path = tempfile.mkdtemp(prefix="work-", dir=folder)
        for source, name in ((inputs.net, "NET.DAT"), (inputs.names, "NET.DAT.names.csv"),
                             (inputs.pipes, "PIPES.csv"), (inputs.gpkg, "PIPES.gpkg")):
            if os.path.exists(source):
                try:
                    os.link(source, os.path.join(self.path, name))
                except OSError:
                    shutil.copyfile(source, os.path.join(self.path, name))
        with open(os.path.join(self.path, "input"), "w") as f:
            f.write(session)

    def clean(self):
        for name in os.listdir(self.path):
            if name not in self.INPUTS:
                os.remove(os.path.join(self.path, name))

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def argv_of(program, argv, inputs):
    names = {"NET": "NET.DAT", "NAMES": "NET.DAT.names.csv", "PIPES": "PIPES.csv", "GPKG": "PIPES.gpkg",
             "OUTFALL": inputs.outfall}
    return [program] + [names.get(a, a) for a in argv]


def resident_kib(group):
    """The resident memory of every process of the process group, in KiB."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/{}/stat".format(pid)) as f:
                stat = f.read()
            fields = stat[stat.rfind(")") + 2:].split()
            if int(fields[2]) != group:  # the fifth field of stat: the process group
                continue
            with open("/proc/{}/statm".format(pid)) as f:
                total += int(f.read().split()[1]) * (os.sysconf("SC_PAGE_SIZE") // 1024)
        except (OSError, ValueError, IndexError):
            pass
    return total


def watched(cmd, cwd, session, timeout, limit_kib):
    """Runs CMD in CWD in a process group of its own, and stops it when it
    passes TIMEOUT seconds or LIMIT_KIB of resident memory. Returns the wall
    time and what became of it: "ok", "timeout", "memory" or "status N"."""
    stdin = open(os.path.join(cwd, "input")) if session else subprocess.DEVNULL
    start = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         start_new_session=True)
    if session:
        stdin.close()
    fate = []
    errors = []
    reader = threading.Thread(target=lambda: errors.append(p.stderr.read()), daemon=True)
    reader.start()
    done = threading.Event()

    def watch():
        # Ten times a second, on a thread of its own, so that the end of the
        # run is seen at once by the wait below.
        while not done.wait(0.1):
            if time.perf_counter() - start > timeout:
                fate.append("timeout")
            elif resident_kib(p.pid) > limit_kib:
                fate.append("memory")
            if fate:
                try:
                    os.killpg(p.pid, 9)
                except OSError:
                    pass
                return

    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    p.wait()
    wall = time.perf_counter() - start
    done.set()
    watcher.join()
    reader.join()
    fate = fate[0] if fate else "ok" if p.returncode == 0 else "status {}".format(p.returncode)
    return wall, fate, (errors[0] if errors else b"").decode(errors="replace")


def timed(run, inputs, scratch, args):
    """The timed runs of one output at one size."""
    label, program, argv, written, session, _ = run
    cmd = argv_of(program, argv, inputs)
    runs = 1 if inputs.slots >= args.one_run_from else args.runs
    walls, peaks = [], []
    for _ in range(runs):
        scratch.clean()
        report = os.path.join(scratch.path, "time.out")
        wall, fate, errors = watched(["/usr/bin/time", "-f", "%M", "-o", report] + cmd, scratch.path, session,
                                     args.timeout, args.memory_limit * 1024 * 1024)
        if fate != "ok":
            return {"fate": fate, "wall": wall, "errors": errors[-2000:]}
        walls.append(wall)
        with open(report) as f:
            peaks.append(int(f.read().split()[-1]))
    sizes = {}
    for name in written:
        path = os.path.join(scratch.path, name)
        sizes[name] = os.path.getsize(path) if os.path.exists(path) else None
    scratch.clean()
    return {"fate": "ok", "wall": statistics.median(walls), "walls": walls, "peak": max(peaks), "files": sizes}


def perf_works():
    """Whether perf counts the instructions of a process on this machine."""
    if not shutil.which("perf"):
        return False
    r = subprocess.run(["perf", "stat", "-e", "instructions:u", "-x,", "/bin/true"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return r.returncode == 0 and re.match(r"\d+,", r.stderr.strip().splitlines()[-1] if r.stderr.strip() else "")


def counted(job):
    """The instructions of one run of an output, by perf or by callgrind, in a
    scratch folder of its own."""
    run, inputs, folder, session, use_perf, args = job
    label, program, argv, written, reads, _ = run
    scratch = Scratch(folder, inputs, session)
    try:
        out = os.path.join(scratch.path, "counts.out")
        if use_perf:
            cmd = ["perf", "stat", "-e", "instructions:u", "-x,", "-o", out]
        else:
            cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
        wall, fate, errors = watched(cmd + argv_of(program, argv, inputs), scratch.path, reads,
                                     args.count_timeout, args.memory_limit * 1024 * 1024)
        if fate != "ok":
            return {"fate": fate}
        if use_perf:
            with open(out) as f:
                m = re.search(r"^(\d+),[^,]*,instructions", f.read(), re.M)
        else:
            m = re.search(r"Collected : (\d+)", errors)
        return {"fate": "ok", "instructions": int(m.group(1))} if m else {"fate": "no count"}
    finally:
        scratch.remove()


def measure(args):
    folder = os.path.abspath(args.networks)
    session = session_input()
    sizes = args.sizes
    gpkg_wanted = shutil.which("ogr2ogr") is not None
    inputs = {}
    for slots in sizes:
        inputs[slots] = Inputs(folder, slots, args.export, gpkg_wanted)

    # Whether this gravo-export writes a GeoPackage and this gravo-import
    # reads one: a build without GDAL refuses them. Asked of a network of 100
    # slots, which costs them next to nothing.
    first = Inputs(folder, 100, args.export, gpkg_wanted)
    probe = Scratch(folder, first, session)
    try:
        _, fate, errors = watched(argv_of(args.export, ["--names", "NAMES", "--gpkg", "OUT.gpkg", "NET"], first),
                                  probe.path, False, args.timeout, args.memory_limit * 1024 * 1024)
        gpkg_export = fate == "ok"
        skipped = []
        if not gpkg_export:
            skipped.append("gravo-export --gpkg: skipped, this gravo-export writes no GeoPackage ({})".format(
                errors.strip().splitlines()[-1] if errors.strip() else fate))
        gpkg_import = gpkg_wanted and os.path.exists(first.gpkg)
        if gpkg_import:
            probe.clean()
            _, fate, errors = watched(argv_of(args.import_, ["-o", "IMP.DAT", "GPKG"], first), probe.path, False,
                                      args.timeout, args.memory_limit * 1024 * 1024)
            gpkg_import = fate == "ok"
        if not gpkg_import:
            skipped.append("gravo-import, GeoPackage: skipped, {}".format(
                "no ogr2ogr to make the table's GeoPackage" if not gpkg_wanted else
                "this gravo-import reads no GeoPackage ({})".format(
                    errors.strip().splitlines()[-1] if errors.strip() else fate)))
    finally:
        probe.remove()

    runs = outputs(args, gpkg_export, gpkg_import)
    if args.only:
        runs = [r for r in runs if any(word in r[0] for word in args.only.split(","))]
    figures = {}
    stopped = {}
    for slots in sizes:
        scratch = Scratch(folder, inputs[slots], session)
        try:
            for run in runs:
                label, limit = run[0], run[5]
                if slots > limit:
                    continue
                if label in stopped:
                    figures[label, slots] = {"fate": "not tried: " + stopped[label]}
                    continue
                f = timed(run, inputs[slots], scratch, args)
                figures[label, slots] = f
                if f["fate"] != "ok":
                    stopped[label] = "{} at {:,} slots".format(f["fate"], slots)
                note("{} at {:,} slots: {}".format(label, slots, f["fate"] if f["fate"] != "ok" else
                                                    "{:.3f} s, {:,} KiB".format(f["wall"], f["peak"])))
        finally:
            scratch.remove()

    use_perf = perf_works()
    jobs = []
    for slots in sizes:
        if not use_perf and slots > args.callgrind_max:
            continue
        for run in runs:
            f = figures.get((run[0], slots))
            if f is not None and f["fate"] == "ok":
                jobs.append((run, inputs[slots], folder, session, use_perf, args))
    note("counting the instructions of {} runs with {}, {} at a time".format(
        len(jobs), "perf" if use_perf else "callgrind", args.jobs))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for job, result in zip(jobs, pool.map(counted, jobs)):
            f = figures[job[0][0], job[1].slots]
            if result["fate"] == "ok":
                f["instructions"] = result["instructions"]
            else:
                f["count"] = result["fate"]
            note("{} at {:,} slots: {}".format(job[0][0], job[1].slots, result.get("instructions", result["fate"])))
    return runs, figures, skipped, use_perf


def size_text(n):
    if n is None:
        return "none"
    for unit, scale in (("GB", 10 ** 9), ("MB", 10 ** 6), ("KB", 10 ** 3)):
        if n >= scale:
            return "{:.{}f} {}".format(n / scale, 2 if n < 10 * scale else 1 if n < 100 * scale else 0, unit)
    return "{} B".format(n)


def seconds(s):
    return "{:.1f} ms".format(s * 1000) if s < 1 else "{:.2f} s".format(s)


def mib(k):
    return "{:.1f} MiB".format(k / 1024) if k < 1024 * 1024 else "{:.2f} GiB".format(k / 1024 / 1024)


def tables(runs, figures, skipped, use_perf, args):
    counter = "perf stat" if use_perf else "callgrind, up to {:,} slots".format(args.callgrind_max)
    out = ["Every output as a process of its own; instructions ({}), \"a conduit\" first as the difference "
           "from the size before over the conduits between them, then the whole run over the network's "
           "conduits; wall time {} (one at {:,} slots and more); peak memory the largest "
           "resident set; the files written.".format(
               counter, "of one run" if args.runs == 1 else "the median of {} runs".format(args.runs),
               args.one_run_from), ""]
    out.append("| output | conduits | instructions | a conduit, from the size before | a conduit, whole run "
               "| time | peak memory | written |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---|")
    for run in runs:
        label, written = run[0], run[3]
        before = None
        for slots in args.sizes:
            f = figures.get((label, slots))
            if f is None:
                continue
            n = slots - OUTFALLS
            if f["fate"] != "ok":
                why = {"timeout": "stopped at the {:g} s timeout".format(args.timeout),
                       "memory": "stopped at {:g} GiB of memory, after {}".format(
                           args.memory_limit, seconds(f.get("wall", 0)))}.get(f["fate"], f["fate"])
                out.append("| {} | {:,} | {} | | | | | |".format(label, n, why))
                before = None
                continue
            i = f.get("instructions")
            step = whole = "—"
            if i is not None:
                whole = "{:,}".format(round(i / n))
                if before is not None:
                    step = "{:,}".format(round((i - before[1]) / (n - before[0])))
                before = (n, i)
            else:
                before = None
            files = [f["files"].get(w) for w in written]
            if len(written) == 1:
                wrote = size_text(files[0])
            elif len(written) == 2:
                wrote = " + ".join(size_text(s) for s in files)
            else:
                wrote = "{} files, {}".format(len(written), size_text(sum(s or 0 for s in files)))
            out.append("| {} | {:,} | {} | {} | {} | {} | {} | {} |".format(
                label, n, "{:,}".format(i) if i is not None else f.get("count", "—"), step, whole,
                seconds(f["wall"]), mib(f["peak"]), wrote))
    if skipped:
        out.append("")
        out += skipped
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--export", required=True, help="the gravo-export measured")
    ap.add_argument("--import", dest="import_", required=True, help="the gravo-import measured")
    ap.add_argument("--gravo", help="the console program of the default build")
    ap.add_argument("--gravo-large", help="the console program of a large build")
    ap.add_argument("--sizes", default="1000,10000,100000,1000000",
                    help="sizes in slots, conduits and 20 outfalls (default: %(default)s)")
    ap.add_argument("--gravo-max", type=int, default=1000,
                    help="the default build's capacity in slots (default: %(default)s)")
    ap.add_argument("--gravo-large-max", type=int, default=1000000,
                    help="the large build's capacity in slots (default: %(default)s)")
    ap.add_argument("--export-max", type=int, default=10 ** 9,
                    help="the largest size gravo-export and gravo-import are given (default: every size)")
    ap.add_argument("--runs", type=int, default=3, help="timed runs of each (default: %(default)s)")
    ap.add_argument("--one-run-from", type=int, default=1000000,
                    help="the size from which each output is timed once (default: %(default)s)")
    ap.add_argument("--timeout", type=float, default=300, help="seconds a timed run may take (default: %(default)s)")
    ap.add_argument("--count-timeout", type=float, default=3600,
                    help="seconds a run under callgrind may take (default: %(default)s)")
    ap.add_argument("--memory-limit", type=float, default=8, help="GiB of resident memory a run may take "
                    "(default: %(default)s)")
    ap.add_argument("--callgrind-max", type=int, default=100000,
                    help="the largest size counted by callgrind where perf counts nothing (default: %(default)s)")
    ap.add_argument("--jobs", type=int, default=4, help="runs counted side by side (default: %(default)s)")
    ap.add_argument("--networks", default=os.path.join("build", "bench", "outputs"),
                    help="the folder of the inputs and the scratch folders (default: %(default)s)")
    ap.add_argument("--only", help="only the outputs whose label holds one of these words, "
                    "comma-separated (such as --gpkg,GeoPackage)")
    ap.add_argument("--json", help="also write every figure to this file")
    args = ap.parse_args()
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("/usr/bin/time is not installed (apt-get install time)")
    args.sizes = [int(s) for s in args.sizes.split(",") if s]
    if any(s <= OUTFALLS for s in args.sizes):
        sys.exit("every size must exceed the {} outfalls".format(OUTFALLS))
    for name in ("export", "import_", "gravo", "gravo_large"):
        path = getattr(args, name)
        if path:
            path = os.path.abspath(path)
            if not os.access(path, os.X_OK):
                sys.exit("no program at " + path)
            setattr(args, name, path)
    use_perf = perf_works()
    if not use_perf and not shutil.which("valgrind"):
        sys.exit("neither perf nor valgrind counts instructions here (apt-get install valgrind)")
    runs, figures, skipped, use_perf = measure(args)
    print(tables(runs, figures, skipped, use_perf, args))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"{} at {}".format(k[0], k[1]): v for k, v in figures.items()}, f, indent=1)


if __name__ == "__main__":
    main()
