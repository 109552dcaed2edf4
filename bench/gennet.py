#!/usr/bin/env python3
"""Writes the benchmark network: a data file that fills every one of GRAVO's
1000 slots, 980 conduits draining to 20 outfalls.

Each outfall is the end of one tree of 49 conduits in its own subsystem, so the
INFI, MANN and FLPC cards run to subsystem 20. Even trees are branched (each
manhole takes two conduits), odd trees a trunk with laterals, so the analysis
order has both deep chains and wide merges. Every shape appears, with its
dimensions; both criteria kinds and both rows are given; the peaking table has
all seven points. Inverts fall downstream and every drop through a manhole is
small, so the file loads, and a RUN checks it, without a warning.

The output depends on nothing but this script: the same file every time.

    python3 bench/gennet.py > NET.DAT
    python3 bench/gennet.py -o NET.DAT
"""

import argparse
import sys

TREES = 20
PER_TREE = 49  # 20 x 49 = 980 conduits; with the 20 outfalls all 1000 slots

# Shape words and their dimensions in inches: circles of all sizes, then
# rectangles, oblongs, trapezoids, triangles and horseshoes.
SHAPES = [
    ("", (8,)),
    ("", (10,)),
    ("CIRC", (12,)),
    ("", (15,)),
    ("CIRC", (18,)),
    ("", (24,)),
    ("RECT", (24, 36)),
    ("OBLO", (18, 12)),
    ("TRAP", (24, 48, 24)),
    ("TRIA", (18, 36)),
    ("HORS", (24, 18)),
    ("", (36,)),
]


def parent_of(tree, i):
    """The conduit of the same tree that conduit i drains into; None for the
    conduit at the outfall."""
    if i == 0:
        return None
    if tree % 2 == 0:
        return (i - 1) // 2  # branched: two conduits meet at every manhole
    if i < 25:
        return i - 1  # the trunk
    return i - 25  # a lateral onto a trunk manhole


def lines():
    yield "GRAVO"
    yield "BENCHMARK NETWORK - 980 CONDUITS, 20 OUTFALLS, EVERY SHAPE"
    yield "11111"
    for word, fmt in (("INFI", "{:d}"), ("MANN", "{:.4f}"), ("FLPC", "{:d}")):
        for first in range(1, TREES + 1, 5):
            pairs = []
            for sub in range(first, first + 5):
                if word == "INFI":
                    value = 300 + 25 * sub
                elif word == "MANN":
                    value = 0.012 + 0.0005 * (sub % 4)
                else:
                    value = 80 + 5 * sub
                pairs.append("{} {}".format(sub, fmt.format(value)))
            yield word + "       " + " ".join(pairs)
    yield "PEAK      4.00 3.40 3.00 2.60 2.20 1.90 1.60"
    yield "POPULATION 0 1000 2500 5000 10000 25000 100000"
    yield "FCAPAC OLD .85 12 .80 24 .75 36 .70"
    yield "FDEPTH NEW .50 15 .60 27 .70 42 .75"
    yield "COND"

    for t in range(TREES):
        yield "SUBSYSTEM {}".format(t + 1)
        # Manhole inverts: the outfall end of the tree lies lowest; every
        # conduit falls 0.40 to 1.90 along its length and drops 0.05 to 0.30
        # into the manhole below it.
        up_elev = {}
        for i in range(PER_TREE):
            p = parent_of(t, i)
            base = 500.0 + 10 * t if p is None else up_elev[p] + 0.05 + 0.05 * ((i + t) % 6)
            up_elev[i] = base + 0.40 + 0.10 * ((3 * i + t) % 16)
        for i in range(PER_TREE):
            n = t * PER_TREE + i
            p = parent_of(t, i)
            up = "T{:02d}M{:03d}".format(t + 1, i)
            dn = "OUT{:02d}".format(t + 1) if p is None else "T{:02d}M{:03d}".format(t + 1, p)
            down_elev = (up_elev[p] + 0.05 + 0.05 * ((i + t) % 6)) if p is not None else 500.0 + 10 * t
            word, dims = SHAPES[n % len(SHAPES)]
            fields = [up, dn, "{:.2f}".format(up_elev[i]), "{:.2f}".format(down_elev)]
            if word:
                fields.append(word)
            fields += [str(d) for d in dims]
            # Manning coefficient and length in either order, or left out.
            mann = "{:.3f}".format(0.011 + 0.001 * (n % 5))
            length = str(150 + 7 * (n % 50))
            form = n % 4
            if form == 0:
                fields += [mann, length]
            elif form == 1:
                fields += [length, mann]
            else:
                fields += [length]
            yield " ".join(fields)
            # Flow inputs: inflow, population, flow per capita, miles of
            # unmodelled pipe, infiltration, pump capacity. One conduit in
            # seven takes a constant inflow; every upstream end a population;
            # one tree in five has a pumped conduit into its outfall.
            inflow = 2000 * (n % 7) if n % 7 in (1, 3) else 0
            pop = 40 + 13 * (n % 23)
            fpc = 0 if n % 3 else 90 + n % 40
            upp = 0 if n % 11 else 0.5 + (n % 5) / 10
            infilt = 0 if n % 2 else 200 + 10 * (n % 30)
            pump = 150000 if p is None and t % 5 == 4 else 0
            second = [inflow, pop, fpc, upp, infilt, pump]
            while second and second[-1] == 0:
                second.pop()
            yield " ".join(("{:g}".format(v) if isinstance(v, float) else str(v)) for v in second)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-o", "--output", help="file to write (default: standard output)")
    args = ap.parse_args()
    text = "\n".join(lines()) + "\n"
    if args.output:
        with open(args.output, "w", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
