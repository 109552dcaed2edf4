#!/usr/bin/env python3
"""Writes a CSV table of pipes for gravo-import, for its growth figures.

The pipes run in chains of --chain (1000 by default), each chain falling to an
outfall of its own, as the trunks of a large network do. Every pipe and
manhole has a long asset ID (PIPE-0000001, MH-0000001, OUT-00001), so that
every manhole is given a generated name, and each end its coordinates, so
that the names file holds a place for every manhole. Inverts fall
downstream and every pipe is 50 feet long.

The output depends on nothing but this script and its options.

    python3 bench/genpipes.py --pipes 100000 -o PIPES.csv
"""

import argparse
import sys


def table(pipes, chain):
    yield "id,upnode,dnnode,up_invert,dn_invert,rise,n,length,population,up_x,up_y,dn_x,dn_y\n"
    manhole = 0
    for start in range(0, pipes, chain):
        count = min(chain, pipes - start)
        outfall = "OUT-{:05d}".format(start // chain + 1)
        y = 100.0 * (start // chain)
        for i in range(count):
            manhole += 1
            up = "MH-{:07d}".format(manhole)
            dn = outfall if i == count - 1 else "MH-{:07d}".format(manhole + 1)
            up_inv = 100.0 + 0.05 * (count - i)
            yield "PIPE-{:07d},{},{},{:.2f},{:.2f},12,0.013,50,{},{:.1f},{:.1f},{:.1f},{:.1f}\n".format(
                start + i + 1, up, dn, up_inv, up_inv - 0.05, 10 + i % 7, 50.0 * i, y, 50.0 * (i + 1), y)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pipes", type=int, default=1000)
    parser.add_argument("--chain", type=int, default=1000)
    parser.add_argument("-o", "--output")
    args = parser.parse_args()
    out = open(args.output, "w", newline="") if args.output else sys.stdout
    for line in table(args.pipes, args.chain):
        out.write(line)
    if args.output:
        out.close()


if __name__ == "__main__":
    main()
