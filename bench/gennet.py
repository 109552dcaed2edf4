#!/usr/bin/env python3
"""Writes a benchmark network: by default a data file that fills every one of
GRAVO's 1000 slots, 980 conduits draining to 20 outfalls; with --conduits and
--outfalls a network of any size, for the growth figures.

Each outfall is the end of one tree of conduits (the conduits shared out evenly,
980 / 20 = 49 a tree), in the subsystems 1 to 20 in turn, each tree after a
SUBSYSTEM card of its own; the INFI, MANN and FLPC cards run to subsystem 20.
Even trees are branched (each manhole takes two conduits), odd trees a trunk
with laterals, so the analysis order has both deep chains and wide merges; in a
large tree the laterals are chains of their own, so the trunk and a lateral
stay a few hundred conduits deep at most. Every shape appears, with its
dimensions; both criteria kinds and both rows are given; the peaking table has
all seven points; one tree in five has a pumped conduit into its outfall.
Inverts fall downstream and every drop through a manhole is small, so the file
loads, and a RUN checks it, without a warning. A conduit that carries more than
a default tree's worth of conduits above it is made larger in proportion to
its flow, so that no redesign needs more than the program allows.

Every value stays within its field of the data file: lengths and populations
within 16 bits, subsystems 1 to 20, names of at most 8 characters, all unique.
Up to 99 outfalls of at most 1000 conduits each, the names are those of the
1000-slot network (T01M000 for the first conduit of tree 1, OUT01 for its
outfall); larger networks number their manholes through (M0000000 for the
first conduit, O0000001 for the first outfall), names that differ only in
their digits.

The output depends on nothing but this script and its options: the same file
every time.

    python3 bench/gennet.py > NET.DAT
    python3 bench/gennet.py -o NET.DAT
    python3 bench/gennet.py --conduits 99980 --outfalls 20 -o NET100K.DAT
"""

import argparse
import math
import sys

DEFAULT_CONDUITS = 980
DEFAULT_OUTFALLS = 20  # 980 conduits and 20 outfalls: all 1000 slots
SUBSYSTEMS = 20  # the data file's layout holds no more
# A tree of the 1000-slot network: conduits with at most this many conduits
# upstream of them, themselves included, keep their shape's dimensions.
DEFAULT_TREE = 49
MAX_CONDUITS = 9999999  # numbered names take seven digits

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


def trunk_length(size):
    """The conduits of the trunk of an odd tree of SIZE conduits: half the tree
    in a small one (25 of 49), about its square root in a large one, so that
    the trunk and every lateral stay short enough for the inverts."""
    return min((size + 1) // 2, max(25, math.isqrt(size)))


def parent_of(tree, i, trunk):
    """The conduit of the same tree that conduit i drains into; None for the
    conduit at the outfall. It always comes before i."""
    if i == 0:
        return None
    if tree % 2 == 0:
        return (i - 1) // 2  # branched: two conduits meet at every manhole
    if i < trunk:
        return i - 1  # the trunk
    return i - trunk  # a lateral onto a trunk manhole, or the next conduit up a lateral


def tree_sizes(conduits, outfalls):
    """The conduits of each tree: the same number in every tree, the first
    trees taking one more where they do not share out evenly."""
    each, extra = divmod(conduits, outfalls)
    return [each + (1 if t < extra else 0) for t in range(outfalls)]


def namer(conduits, outfalls):
    """The names of a network's manholes: a function of the tree, the conduit's
    global number and its number in the tree (None for the outfall)."""
    if outfalls <= 99 and max(tree_sizes(conduits, outfalls)) <= 1000:
        def name(t, n, i):
            return "OUT{:02d}".format(t + 1) if i is None else "T{:02d}M{:03d}".format(t + 1, i)
    else:
        def name(t, n, i):
            return "O{:07d}".format(t + 1) if i is None else "M{:07d}".format(n)
    return name


def lines(conduits=DEFAULT_CONDUITS, outfalls=DEFAULT_OUTFALLS):
    yield "GRAVO"
    yield "BENCHMARK NETWORK - {} CONDUITS, {} OUTFALL{}, EVERY SHAPE".format(
        conduits, outfalls, "" if outfalls == 1 else "S")
    yield "11111"
    for word, fmt in (("INFI", "{:d}"), ("MANN", "{:.4f}"), ("FLPC", "{:d}")):
        for first in range(1, SUBSYSTEMS + 1, 5):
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

    name = namer(conduits, outfalls)
    n = 0  # the conduit's number in the whole network
    for t, size in enumerate(tree_sizes(conduits, outfalls)):
        yield "SUBSYSTEM {}".format(t % SUBSYSTEMS + 1)
        trunk = trunk_length(size)
        parent = [parent_of(t, i, trunk) for i in range(size)]
        # The conduits that drain through each conduit, itself included.
        upstream = [1] * size
        for i in range(size - 1, 0, -1):
            upstream[parent[i]] += upstream[i]
        # Manhole inverts: the outfall end of the tree lies lowest; every
        # conduit falls 0.40 to 1.90 along its length and drops 0.05 to 0.30
        # into the manhole below it.
        outfall_elev = 500.0 + 10 * (t % 50)
        up_elev = {}
        for i in range(size):
            p = parent[i]
            base = outfall_elev if p is None else up_elev[p] + 0.05 + 0.05 * ((i + t) % 6)
            up_elev[i] = base + 0.40 + 0.10 * ((3 * i + t) % 16)
        for i in range(size):
            p = parent[i]
            up = name(t, n, i)
            dn = name(t, None, None) if p is None else name(t, n - i + p, p)
            down_elev = (up_elev[p] + 0.05 + 0.05 * ((i + t) % 6)) if p is not None else outfall_elev
            word, dims = SHAPES[n % len(SHAPES)]
            if upstream[i] > DEFAULT_TREE:
                # Capacity grows as a dimension to the power 8/3.
                grow = (upstream[i] / DEFAULT_TREE) ** 0.375
                dims = tuple(int(round(d * grow)) for d in dims)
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
            n += 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-o", "--output", help="file to write (default: standard output)")
    ap.add_argument("--conduits", type=int, default=DEFAULT_CONDUITS,
                    help="conduits in the network (default: %(default)s)")
    ap.add_argument("--outfalls", type=int, default=DEFAULT_OUTFALLS,
                    help="outfalls, one tree each (default: %(default)s)")
    args = ap.parse_args()
    if args.outfalls < 1:
        ap.error("--outfalls must be at least 1")
    if not args.outfalls <= args.conduits <= MAX_CONDUITS:
        ap.error("--conduits must lie between the outfalls and {}".format(MAX_CONDUITS))
    text = "\n".join(lines(args.conduits, args.outfalls)) + "\n"
    if args.output:
        with open(args.output, "w", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
