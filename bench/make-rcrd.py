#!/usr/bin/env python3
"""Writes a synthetic rcrd record stream to standard output: a header line,
then records of four numbers t, |c~_1|^2, |c_1|^2, g_1, each written as the
simulator's streams write doubles by default (six significant digits, %g:
exponent notation below 1e-4 and from 1e6 up).

The default stream looks like a simulator's: t on a fixed step (a long run
passes 1e6 and is written 1e+06, 1.00001e+06, ...), the two squared
amplitudes in [0, 1] with a share of values below 1e-4 (3.2e-05), and g_1,
an unclamped estimate, negative about as often as not. --plain writes the
old benchmark stream instead: no sign and no exponent anywhere.
"""
import argparse
import math
import random
import sys


def g6(x):
    return "%g" % x


def simulator_records(args, rng):
    """Yields the records of a simulator-like stream."""
    for i in range(args.records):
        t = (args.t0_steps + i + 1) * args.dt
        c_tilde = rng.random()
        c = 0.5 + 0.5 * math.sin(phase_step(args) * i) * rng.random()
        # A share of small amplitudes, spread over several decades.
        if rng.random() < args.small_share:
            c_tilde = 10.0 ** rng.uniform(-9, -4)
        if rng.random() < args.small_share:
            c = 10.0 ** rng.uniform(-9, -4)
        g = rng.gauss(0.0, 1.0)
        if rng.random() >= args.negative_share:
            g = abs(g)
        else:
            g = -abs(g)
        yield "%s %s %s %s\n" % (g6(t), g6(c_tilde), g6(c), g6(g))


def plain_records(args, rng):
    """Yields the records of the plain stream: every number a plain decimal."""
    t = 0.0
    noise = 0.0
    for i in range(args.records):
        t += 0.001
        if args.correlation is not None:
            # |c_1|^2 as correlated noise about 1/2: an AR(1) series of lag-one
            # correlation r and unit variance, scaled into [0, 1].
            r = args.correlation
            noise = r * noise + math.sqrt(1.0 - r * r) * rng.gauss(0.0, 1.0)
            c = min(1.0, max(0.0, 0.5 + 0.1 * noise))
        else:
            c = 0.5 + 0.5 * math.sin(phase_step(args) * i) * rng.random()
        yield "%s %s %s %s\n" % (g6(t), g6(rng.random()), g6(c), g6(rng.random()))


def phase_step(args):
    """The |c_1|^2 signal's phase a record: 0.01 (a period of 628.3
    records) unless --period gives a whole number of records."""
    return 2.0 * math.pi / args.period if args.period else 0.01


def share(text):
    value = float(text)
    if not 0.0 <= value <= 1.0:
        raise argparse.ArgumentTypeError("%s is not a share between 0 and 1" % text)
    return value


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="make-rcrd.py",
        description=__doc__.split("\n\n")[0],
        epilog="example: make-rcrd.py 5600000 > data.rcrd (about 200 MB)")
    parser.add_argument("records", type=int, help="the number of records to write")
    parser.add_argument("seed", type=int, nargs="?", default=1,
                        help="the random generator's seed (default 1)")
    parser.add_argument("--plain", action="store_true",
                        help="plain decimals only: no sign, no exponent (the old stream)")
    parser.add_argument("--dt", type=float, default=0.001,
                        help="the step of t (default 0.001)")
    parser.add_argument("--t0-steps", type=int, default=998900000,
                        help="steps before the first record, so that t passes 1e6 "
                             "(default 998900000: at dt 0.001 t starts at 998900 and passes 1e6 after 1.1 million records)")
    parser.add_argument("--period", type=int, default=0,
                        help="the |c_1|^2 signal's period in records, so that lines of that many "
                             "values fit it (default: a phase of 0.01 a record, about 628.3 records)")
    parser.add_argument("--correlation", type=share, default=None,
                        help="with --plain: |c_1|^2 as correlated noise about 1/2, its lag-one "
                             "correlation this (an AR(1) series), for blocking analyses")
    parser.add_argument("--negative-share", type=share, default=0.5,
                        help="the share of records whose g_1 is negative (default 0.5)")
    parser.add_argument("--small-share", type=share, default=0.05,
                        help="the share of each squared amplitude below 1e-4 (default 0.05)")
    args = parser.parse_args(argv)
    if args.records < 0:
        parser.error("records must not be negative")
    if not args.dt > 0 or math.isinf(args.dt):
        parser.error("--dt must be a positive number")
    if args.t0_steps < 0:
        parser.error("--t0-steps must not be negative")
    return args


def main(argv):
    args = parse_arguments(argv)
    rng = random.Random(args.seed)
    records = plain_records(args, rng) if args.plain else simulator_records(args, rng)
    out = sys.stdout
    out.write("# t c_1_tilde_absq c_1_absq g_1\n")
    chunk = []
    for record in records:
        chunk.append(record)
        if len(chunk) == 10000:
            out.write("".join(chunk))
            chunk = []
    out.write("".join(chunk))
    out.flush()


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except BrokenPipeError:
        sys.exit(1)
