#!/usr/bin/env python3
"""Prints the benchmark's Markdown tables from the measurements of run.sh.

  report.py RESULTS.tsv --true SECONDS --cores N --runs N --warmup N --rounds N

RESULTS.tsv has a header line and one row per score: score, kantel's exit
status, source and output size in bytes, kantel's medians in seconds (one
per round, separated by commas), its peak resident memory in bytes,
abc2midi's medians (empty without an ABC twin), the floor's medians, and the
result of the note check. Empty fields were not measured. Times shown are
the median of the rounds; a ratio is taken within each round and the median
of those is shown, so that a machine whose speed drifts between rounds does
not tilt it. Standard library only.
"""

import argparse
import csv
import statistics
import sys


def size(n):
    if n >= 1 << 20:
        return "%.2f MiB" % (n / (1 << 20))
    if n >= 1 << 10:
        return "%.1f KiB" % (n / (1 << 10))
    return "%d B" % n


def ms(t):
    return "%.2f ms" % (t * 1000)


def rounds(field):
    """The per-round medians of a field, or None when it was not measured."""
    return [float(v) for v in field.split(",")] if field else None


def ratio(top, bottom):
    """The median over the rounds of top / bottom."""
    return statistics.median(t / b for t, b in zip(top, bottom))


class Score:
    def __init__(self, row):
        def num(key, kind):
            return kind(row[key]) if row.get(key) else None
        self.name = row["score"]
        self.ok = row["status"] == "0"
        self.status = row["status"]
        self.source = num("source", int)
        self.output = num("output", int)
        self.rss = num("rss", int)
        self.kantel_rounds = rounds(row.get("kantel"))
        self.abc2midi_rounds = rounds(row.get("abc2midi"))
        self.floor_rounds = rounds(row.get("floor"))
        self.kantel = statistics.median(self.kantel_rounds) if self.kantel_rounds else None
        self.abc2midi = (statistics.median(self.abc2midi_rounds)
                         if self.abc2midi_rounds else None)
        self.floor = statistics.median(self.floor_rounds) if self.floor_rounds else None
        self.notes = row.get("notes", "")

    def faster(self):
        """How many times faster than abc2midi kantel is."""
        return ratio(self.abc2midi_rounds, self.kantel_rounds)

    def over_floor(self):
        return ratio(self.kantel_rounds, self.floor_rounds)


def score_table(scores):
    lines = ["| score | source | output | kantel | kantel peak RSS | abc2midi "
             "| abc2midi/kantel | floor | kantel/floor |",
             "|---|---|---|---|---|---|---|---|---|"]
    for s in scores:
        if not s.ok:
            lines.append("| %s | %s | compile failed (exit status %s) "
                         "| | | | | | |" % (s.name, size(s.source), s.status))
            continue
        abc = ms(s.abc2midi) if s.abc2midi else "n/a"
        faster = "%.1fx" % s.faster() if s.abc2midi else "n/a"
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %.1fx |" % (
            s.name, size(s.source), size(s.output), ms(s.kantel),
            size(s.rss), abc, faster, ms(s.floor), s.over_floor()))
    return lines


def targets(scores, true_time):
    """Rows of (target, measured, PASS or FAIL)."""
    by_name = {s.name: s for s in scores}
    rows = []

    def check(text, name, measure):
        s = by_name.get(name)
        value = measure(s) if s and s.ok else None
        if value is None:
            rows.append((text, "not measured", "FAIL"))
        else:
            shown, ok = value
            rows.append((text, shown, "PASS" if ok else "FAIL"))

    def faster(s):
        if not s.abc2midi:
            return None
        r = s.faster()
        return "%.1fx" % r, r >= 5

    def near_floor(s):
        r = s.over_floor()
        return "%.1fx" % r, r <= 10

    def near_true(s):
        r = s.kantel / true_time
        return "%.1fx" % r, r <= 2

    def memory(s):
        r = s.rss / (s.source + s.output)
        return "%.2fx" % r, r <= 4

    check("voices4: kantel at least 5x faster than abc2midi", "voices4",
          faster)
    check("tracks26: kantel within 10x the floor", "tracks26", near_floor)
    check("small: kantel within 2x /bin/true", "small", near_true)
    # A few kilobytes of data are dwarfed by the process's own baseline, so
    # the memory target applies to the large scores only.
    for s in scores:
        if s.name != "small":
            check("%s: peak memory at most 4x (source + output)" % s.name,
                  s.name, memory)
    return rows


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("results")
    p.add_argument("--true", type=float, required=True)
    p.add_argument("--cores", required=True)
    p.add_argument("--runs", required=True)
    p.add_argument("--warmup", required=True)
    p.add_argument("--rounds", required=True)
    args = p.parse_args(argv)
    with open(args.results, newline="") as f:
        scores = [Score(row) for row in csv.DictReader(f, delimiter="\t")]

    print("kantel benchmark on %s cores: medians of %s runs after %s warm-up "
          "runs, in %s rounds; ratios are the median of the rounds' ratios"
          % (args.cores, args.runs, args.warmup, args.rounds))
    print("process start floor (/bin/true): %s" % ms(args.true))
    print()
    print("\n".join(score_table(scores)))
    print()
    print("| target | measured | result |")
    print("|---|---|---|")
    for row in targets(scores, args.true):
        print("| %s | %s | %s |" % row)
    checks = [s for s in scores if s.notes]
    if checks:
        print()
        for s in checks:
            print("- %s against abc2midi: %s" % (s.name, s.notes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
