#!/usr/bin/env python3
"""Writes the largest four-voice score whose ABC twin abc2midi compiles as
one tune.

  largest_tune.py OUTDIR [--seed N]

abc2midi gives up on a tune once one of its tracks passes its own size
limit, so the long benchmark scores are split into several tunes for it.
A comparison on one tune needs the longest tune it completes: the number of
four-bar systems is searched by bisection, running abc2midi on each try.
Writes OUTDIR/tune.mml and OUTDIR/tune.abc and prints the number of systems.
Standard library only (and abc2midi on the PATH).
"""

import argparse
import os
import subprocess
import sys
import tempfile

import gen_scores as g


def completes(voices, systems, scratch):
    """Whether abc2midi writes a whole file for a tune of `systems` systems."""
    abc = os.path.join(scratch, "try.abc")
    out = os.path.join(scratch, "try1.mid")
    if os.path.exists(out):
        os.remove(out)
    g.write(abc, g.abc_tune(voices, "one tune", 1, 0, systems))
    run = subprocess.run(["abc2midi", "try.abc", "-silent"], cwd=scratch,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return run.returncode == 0 and os.path.exists(out)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("outdir")
    p.add_argument("--seed", type=int, default=20240901)
    args = p.parse_args(argv)
    voices = g.make_piece(4, args.seed)
    with tempfile.TemporaryDirectory() as scratch:
        lo, hi = 1, 64
        if not completes(voices, lo, scratch):
            print("abc2midi completes no tune", file=sys.stderr)
            return 1
        while completes(voices, hi, scratch):
            lo, hi = hi, hi * 2
            if hi > 1 << 16:
                break
        while hi - lo > 1:  # lo completes, hi does not
            mid = (lo + hi) // 2
            if completes(voices, mid, scratch):
                lo = mid
            else:
                hi = mid
    os.makedirs(args.outdir, exist_ok=True)
    g.write(os.path.join(args.outdir, "tune.mml"),
            g.mml_systems(voices, "one tune", lo))
    g.write(os.path.join(args.outdir, "tune.abc"),
            g.abc_tune(voices, "one tune", 1, 0, lo))
    print(lo)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
