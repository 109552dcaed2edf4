#!/usr/bin/env python3
"""The review page and the profile picture of the built gravo-export, read
back with the standard library: the page as HTML5 by html.parser (one
doctype, elements closed in order, ids unique, nothing that fetches), its
data block decoded as the page's script decodes it, the full table rebuilt
from its columns against the CSV written beside it, row by row and field
by field, its attention list (the first page in the markup, the rest in the
data) and its counts against the CSV, its size; the table's IDs with a
names file; the profile figures the page is given against those of the
standalone profile; the standalone profile as SVG; and the command line of
the two new outputs.

Run by ctest: html_check.py GRAVO_EXPORT [--bench GENNET.PY] DATAFILE...
(the largest network among them is held to the page's size limit; with
--bench, a generated network of some thousands of conduits with a names
file is checked too, and its page held to its bytes a conduit)
"""
import csv
import decimal
import html
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

BINARY = None
NETWORKS = []
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "export", "assets")
SVG = "{http://www.w3.org/2000/svg}"
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
# Elements whose end tag HTML lets go unwritten; the page writes every one.
LIMIT = 2 * 1024 * 1024
GENNET = None
# The bytes a conduit the page of a large network with a names file may take:
# the 25 MB of 100 000 conduits without one, and room for the IDs.
PER_CONDUIT = 300


def run(args, cwd):
    p = subprocess.run([BINARY] + args, cwd=cwd, capture_output=True)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


class Page(html.parser.HTMLParser):
    """Checks the structure as it reads and gathers what the tests look at."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.errors, self.stack, self.ids = [], [], set()
        self.doctype = 0
        self.attention, self.rows, self.fetching = [], [], []
        self.columns, self.keys = [], []  # the table's CSV columns, and those that stay in view
        self.in_svg = 0
        self.noscript = 0  # the lines for a browser without the script
        self.text = []  # the page's text as a reader without the script sees it

    def handle_decl(self, decl):
        self.doctype += 1
        if decl.lower() != "doctype html":
            self.errors.append("doctype " + decl)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            if a["id"] in self.ids:
                self.errors.append("id twice: " + a["id"])
            self.ids.add(a["id"])
        for name in ("src", "srcset", "action"):
            if name in a:
                self.fetching.append(tag + " " + name)
        if tag == "link" or (tag == "a" and not a.get("href", "#").startswith("#")):
            self.fetching.append(tag)
        if tag == "li" and self.stack and self.stack[-1] == "ol":
            self.attention.append(a.get("data-k"))
        if tag == "th" and "data-col" in a:
            self.columns.append(a["data-col"])
            if "key" in a.get("class", "").split():
                self.keys.append(a["data-col"])
        if tag == "tr" and self.stack and self.stack[-1] == "tbody":
            self.rows.append([])
        if tag in VOID and not self.in_svg:
            return
        if tag == "svg":
            self.in_svg += 1
        self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        if not self.in_svg and tag not in VOID:
            self.errors.append("self-closing " + tag + " outside SVG")
        self.handle_starttag(tag, attrs)
        if self.in_svg or tag not in VOID:
            self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if tag in VOID and not self.in_svg:
            self.errors.append("end tag of void " + tag)
            return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("end tag %s, open %s" % (tag, self.stack[-3:]))
            return
        self.stack.pop()
        if tag == "svg":
            self.in_svg -= 1
        if tag == "noscript":
            self.noscript += 1

    def handle_data(self, data):
        if self.stack and self.stack[-1] != "script" and self.stack[-1] != "style":
            self.text.append(data)


def page_data(text):
    """The data block of the page, as JSON."""
    return json.loads(re.search(r'<script type="application/json" id="gravo-data">(.*?)</script>', text).group(1))


def unpack(codes, n):
    """A column of small codes as the page packs them: a character a row from
    '#' up, without '<' and the backslash; or a JSON list."""
    if not isinstance(codes, str):
        return codes
    assert len(codes) == n
    return [ord(c) - 35 - (2 if ord(c) > 92 else 1 if ord(c) > 60 else 0) for c in codes]


def cells(column, n, strings):
    """The texts of a column of the data, one a row, in each of its forms:
    the CSV's fields joined by commas, a dictionary and packed indices,
    indices into the string table, or a run of the string table."""
    if isinstance(column, str):
        out = column.split(",")
        return out if n else []
    if isinstance(column, list):
        return [strings[i] for i in column]
    if "from" in column:
        return strings[column["from"]:column["from"] + n]
    words = column["d"]
    return [words[i] for i in unpack(column.get("i", "#" * n), n)]


def table_rows(data, columns):
    """The full table rebuilt from the data, a dict a row, as the script
    shows it: every column of the page under its CSV name."""
    n, strings = data["n"], data["s"]
    by_column = {c: cells(data["v"][c], n, strings) for c in columns}
    for c, values in by_column.items():
        assert len(values) == n, (c, len(values), n)
    return [{c: by_column[c][r] for c in columns} for r in range(n)]


def read_page(text):
    page = Page()
    page.feed(text)
    page.close()
    return page


def fixed(v, d):
    """V with D decimals as the page's script writes it: the exact binary
    value rounded to the nearest, halves away from zero, a zero without its
    sign."""
    t = str(decimal.Decimal(v).quantize(decimal.Decimal(1).scaleb(-d), rounding=decimal.ROUND_HALF_UP))
    return t[1:] if t.startswith("-") and not t.strip("-0.") else t


# Two conduits in a line whose manhole B drops 0.095 ft as the data file
# writes it: 100.195 - 100.10. As 4-byte reals the inverts are
# 100.19499969... and 100.09999847..., 0.0950012... apart: "drop 0.10".
DROP_DAT = """GRAVO
DROP AT B
11111
SUBSYSTEM 1
A B 101.00 100.195 8 .013 400
0 100
B OUT 100.10 99.00 8 .013 400
0 100
"""


class ReviewPageTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def page_of(self, data):
        code, _, err = run(["--html", "PAGE.HTML", "--csv", "PAGE.CSV", data], self.dir)
        self.assertIn(code, (0, 3), err)
        with open(os.path.join(self.dir, "PAGE.HTML"), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(self.dir, "PAGE.CSV"), encoding="latin-1", newline="") as f:
            rows = list(csv.DictReader(f))
        return text, rows

    def check_page(self, text, rows, label):
        """The page against its CSV ROWS: well-formed, fetching nothing, its
        full table rebuilt from the data equal to the CSV row by row, its
        counts and the first page of its attention list, the text a reader
        without the script sees, equal to what the CSV says."""
        page = read_page(text)
        self.assertEqual([], page.errors)
        self.assertEqual(1, page.doctype)
        self.assertEqual([], page.stack, "elements left open")
        self.assertEqual([], page.fetching, "the page fetches nothing")
        self.assertNotRegex(text, r"url\(|@import|https?://(?!www\.w3\.org/2000/svg)")
        data = page_data(text)
        # The full table is the CSV, row by row in its order, each cell under
        # its CSV column, every column there.
        self.assertEqual(sorted(rows[0].keys()) if rows else sorted(page.columns), sorted(page.columns))
        self.assertEqual([dict(r) for r in rows], table_rows(data, page.columns), label)
        self.assertEqual([], page.rows, "no row of the table is in the markup")
        # The schematic's figures: a manhole each slot, a conduit each row.
        n = data["n"]
        self.assertEqual(len(rows), n)
        self.assertEqual(n, len(unpack(data["cc"], n)))
        self.assertEqual(n, len(data["cb"]))
        self.assertEqual(len(data["mk"]), len(data["mx"]))
        # Without the script: the counts, the first page of the attention
        # list, and a line that says what needs the script and where its
        # figures are.
        self.assertEqual(2, page.noscript)
        self.assertTrue("CSV table" in text)
        failing = sum(1 for r in rows if r["checks"])
        said = "<p>%d conduits, %d failing a design check.</p>" % (len(rows), failing)
        self.assertTrue(said in text, said)
        for status in ("ok", "redesigned", "over-500", "force-main", "no-capacity"):
            count = sum(1 for r in rows if r["status"] == status)
            said = '<dd class="st-%s">%s <b>%d</b></dd>' % (status, status, count)
            self.assertTrue(said in text, said)
        need = [r for r in rows if r["status"] in ("redesigned", "over-500", "no-capacity") or r["checks"]]
        self.assertEqual(len(need), len(data["att"]))
        self.assertEqual(sorted(map(id, need)), sorted(id(rows[r]) for r in data["att"]))
        first = data["att"][:50]
        self.assertEqual(len(first), len(page.attention))
        shown = re.findall(r'<li data-k="\d+" class="st-([^"]+)">.*?<a class="name" href="#row-\d+">(.*?)</a> '
                           r'<span class="q" title="design flow / capacity">(.*?)</span> '
                           r'<span class="why" title="[^"]*">(.*?)</span></li>', text)
        loads = cells(data["aq"], len(data["att"]), data["s"])
        want = []
        for i, r in enumerate(first):
            row, checks = rows[r], rows[r]["checks"].replace(";", " ")
            names = [row["id"]] if row.get("id") else [row.get("up_id") or row["upnode"], row.get("dn_id") or row["dnnode"]]
            why = checks if row["status"] == "ok" else (row["status"] + " " + checks).strip()
            want.append((row["status"], " \u2192 ".join(names), loads[i] or "\u2014", why))
        self.assertEqual(want, [tuple(html.unescape(f) for f in s) for s in shown], label)
        if len(data["att"]) > 50:
            said = '<span id="attention-shown">1 to 50 of %d</span>' % len(data["att"])
            self.assertTrue(said in text, said)
        # The manholes stay in view, and the failed checks and the new size
        # come right after the status, for a narrow window.
        return page, data

    def test_every_page_is_html5_with_its_results(self):
        for data in NETWORKS:
            with self.subTest(data=os.path.basename(data)):
                text, rows = self.page_of(data)
                page, _ = self.check_page(text, rows, os.path.basename(data))
                self.assertEqual(["upnode", "dnnode"], page.keys)
                self.assertEqual(["upnode", "dnnode", "status", "checks", "new_rise", "new_span", "new_bot"],
                                 [re.sub(r"_(in|cm)$", "", c) for c in page.columns[:7]])
                if os.path.getsize(data) == max(os.path.getsize(d) for d in NETWORKS):
                    self.assertLess(len(text.encode("utf-8")), LIMIT)
                # The columns that stay in view are held so by the style sheet.
                self.assertRegex(text, r"#conduit-table \.key\{position:sticky;left:0;")

    def test_a_benchmark_network_with_a_names_file(self):
        # A generated network of 4 000 conduits with a names file that places
        # every manhole (the plan to scale), gives every third manhole an ID
        # and every fifth pipe one, some of them with markup, quotes, commas
        # and letters beyond ASCII: the table rebuilt from the page's data is
        # the CSV, and the page takes less than its bytes a conduit.
        if not GENNET:
            self.skipTest("no --bench")
        net = os.path.join(self.dir, "BENCH.DAT")
        subprocess.run([sys.executable, GENNET, "--conduits", "3980", "--outfalls", "20", "-o", net], check=True)
        code, _, err = run(["--csv", "PLAIN.CSV", net], self.dir)
        self.assertIn(code, (0, 3), err)
        with open(os.path.join(self.dir, "PLAIN.CSV"), encoding="latin-1", newline="") as f:
            plain = list(csv.DictReader(f))
        nodes = sorted({r["upnode"] for r in plain} | {r["dnnode"] for r in plain})
        with open(os.path.join(self.dir, "N.CSV"), "w", encoding="utf-8", newline="") as f:
            w = csv.writer(f)
            w.writerow(["kind", "id", "name", "x", "y"])
            for i, name in enumerate(nodes):
                w.writerow(["manhole", ("MH-%d <%s> \u00e9" % (i, name)) if i % 3 == 0 else "", name,
                            "%.2f" % (1000 + (i * 7919) % 5000), "%.2f" % (2000 + (i * 104729) % 4000)])
            for i, r in enumerate(plain):
                if i % 5 == 0:
                    w.writerow(["pipe", 'WW "%d", %s' % (i, r["upnode"]), r["upnode"], "", ""])
        code, _, err = run(["--names", "N.CSV", "--html", "PAGE.HTML", "--csv", "PAGE.CSV", net], self.dir)
        self.assertIn(code, (0, 3), err)
        with open(os.path.join(self.dir, "PAGE.HTML"), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(self.dir, "PAGE.CSV"), encoding="utf-8", newline="") as f:
            rows = list(csv.DictReader(f))
        page, data = self.check_page(text, rows, "bench")
        self.assertEqual(["id", "up_id", "dn_id", "upnode", "dnnode"], page.keys)
        self.assertGreater(data["upp"], 0, "the plan to scale")
        self.assertLess(len(text.encode("utf-8")), PER_CONDUIT * len(rows))

    def test_the_style_and_script_are_the_files(self):
        # The page carries review.css and review.js byte for byte, each the
        # whole content of its element.
        text, _ = self.page_of(next(d for d in NETWORKS if d.endswith("EXAMPLE.DAT")))
        for tag, name in (("style", "review.css"), ("script", "review.js")):
            with self.subTest(name=name), open(os.path.join(ASSETS, name), encoding="utf-8", newline="") as f:
                self.assertIn("\n<%s>\n%s</%s>\n" % (tag, f.read(), tag), text)

    def test_an_asset_that_would_end_its_element_is_refused(self):
        # The build's embedding step refuses a style sheet or a script that
        # holds its own element's end tag, in any case: the browser would end
        # the element there.
        cmake = shutil.which("cmake")
        if not cmake:
            self.skipTest("cmake not found")
        cases = [
            # label, style sheet, script, refused
            ("clean files are embedded", "p{color:red}\n", "var a = '<b>';\n", None),
            ("an end of script in the script", "p{}\n", "x = '</script>';\n", "</script"),
            ("an end of script in upper case", "p{}\n", "x = '</SCRIPT >';\n", "</script"),
            ("an end of style in the style sheet", "p{}</Style>\n", "1;\n", "</style"),
        ]
        for label, css, script, refused in cases:
            with self.subTest(label):
                for name, body in (("a.css", css), ("a.js", script)):
                    with open(os.path.join(self.dir, name), "w", newline="") as f:
                        f.write(body)
                out = os.path.join(self.dir, "a.cpp")
                p = subprocess.run([cmake, "-DCSS=a.css", "-DSCRIPT=a.js", "-DOUT=" + out, "-P",
                                    os.path.join(ASSETS, "embed.cmake")], cwd=self.dir, capture_output=True,
                                   text=True)
                if refused:
                    self.assertNotEqual(0, p.returncode)
                    self.assertIn('holds "%s"' % refused, p.stderr)
                    self.assertFalse(os.path.exists(out))
                else:
                    self.assertEqual(0, p.returncode, p.stderr)
                    with open(out) as f:
                        source = f.read()
                    # "p{" is \x70\x7b: every byte escaped, none left to the compiler's reading.
                    self.assertIn('"\\x70\\x7b', source)
                    os.remove(out)

    def test_worst_first(self):
        # By the load on the section in the ground, design flow over the
        # capacity of the existing section as the CSV gives them: the conduit
        # without capacity first, then the one beyond 500 % (7.82 / 0.03),
        # then A3, redesigned, at 2.37 / 1.80, about 1.3, although its new
        # section's q_ratio is 0.578, then A1 at 0.03 / 0.48, about 0.06;
        # the force main P1 (its pump's 0.08 cfs at 0.39 ft/s in 6 in, below
        # 2) and "Q,1" (800 ft of 12 in, beyond 400) fail checks of their own.
        mixed = next(d for d in NETWORKS if d.endswith("MIXED.DAT"))
        text, rows = self.page_of(mixed)
        names = re.findall(r'<a class="name" href="#row-\d+">([^<]*) &#8594; ([^<]*)</a>', text)
        self.assertEqual([("FLAT", "LAKE"), ("P2", "LAKE"), ("A3", "PLANT"), ("P1", "P2"), ("A1", "A3"),
                          ("&quot;Q,1&quot;", "PLANT")], names)
        self.assertIn("MIXED RESULTS &amp; &lt;NAMES&gt;", text)
        self.assertIn("then by the number of checks it fails", text)

    def test_the_ids_the_user_knows(self):
        # MIXED.DAT with a names file that gives A3's pipe its ID and A1's
        # manholes theirs (A1's pipe none): the page names A3's conduit by its
        # ID, A1's by its manholes' IDs, and the others, which the file does
        # not know, by their names.
        mixed = next(d for d in NETWORKS if d.endswith("MIXED.DAT"))
        with open(os.path.join(self.dir, "N.CSV"), "w") as f:
            f.write("kind,id,name,x,y\nmanhole,MH-1,A1,,\nmanhole,MH-3,A3,,\npipe,WW-3 <main>,A3,,\n")
        code, _, err = run(["--names", "N.CSV", "--html", "PAGE.HTML", "--csv", "PAGE.CSV", mixed], self.dir)
        self.assertEqual(0, code, err)
        with open(os.path.join(self.dir, "PAGE.HTML"), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(self.dir, "PAGE.CSV"), encoding="latin-1", newline="") as f:
            rows = list(csv.DictReader(f))
        listed = re.findall(r'<a class="name" href="#row-\d+">([^<]*)</a>', text)
        self.assertEqual(["FLAT &#8594; LAKE", "P2 &#8594; LAKE", "WW-3 &lt;main&gt;", "P1 &#8594; P2",
                          "MH-1 &#8594; MH-3", "&quot;Q,1&quot; &#8594; PLANT"], listed)
        page, data = self.check_page(text, rows, "mixed with names")
        self.assertEqual(["id", "up_id", "dn_id", "upnode", "dnnode"], page.keys)
        self.assertEqual(page.keys + ["status", "checks"], page.columns[:7])
        # The manholes by their IDs in the schematic: those of the rows, and
        # the outfalls' own.
        self.assertIn("MH-1", [r["up_id"] for r in table_rows(data, page.columns)])

    def test_the_page_draws_the_figures_of_the_profile(self):
        # The page's script works the drop at B from the inverts it is given
        # (a conduit's fourth figure is its upstream invert, its fifth its
        # downstream one) and writes it with two decimals: the same drop as
        # the standalone profile's, 0.10, not 0.09 from inverts rounded on
        # the way.
        with open(os.path.join(self.dir, "DROP.DAT"), "w") as f:
            f.write(DROP_DAT)
        code, out, err = run(["--profile-svg", "-", "--from", "A", "DROP.DAT"], self.dir)
        self.assertEqual(0, code, err)
        drops = [t.text for t in ET.fromstring(out).iter(SVG + "text") if t.get("class") == "drop mh-label"]
        self.assertEqual(["drop 0.10"], drops)
        self.assertIn("grade line blue", out)
        self.assertNotIn("normal depth", out)
        code, _, err = run(["--html", "PAGE.HTML", "DROP.DAT"], self.dir)
        self.assertEqual(0, code, err)
        with open(os.path.join(self.dir, "PAGE.HTML"), encoding="utf-8") as f:
            text = f.read()
        data = page_data(text)
        # The inverts as the script reads them: narrowed to the float they are.
        narrow = (lambda v: struct.unpack("f", struct.pack("f", v))[0]) if data["pF"] else (lambda v: v)
        mo = unpack(data["mo"], len(data["mk"]))
        leaves = [m for m in range(len(mo)) if not mo[m] & 1]
        row_of = {data["mk"][m]: r for r, m in enumerate(leaves)}
        into_b = next(r for r in range(data["n"]) if data["mk"][data["cb"][r]] in row_of)
        below = row_of[data["mk"][data["cb"][into_b]]]
        self.assertEqual("0.10", fixed(narrow(data["p1"][into_b]) - narrow(data["p0"][below]), 2))
        self.assertIn("grade line blue", data["legend"])
        # The page's profiles take the standalone profile's style sheet.
        self.assertEqual(ET.fromstring(out).find(SVG + "style").text, data["style"])

    def test_profile_svg(self):
        example = next(d for d in NETWORKS if d.endswith("EXAMPLE.DAT"))
        code, out, err = run(["--profile-svg", "-", "--from", "NTH101", example], self.dir)
        self.assertEqual(0, code, err)
        root = ET.fromstring(out)
        marks = [g.get("data-name") for g in root.iter(SVG + "g") if g.get("class") == "pf-manhole"]
        self.assertEqual(["NTH101", "NTH102", "NTH104", "NTH105", "WWTP1"], marks)
        # From an outfall: its trunk, which takes the gravity line at WWTP1.
        code, out, err = run(["--profile-svg", "-", "--from", "WWTP1", example], self.dir)
        self.assertEqual(0, code, err)
        marks = [g.get("data-name") for g in ET.fromstring(out).iter(SVG + "g") if g.get("class") == "pf-manhole"]
        self.assertEqual("WWTP1", marks[-1])
        self.assertEqual("NTH105", marks[-2])

    def test_command_line(self):
        example = next(d for d in NETWORKS if d.endswith("EXAMPLE.DAT"))
        slope = next(d for d in NETWORKS if d.endswith("SLOPE.DAT"))
        cases = [
            (["--profile-svg", "P.SVG", example], 2, "--profile-svg needs --from NAME"),
            (["--from", "NTH101", example], 2, "--from goes with --profile-svg"),
            (["--html", "-", "--csv", "-", example], 2, "--csv and --html name the same output"),
            (["--html", "X", "--profile-svg", "./X", "--from", "NTH101", example], 2,
             "--html and --profile-svg name the same file"),
            (["--profile-svg", "P.SVG", "--from", "NOSUCH", "--html", "H.HTML", example], 1, "no manhole NOSUCH"),
            (["--profile-svg", "P.SVG", "--from", "A", slope], 1, "no profile can be drawn"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                code, out, err = run(args, self.dir)
                self.assertEqual(status, code, err)
                self.assertIn(message, err)
                self.assertEqual("", out)
                self.assertEqual([], os.listdir(self.dir), "nothing written")
        # A slope-mode page says there are no profiles.
        text, _ = self.page_of(slope)
        self.assertIn("there are no profiles to draw", text)
        self.assertNotIn('id="trunks"', text)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    args = sys.argv[2:]
    if args[:1] == ["--bench"]:
        GENNET = os.path.abspath(args[1])
        args = args[2:]
    NETWORKS = [os.path.abspath(a) for a in args]
    unittest.main(argv=sys.argv[:1], verbosity=1)
