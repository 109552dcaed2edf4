#!/usr/bin/env python3
"""The benchmark generator's networks: the default one is the very file the
figures and tests were taken on; networks of every size GRAVO holds load in
the built gravo-export without a single warning; larger ones, up to 200 000
conduits, keep every rule of the data file card by card.

Run by ctest: gennet_test.py GENNET GRAVO_EXPORT
"""
import csv
import hashlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

GENNET = None
EXPORT = None

# The network of 980 conduits and 20 outfalls as it was first written.
DEFAULT_SHA256 = "83dd49a2699ab39f881e626a4c446c553eee0d43b5308d4dd0e8a7ca323e83b0"

# What loading says of every generated network before its root nodes: the
# title, and the criteria of its FCAPAC OLD and FDEPTH NEW cards.
PREAMBLE = [
    "",
    "TITLE CARD FOR THIS DATA SET IS",
    None,  # the title
    "",
    "",
    "",
    "FLOW EVALUATION CRITERIA",
    "  EXISTING RUNS:          FRACTION OF FULL FLOW VOLUME",
    "     FRACTION      .85  .80  .75  .70",
    "     FOR DIAM <     12.  24.  36.",
    "  NEW OR REDESIGNED RUNS: FRACTION OF FULL FLOW DEPTH",
    "     FRACTION      .50  .60  .70  .75",
    "     FOR DIAM <     15.  27.  42.",
    "",
    "THE FOLLOWING NODES ARE ROOT NODES",
]

KEYWORDS = ("INFI", "MANN", "FLPC", "PEAK", "TYPE", "COND", "REDE", "FCAP", "FDEP", "SUBS", "SLOP")
SHAPES = {"CIRC": 1, "RECT": 2, "OBLO": 2, "TRAP": 3, "TRIA": 2, "HORS": 2}


def generate(*options):
    return subprocess.run([sys.executable, GENNET] + list(options), check=True,
                          capture_output=True).stdout


def conduits_of(text):
    """The conduit records of a generated network: (subsystem, first card's
    fields, second card's fields), in file order."""
    lines = text.split("\n")
    records, sub, i = [], None, lines.index("COND") + 1
    while i < len(lines) and lines[i]:
        first = lines[i].split()
        if first[0] == "SUBSYSTEM":
            sub = int(first[1])
            i += 1
            continue
        records.append((sub, first, lines[i + 1].split()))
        i += 2
    return records


class DefaultNetwork(unittest.TestCase):
    def test_unchanged_byte_for_byte(self):
        for options in ([], ["--conduits", "980", "--outfalls", "20"]):
            with self.subTest(options=options):
                self.assertEqual(hashlib.sha256(generate(*options)).hexdigest(), DEFAULT_SHA256)


class LoadsWithoutWarning(unittest.TestCase):
    """Every size here fits the program's 1000 slots: conduits and outfalls."""

    def test_sizes(self):
        cases = [(80, 20), (100, 20), (500, 7), (990, 10), (999, 1)]
        with tempfile.TemporaryDirectory() as work:
            for conduits, outfalls in cases:
                with self.subTest(conduits=conduits, outfalls=outfalls):
                    net = os.path.join(work, "NET.DAT")
                    with open(net, "wb") as f:
                        f.write(generate("--conduits", str(conduits), "--outfalls", str(outfalls)))
                    p = subprocess.run([EXPORT, "--csv", "-", net], capture_output=True)
                    self.assertEqual(p.returncode, 0, p.stderr)
                    said = [line.rstrip() for line in p.stderr.decode("latin-1").split("\n")]
                    expected = list(PREAMBLE)
                    expected[2] = "BENCHMARK NETWORK - {} CONDUITS, {} OUTFALL{}, EVERY SHAPE".format(
                        conduits, outfalls, "" if outfalls == 1 else "S")
                    self.assertEqual(said[:len(expected)], expected)
                    # After the root nodes nothing but the design checks'
                    # summary, gravo-export's own: no invert warning, no
                    # message of the analysis.
                    rest = said[len(expected):]
                    summary = next((i for i, line in enumerate(rest)
                                    if line.lstrip().startswith("gravo-export: design checks:")), len(rest))
                    roots = " ".join(rest[:summary]).split()
                    self.assertEqual(roots, ["OUT{:02d}".format(t + 1) for t in range(outfalls)])
                    rows = list(csv.reader(io.StringIO(p.stdout.decode("latin-1"))))
                    self.assertEqual(len(rows), conduits + 1)


class LargeNetworksKeepTheRules(unittest.TestCase):
    """The rules the reader and the invert check apply, on networks above the
    program's 1000 slots: the numbered names, with more than 99 outfalls too."""

    def check(self, conduits, outfalls):
        text = generate("--conduits", str(conduits), "--outfalls", str(outfalls)).decode("ascii")
        records = conduits_of(text)
        self.assertEqual(len(records), conduits)
        ups, downs = {}, {}
        for sub, first, second in records:
            self.assertTrue(1 <= sub <= 20)
            up, dn = first[0], first[1]
            self.assertTrue(len(up) <= 8 and len(dn) <= 8 and up != dn, first)
            self.assertFalse(up.startswith(KEYWORDS) or dn.startswith(KEYWORDS), first)
            self.assertFalse(up in ups, "a manhole upstream of two conduits: " + up)
            hi, lo = float(first[2]), float(first[3])
            self.assertGreater(hi, lo, first)
            rest = first[4:]
            ndims = SHAPES.get(rest[0], 0)
            if ndims:
                rest = rest[1:]
            else:
                ndims = 1
            dims, rest = [int(d) for d in rest[:ndims]], rest[ndims:]
            self.assertTrue(all(0 < d <= 32767 for d in dims), first)
            lengths = [float(v) for v in rest if float(v) > 1]
            self.assertEqual(len(lengths), 1, first)
            self.assertTrue(lengths[0] <= 32767 and len(rest) <= 2, first)
            self.assertTrue(all(float(v) <= 2147483583 for v in second), second)
            self.assertTrue(float(second[1]) <= 32767, second)
            ups[up], downs[up] = hi, (dn, lo)
        outfalls_seen = {dn for dn, _ in downs.values() if dn not in ups}
        self.assertEqual(len(outfalls_seen), outfalls)
        for up, (dn, lo) in downs.items():
            if dn in ups:
                # The drop into the manhole below: not negative, not above 6 feet.
                self.assertTrue(0 <= lo - ups[dn] <= 6, (up, dn))
        # Every manhole drains to an outfall: no loop.
        depth = {}
        for up in ups:
            chain, node = [], up
            while node in ups and node not in depth:
                chain.append(node)
                node = downs[node][0]
                self.assertLessEqual(len(chain), conduits, "a closed loop")
            d = depth.get(node, 0)
            for n in reversed(chain):
                d += 1
                depth[n] = d

    def test_200000_conduits(self):
        self.check(199980, 20)

    def test_many_outfalls(self):
        self.check(5000, 250)


if __name__ == "__main__":
    GENNET, EXPORT = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
