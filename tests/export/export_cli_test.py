#!/usr/bin/env python3
"""The built gravo-export as a user runs it: its exit statuses and messages,
its files on the real disk, its CSV read back with Python's csv module and its
SVG with xml.etree, and the picture of a network of 1000 slots.

Run by ctest: export_cli_test.py GRAVO_EXPORT EXAMPLES_DIR VERSION
"""
import csv
import io
import os
import random
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ET

BINARY = None
EXAMPLES = None
VERSION = None
SVG = "{http://www.w3.org/2000/svg}"

STATUSES = {"ok", "redesigned", "over-500", "force-main", "no-capacity"}
CHECKS = [
    "adverse-slope", "flat-slope", "low-velocity", "high-velocity", "deep-flow",
    "below-min-size", "size-decrease", "pump-overloaded", "over-catalogue", "min-cover",
    "max-depth", "surcharged", "floods", "low-freeboard", "manhole-spacing", "drop-needed",
    "crown-mismatch", "anchoring", "force-main-velocity",
]
# The colour class each status is drawn in; ok conduits by how full they run.
CLASSES = {
    "redesigned": {"redesigned"},
    "over-500": {"over-500"},
    "force-main": {"force-main"},
    "no-capacity": {"flow-over"},
    "ok": {"flow-low", "flow-near"},
}


def run(args, cwd):
    p = subprocess.run([BINARY] + args, cwd=cwd, capture_output=True)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def rows_of(text):
    return list(csv.DictReader(io.StringIO(text, newline="")))


def conduits_of(svg_text):
    root = ET.fromstring(svg_text.encode("latin-1"))
    return root, [e for e in root.iter() if "conduit" in e.get("class", "").split()]


# A network whose analysis shows every kind of result: a conduit enlarged,
# one beyond 500 %, a force main, one without slope, and names that a CSV
# field must quote.
MIXED = """GRAVO
MIXED RESULTS & <NAMES>
11111
FCAPAC NEW .50 15 .75
SUBSYSTEM 1
A1 A3 110.00 109.00 8 .013 400
0 120
A3 PLANT 109.00 108.00 12 .013 250
1500000 80
"Q,1" PLANT 112.00 110.00 RECT 12 18 .015 800
0 60
SUBSYSTEM 2
P1 P2 95.00 100.00 6 .011 1000
0 40 0 0 0 50000
P2 LAKE 99.00 98.00 4 .013 2000
5000000 30
FLAT LAKE 99.00 98.00 0 .013 100
0 10
"""


class ExportTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        with open(os.path.join(EXAMPLES, "EXAMPLE.DAT"), "rb") as f:
            self.put("EXAMPLE.DAT", f.read().decode("latin-1"))

    def tearDown(self):
        self.tmp.cleanup()

    def put(self, name, text):
        with open(os.path.join(self.dir, name), "w", newline="\n", encoding="latin-1") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.dir, name), encoding="latin-1", newline="") as f:
            return f.read()

    def listing(self):
        return sorted(os.listdir(self.dir))

    def test_csv_on_standard_output_reads_back(self):
        code, out, err = run(["EXAMPLE.DAT"], self.dir)
        self.assertEqual(0, code, err)
        self.assertIn("THE FOLLOWING NODES ARE ROOT NODES", err)
        self.assertTrue(out.endswith("\r\n"))
        rows = rows_of(out)
        self.assertEqual(12, len(rows))
        self.assertEqual("NTH101", rows[0]["upnode"])
        self.assertEqual("EHLOUT", rows[-1]["dnnode"])
        for r in rows:
            self.assertIn(r["status"], STATUSES)
            for column in ("qtot_cfs", "capold_cfs", "capnew_cfs", "vel_fps", "slope", "xmann"):
                float(r[column])  # a plain decimal
                self.assertNotIn("*", r[column])
        self.assertEqual(["EXAMPLE.DAT"], self.listing())

    def test_every_conduit_drawn_in_the_colour_of_its_status(self):
        self.put("MIXED.DAT", MIXED)
        code, _, err = run(["--csv", "M.CSV", "--svg", "M.SVG", "MIXED.DAT"], self.dir)
        self.assertEqual(0, code, err)
        rows = rows_of(self.read("M.CSV"))
        statuses = {r["upnode"]: r["status"] for r in rows}
        self.assertEqual(
            {"A1": "ok", "A3": "redesigned", '"Q,1"': "ok", "P1": "force-main", "P2": "over-500", "FLAT": "no-capacity"},
            statuses,
        )
        root, conduits = conduits_of(self.read("M.SVG"))
        self.assertEqual(len(rows), len(conduits))
        for r, e in zip(rows, conduits):
            self.assertEqual((r["upnode"], r["dnnode"]), (e.get("data-up"), e.get("data-down")))
            colour = set(e.get("class").split()) - {"conduit", "fails-check"}
            self.assertEqual(1, len(colour), e.get("class"))
            self.assertLessEqual(colour, CLASSES[r["status"]], r["upnode"])
            # A conduit that fails a check is marked, and only such a conduit.
            self.assertEqual(bool(r["checks"]), "fails-check" in e.get("class").split(), r["upnode"])
        halos = [e for e in root.iter(SVG + "line") if e.get("class") == "check-halo"]
        self.assertEqual(sum(1 for r in rows if r["checks"]) + 1, len(halos))  # and the legend's
        texts = [t.text for t in root.iter(SVG + "text")]
        self.assertEqual("MIXED RESULTS & <NAMES>", texts[0])
        self.assertEqual("MAXIMUM WET WEATHER FLOW", texts[1])
        for legend in ("below 0.8", "0.8 to 1.0", "above 1.0 (no capacity)", "redesigned", "over 500 %", "force main", "fails a design check"):
            self.assertIn(legend, texts)

    def test_analysis_and_fixed_factor(self):
        flows = {}
        for args in ([], ["--analysis", "avg-dry"], ["--analysis", "max-dry"], ["--peaking-factor", "4"]):
            code, out, err = run(args + ["EXAMPLE.DAT"], self.dir)
            self.assertEqual(0, code, err)
            flows[" ".join(args)] = sum(float(r["qtot_cfs"]) for r in rows_of(out))
        self.assertLess(flows["--analysis avg-dry"], flows["--analysis max-dry"])
        self.assertLessEqual(flows["--analysis max-dry"], flows[""])  # infiltration, a few gallons here
        self.assertLess(flows[""], flows["--peaking-factor 4"])
        code, _, _ = run(["--svg", "F.SVG", "--peaking-factor=2.5", "EXAMPLE.DAT"], self.dir)
        self.assertEqual(0, code)
        self.assertIn("MAXIMUM WET WEATHER FLOW, FIXED PEAKING FACTOR OF 2.50", self.read("F.SVG"))

    def test_usage_help_and_version(self):
        for args in (["--bogus", "EXAMPLE.DAT"], [], ["--analysis", "max-wet"], ["-h"], ["A.DAT", "B.DAT"]):
            code, out, err = run(args, self.dir)
            self.assertEqual(2, code, args)
            self.assertEqual("", out, args)
            lines = err.splitlines()
            self.assertEqual(2, len(lines), err)
            self.assertTrue(lines[0].startswith("gravo-export: "), err)
            self.assertTrue(lines[1].startswith("usage: gravo-export [--analysis avg-dry|max-dry|max-wet]"), err)
        code, out, err = run(["--help"], self.dir)
        self.assertEqual((0, ""), (code, err))
        self.assertTrue(out.startswith("usage: gravo-export "))
        for status in ("0", "1", "2", "3"):
            self.assertRegex(out, r"\n  %s  " % status)
        code, out, err = run(["--version"], self.dir)
        self.assertEqual((0, "", "gravo-export %s\n" % VERSION), (code, err, out))
        self.assertEqual(["EXAMPLE.DAT"], self.listing())

    def test_names_that_reach_one_file_are_refused(self):
        os.mkdir(os.path.join(self.dir, "SUB"))
        os.symlink("EXAMPLE.DAT", os.path.join(self.dir, "NET.LNK"))
        data = os.path.join(self.dir, "EXAMPLE.DAT")
        out = os.path.join(self.dir, "OUT.X")
        cases = [
            (["--csv", "./EXAMPLE.DAT"], "cannot replace the data file"),
            (["--svg", data], "cannot replace the data file"),
            (["--csv", "NET.LNK"], "cannot replace the data file"),
            (["--csv", "OUT.X", "--svg", "./OUT.X"], "name the same file"),
            (["--csv", "OUT.X", "--svg", "SUB/../OUT.X"], "name the same file"),
            (["--csv", out, "--svg", "OUT.X"], "name the same file"),
        ]
        with open(data, "rb") as f:
            before = f.read()
        for args, why in cases:
            code, stdout, err = run(args + ["EXAMPLE.DAT"], self.dir)
            self.assertEqual((2, ""), (code, stdout), args)
            self.assertIn(why, err.splitlines()[0], args)
            self.assertEqual(["EXAMPLE.DAT", "NET.LNK", "SUB"], self.listing(), args)
        with open(data, "rb") as f:
            self.assertEqual(before, f.read())

        # An existing output reached twice; one name in two directories is two files.
        self.put("OUT.X", "older\n")
        code, _, err = run(["--csv", "OUT.X", "--svg", "SUB/../OUT.X", "EXAMPLE.DAT"], self.dir)
        self.assertEqual(2, code, err)
        self.assertEqual("older\n", self.read("OUT.X"))
        code, _, err = run(["--csv", "OUT.X", "--svg", "SUB/OUT.X", "EXAMPLE.DAT"], self.dir)
        self.assertEqual(0, code, err)
        self.assertTrue(self.read("OUT.X").startswith("upnode,"))
        self.assertTrue(self.read("SUB/OUT.X").startswith("<?xml"))

        # Nor may an output replace the criteria file it is judged by.
        self.put("CRIT.TXT", "min_velocity = 2.5\n")
        for args in (["--csv", "./CRIT.TXT"], ["--svg", "SUB/../CRIT.TXT"]):
            code, _, err = run(args + ["--checks", "CRIT.TXT", "EXAMPLE.DAT"], self.dir)
            self.assertEqual(2, code, args)
            self.assertIn("cannot replace the criteria file", err.splitlines()[0], args)
            self.assertEqual("min_velocity = 2.5\n", self.read("CRIT.TXT"), args)

        # A link to an output not yet written is found once the CSV is: the
        # CSV stays, no SVG is written over it.
        os.symlink("NEW.X", os.path.join(self.dir, "PIC.LNK"))
        code, _, err = run(["--csv", "NEW.X", "--svg", "PIC.LNK", "EXAMPLE.DAT"], self.dir)
        self.assertEqual(2, code, err)
        self.assertIn("name the same file", err)
        self.assertTrue(self.read("NEW.X").startswith("upnode,"))

    def test_design_checks_from_a_criteria_file_on_disk(self):
        # The mixed network fails checks: status 4 with --fail-on-checks only.
        self.put("MIXED.DAT", MIXED)
        self.put("TOWN.CHK", "# our standard\r\nmin_velocity = 2.5\r\ncatalogue = 8, 12, 15, 18\r\n")
        code, out, err = run(["--checks", "TOWN.CHK", "MIXED.DAT"], self.dir)
        self.assertEqual(0, code, err)
        code, out, err = run(["--checks", "TOWN.CHK", "--fail-on-checks", "MIXED.DAT"], self.dir)
        self.assertEqual(4, code, err)
        self.assertRegex(err, r"gravo-export: design checks: \d+ of 6 conduits fail\n")
        rows = rows_of(out)
        for r in rows:
            codes = r["checks"].split(";") if r["checks"] else []
            self.assertEqual(sorted(codes, key=CHECKS.index), codes, r["upnode"])
            self.assertEqual(r["status"] == "redesigned", r["new_rise_in"] != "", r["upnode"])
            if r["status"] == "force-main":
                self.assertEqual(("", ""), (r["q_ratio"], r["depth_ratio"]), r["upnode"])
        redesigned = [r for r in rows if r["status"] == "redesigned"]
        self.assertEqual(["A3"], [r["upnode"] for r in redesigned])
        self.assertIn(redesigned[0]["new_rise_in"], {"8", "12", "15", "18"})
        # A fault in the file: status 2, nothing loaded.
        self.put("BAD.CHK", "min_velocity = 2\nmax_depth_ratio = 2\n")
        code, out, err = run(["--checks", "BAD.CHK", "MIXED.DAT"], self.dir)
        self.assertEqual((2, ""), (code, out))
        self.assertEqual("gravo-export: BAD.CHK:2: max_depth_ratio must be a number above 0 and at most 1, not 2\n", err)

    def test_a_partial_load_is_status_3(self):
        with open(os.path.join(EXAMPLES, "EXAMPLE.DAT"), encoding="latin-1", newline="") as f:
            lines = f.read().split("\n")
        self.put("PART.DAT", "\n".join(lines + ["BAD CARD X 1", "0 X", ""]))
        code, out, err = run(["--csv", "P.CSV", "PART.DAT"], self.dir)
        self.assertEqual((3, ""), (code, out), err)
        self.assertTrue(err.endswith("gravo-export: some of PART.DAT was disregarded, as said above\n"), err)
        self.assertEqual(12, len(rows_of(self.read("P.CSV"))))

    def test_data_files_that_do_not_load(self):
        self.put("OLD.DAT", "SEWER\nTITLE\n11111\n")
        cases = [
            ("NOSUCH.DAT", "gravo-export: cannot read NOSUCH.DAT\n"),
            ("OLD.DAT", "FIRST LINE DOES NOT CONTAIN GRAVO.  PROGRAM TERMINATED.\n"),
            (".", "gravo-export: cannot read .\n"),  # a directory
        ]
        for name, message in cases:
            code, out, err = run(["--csv", "X.CSV", "--svg", "X.SVG", name], self.dir)
            self.assertEqual((1, "", message), (code, out, err), name)
        self.assertEqual(["EXAMPLE.DAT", "OLD.DAT"], self.listing())

    def test_outputs_replace_older_files_or_fail_cleanly(self):
        self.put("OUT.CSV", "older\n")
        os.chmod(os.path.join(self.dir, "OUT.CSV"), 0o640)
        code, _, err = run(["--csv", "OUT.CSV", "--svg", "OUT.SVG", "EXAMPLE.DAT"], self.dir)
        self.assertEqual(0, code, err)
        self.assertTrue(self.read("OUT.CSV").startswith("upnode,"))
        self.assertEqual(0o640, stat.S_IMODE(os.stat(os.path.join(self.dir, "OUT.CSV")).st_mode))
        self.assertEqual(["EXAMPLE.DAT", "OUT.CSV", "OUT.SVG"], self.listing())

        # An SVG that cannot be written: the CSV is, the status is 1.
        os.mkdir(os.path.join(self.dir, "PIC.SVG"))
        code, out, err = run(["--csv", "NEW.CSV", "--svg", "PIC.SVG", "EXAMPLE.DAT"], self.dir)
        self.assertEqual(1, code)
        self.assertTrue(err.endswith("gravo-export: cannot write PIC.SVG\n"), err)
        self.assertTrue(self.read("NEW.CSV").startswith("upnode,"))
        code, _, err = run(["--csv", "NO/SUCH/DIR.CSV", "EXAMPLE.DAT"], self.dir)
        self.assertEqual(1, code)
        self.assertTrue(err.endswith("gravo-export: cannot write NO/SUCH/DIR.CSV\n"), err)
        self.assertEqual(["EXAMPLE.DAT", "NEW.CSV", "OUT.CSV", "OUT.SVG", "PIC.SVG"], self.listing())

    def test_outputs_that_are_streams_are_written_straight_through(self):
        # A device, a FIFO and a program's own output are no files to replace:
        # each takes the CSV as it is written, and a device that refuses the
        # bytes is a write that failed.
        expected_csv = subprocess.run([BINARY, "--csv", "-", "EXAMPLE.DAT"], cwd=self.dir,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout
        fifo = os.path.join(self.dir, "CSV.FIFO")
        os.mkfifo(fifo)
        got = {}
        reader = threading.Thread(target=lambda: got.setdefault("fifo", open(fifo, "rb").read()))
        reader.start()
        code, _, err = run(["--csv", fifo, "EXAMPLE.DAT"], self.dir)
        reader.join()
        self.assertEqual((0, expected_csv), (code, got["fifo"]), err)
        for name in ["/dev/null", "/dev/stdout"]:
            p = subprocess.run([BINARY, "--csv", name, "EXAMPLE.DAT"], cwd=self.dir, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
            self.assertEqual(0, p.returncode, (name, p.stderr))
            self.assertEqual(expected_csv if name == "/dev/stdout" else b"", p.stdout, name)
        # Standard output sent to a file keeps what came before the CSV.
        with open(os.path.join(self.dir, "OUT.TXT"), "w") as out:
            out.write("before\n")
            out.flush()
            p = subprocess.run([BINARY, "--csv", "/dev/stdout", "EXAMPLE.DAT"], cwd=self.dir, stdout=out,
                               stderr=subprocess.PIPE)
        self.assertEqual(0, p.returncode, p.stderr)
        self.assertEqual(b"before\n" + expected_csv, open(os.path.join(self.dir, "OUT.TXT"), "rb").read())
        if os.path.exists("/dev/full"):
            code, _, err = run(["--csv", "/dev/full", "EXAMPLE.DAT"], self.dir)
            self.assertEqual(1, code)
            self.assertTrue(err.endswith("gravo-export: cannot write /dev/full\n"), err)
        self.assertEqual(["CSV.FIFO", "EXAMPLE.DAT", "OUT.TXT"], self.listing())

    def test_standard_output_that_fails(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        with open("/dev/full", "w") as full:
            p = subprocess.run([BINARY, "EXAMPLE.DAT"], cwd=self.dir, stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(1, p.returncode)
        self.assertIn(b"gravo-export: cannot write to standard output\n", p.stderr)


def big_network(rng):
    """980 conduits in 20 trees (1000 slots with the outfalls): one long chain
    and nineteen bushes, some names eight characters long."""
    cards = ["GRAVO", "A NETWORK OF 1000 SLOTS", "11111", "SLOPE", "COND"]
    count = 0

    def conduit(up, down):
        nonlocal count
        count += 1
        cards.append("%s %s .005 %d .013 100" % (up, down, rng.choice((8, 10, 12, 15, 24, 36))))
        cards.append("0 %d" % rng.randint(0, 400))

    chain = ["C%d" % i for i in range(200)]
    for i in range(199, 0, -1):
        conduit(chain[i], chain[i - 1])
    conduit(chain[0], "OUT1")
    for t in range(2, 21):
        manholes = ["OUT%d" % t]
        for i in range(39 if t < 20 else 39 + 980 - 200 - 19 * 39):
            name = ("LONGN%03d" % (t * 40 + i)) if i % 3 == 0 else "T%d_%d" % (t, i)
            conduit(name, rng.choice(manholes))
            manholes.append(name)
    assert count == 980, count
    return "\n".join(cards) + "\n"


def on_segment(p, a, b):
    return min(a[0], b[0]) <= p[0] <= max(a[0], b[0]) and min(a[1], b[1]) <= p[1] <= max(a[1], b[1])


def turn(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def meet(s, t):
    """Whether two conduits cross or overlap anywhere but at a manhole they share."""
    (p1, p2), (q1, q2) = s, t
    shared = {p1, p2} & {q1, q2}
    d1, d2, d3, d4 = turn(q1, q2, p1), turn(q1, q2, p2), turn(p1, p2, q1), turn(p1, p2, q2)
    if d1 == d2 == d3 == d4 == 0:  # on one line: they overlap if more than a point is common
        others = [p for p in (p1, p2) if p not in shared and on_segment(p, q1, q2)]
        others += [q for q in (q1, q2) if q not in shared and on_segment(q, p1, p2)]
        return bool(others)
    if shared:
        return False
    if d1 * d2 < 0 and d3 * d4 < 0:
        return True
    # An end of one lies on the other: a conduit through a manhole not its own.
    return any(d == 0 and on_segment(p, a, b) for d, p, a, b in
               ((d1, p1, q1, q2), (d2, p2, q1, q2), (d3, q1, p1, p2), (d4, q2, p1, p2)))


class BigNetworkTest(unittest.TestCase):
    def test_a_network_of_1000_slots_stays_readable(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "BIG.DAT"), "w") as f:
                f.write(big_network(random.Random(11)))
            code, _, err = run(["--csv", "BIG.CSV", "--svg", "BIG.SVG", "BIG.DAT"], d)
            self.assertEqual(0, code, err[-2000:])
            with open(os.path.join(d, "BIG.CSV"), newline="") as f:
                rows = list(csv.DictReader(f))
            with open(os.path.join(d, "BIG.SVG"), "rb") as f:
                root = ET.fromstring(f.read())
        self.assertEqual(980, len(rows))
        conduits = [e for e in root.iter(SVG + "line") if "conduit" in e.get("class", "").split()]
        self.assertEqual(980, len(conduits))

        # Drawn at its own size: the browser scrolls a big picture.
        width, height = float(root.get("width")), float(root.get("height"))
        self.assertEqual("0 0 %s %s" % (root.get("width"), root.get("height")), root.get("viewBox"))
        self.assertGreater(width, 200 * 40)  # the chain of 200 conduits
        ends = {r["upnode"] for r in rows} - {r["dnnode"] for r in rows}
        self.assertGreater(height, len(ends) * 15)  # a row for each upstream end

        segments = []
        for e in conduits:
            a = (float(e.get("x1")), float(e.get("y1")))
            b = (float(e.get("x2")), float(e.get("y2")))
            self.assertLess(a[0], b[0], "every conduit runs to the right, to its outfall")
            segments.append((a, b))
        # Every conduit spans one column, so only conduits that start in the
        # same column can meet.
        by_column = {}
        for s in segments:
            by_column.setdefault(s[0][0], []).append(s)
        crossings = 0
        for group in by_column.values():
            for i in range(len(group)):
                for j in range(i + 1, len(group)):
                    crossings += meet(group[i], group[j])
        self.assertEqual(0, crossings)

        # Manholes stand apart from one another.
        points = sorted({(float(c.get("cx")), float(c.get("cy"))) for c in root.iter(SVG + "circle")})
        self.assertEqual(980, len(points))
        columns = {}
        for x, y in points:
            columns.setdefault(x, []).append(y)
        for ys in columns.values():
            ys.sort()
            self.assertGreaterEqual(min((b - a for a, b in zip(ys, ys[1:])), default=99), 15)
        outfall_names = [t.text for t in root.iter(SVG + "text") if t.get("class") == "outfall-label"]
        self.assertEqual(sorted("OUT%d" % t for t in range(1, 21)), sorted(outfall_names))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    EXAMPLES = os.path.abspath(sys.argv[2])
    VERSION = sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=1)
