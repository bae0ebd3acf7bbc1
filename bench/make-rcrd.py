#!/usr/bin/env python3
"""Writes a synthetic rcrd record stream: a header line, then records of four
numbers (t, |c~_1|^2, |c_1|^2, g_1) written as the simulator's streams write
doubles by default (six significant digits).

usage: make-rcrd.py RECORDS [SEED] > data.rcrd
"""
import math
import random
import sys


def g6(x):
    return "%g" % x


def main():
    records = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = sys.stdout
    out.write("# t c_1_tilde_absq c_1_absq g_1\n")
    chunk = []
    t = 0.0
    for i in range(records):
        t += 0.001
        c = 0.5 + 0.5 * math.sin(0.01 * i) * rng.random()
        chunk.append("%s %s %s %s\n" % (g6(t), g6(rng.random()), g6(c), g6(rng.random())))
        if len(chunk) == 10000:
            out.write("".join(chunk))
            chunk = []
    out.write("".join(chunk))


if __name__ == "__main__":
    main()
