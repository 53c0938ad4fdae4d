#!/usr/bin/env python3
"""Prints the benchmark's Markdown report from the measurements of run.sh.

  report.py RESULTS.tsv --machine TEXT --cores N --runs N --warmup N
            --rounds N [--readme README.md]

RESULTS.tsv holds one measurement per line: a key and its value. Times are
the per-round medians in seconds, separated by commas. A time shown is the
median of its rounds; a ratio is taken within each round (both commands
were timed one after another), and the median of the rounds' ratios is
shown with their range, so that a machine whose speed drifts between rounds
does not tilt it. With --readme the report also replaces the part of the
README between its two benchmark markers. Standard library only.
"""

import argparse
import statistics
import sys

BEGIN = "<!-- benchmark report: written by bench/run.sh --readme -->"
END = "<!-- end of the benchmark report -->"


def size(n):
    if n >= 1 << 20:
        return "%.2f MiB" % (n / (1 << 20))
    if n >= 1 << 10:
        return "%.1f KiB" % (n / (1 << 10))
    return "%d B" % n


def ms(t):
    return "%.2f ms" % (t * 1000)


class Results:
    def __init__(self, path):
        self.values = {}
        with open(path) as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition("\t")
                self.values[key] = value

    def text(self, key):
        return self.values.get(key) or None

    def number(self, key):
        v = self.text(key)
        return int(v) if v else None

    def rounds(self, key):
        v = self.text(key)
        return [float(x) for x in v.split(",")] if v else None

    def time(self, key):
        r = self.rounds(key)
        return statistics.median(r) if r else None

    def ratio(self, top, bottom):
        """The per-round ratios top / bottom, or None unless both were timed."""
        a, b = self.rounds(top), self.rounds(bottom)
        if not a or not b:
            return None
        return [x / y for x, y in zip(a, b)]


def shown(ratios):
    """A ratio as its median over the rounds and, with several rounds, its
    range."""
    m = statistics.median(ratios)
    if len(ratios) == 1:
        return "%.2fx" % m
    return "%.2fx (%.2f-%.2f)" % (m, min(ratios), max(ratios))


SCORES = ("voices4", "tracks26", "small", "controllers", "tune")
DUMPS = ("d1", "d10", "d30")


def table_head(*columns):
    """The two lines that begin a Markdown table."""
    return ["| " + " | ".join(columns) + " |", "|" + "---|" * len(columns)]


def score_table(res):
    lines = table_head("score", "source", "output", "kantel", "peak RSS", "kantel/floor",
                       "--map/plain", "abc2midi/kantel")
    for s in SCORES:
        status = res.text("status." + s)
        if status is None:
            continue
        if status != "0":
            lines.append("| %s | %s | compile failed (exit status %s) | | | | | |"
                         % (s, size(res.number("source." + s)), status))
            continue
        floor = res.ratio("kantel." + s, "floor." + s)
        mapped = res.ratio("map." + s, "kantel." + s)
        abc = res.ratio("abc2midi." + s, "kantel." + s)
        tunes = res.number("tunes." + s)
        abc_text = shown(abc) if abc else "n/a"
        if abc and tunes and tunes > 1:
            abc_text += " in %d tunes" % tunes
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
            s, size(res.number("source." + s)), size(res.number("output." + s)),
            ms(res.time("kantel." + s)), size(res.number("rss." + s)),
            shown(floor) if floor else "n/a", shown(mapped) if mapped else "n/a",
            abc_text))
    return lines


def dump_memory(res, kind, d):
    """The memory kantel-dump takes for file d beyond what it takes for the
    smallest file, as a multiple of the file's size; None when not measured."""
    rss, base = res.number("rss_%s.%s" % (kind, d)), res.number("rss_%s.base" % kind)
    whole = res.number("size." + d)
    if rss is None or base is None or not whole:
        return None
    return max(rss - base, 0) / whole


def dump_table(res):
    lines = table_head("file", "events", "midicsv", "kantel-dump", "midicsv/kantel-dump",
                       "--svg", "midicsv/--svg", "memory (listing, --svg) / file")
    for d in DUMPS:
        file_size = res.number("size." + d)
        if file_size is None:
            continue
        listing = res.ratio("midicsv." + d, "dump." + d)
        svg = res.ratio("midicsv." + d, "svg." + d)
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %.2fx, %.2fx |" % (
            size(file_size), res.number("events." + d), ms(res.time("midicsv." + d)),
            ms(res.time("dump." + d)), shown(listing) if listing else "n/a",
            ms(res.time("svg." + d)), shown(svg) if svg else "n/a",
            dump_memory(res, "dump", d), dump_memory(res, "svg", d)))
    return lines


def targets(res):
    """Rows of (target, measured, PASS or FAIL): a ratio's median is what a
    target is held against."""
    rows = []

    def check(text, ratios, ok):
        if not ratios:
            rows.append((text, "not measured", "FAIL"))
        else:
            rows.append((text, shown(ratios), "PASS" if ok(statistics.median(ratios)) else "FAIL"))

    check("tune (one tune, the largest abc2midi completes): at least 10x faster than abc2midi",
          res.ratio("abc2midi.tune", "kantel.tune"), lambda r: r >= 10)
    for s in ("voices4", "tracks26"):
        check("%s: within 2.5x the static floor" % s, res.ratio("kantel." + s, "floor." + s),
              lambda r: r <= 2.5)
    check("controllers: within 5x the static floor",
          res.ratio("kantel.controllers", "floor.controllers"), lambda r: r <= 5)
    for s in ("voices4", "tracks26"):
        check("%s: --map within 1.3x a plain compile" % s, res.ratio("map." + s, "kantel." + s),
              lambda r: r <= 1.3)
    for s in ("voices4", "tracks26"):
        check("%s: compiled in the browser (WebAssembly, Chromium) within 2x the program" % s,
              res.ratio("browser." + s, "kantel." + s), lambda r: r <= 2)
    for d in DUMPS:
        file_size = size(res.number("size." + d) or 0)
        check("%s file: kantel-dump's listing at least as fast as midicsv" % file_size,
              res.ratio("midicsv." + d, "dump." + d), lambda r: r >= 1)
        check("%s file: kantel-dump --svg at least as fast as midicsv" % file_size,
              res.ratio("midicsv." + d, "svg." + d), lambda r: r >= 1)
        for kind in ("dump", "svg"):
            grown = dump_memory(res, kind, d)
            check("%s file: kantel-dump%s memory at most 2x the file"
                  % (file_size, " --svg" if kind == "svg" else ""),
                  None if grown is None else [grown], lambda r: r <= 2)
    check("small: within 1.3x the static process start", res.ratio("kantel.small", "start"),
          lambda r: r <= 1.3)
    for s in ("voices4", "tracks26", "controllers"):
        rss, src, out = (res.number(k + "." + s) for k in ("rss", "source", "output"))
        check("%s: peak memory at most 4x (source + output)" % s,
              [rss / (src + out)] if rss and src and out else None, lambda r: r <= 4)
    return rows


def report(res, args):
    out = ["A run on %s (%s cores): medians of %s runs after %s warm-up runs, in %s "
           "rounds; each ratio is the median of the rounds' ratios, with their range."
           % (args.machine, args.cores, args.runs, args.warmup, args.rounds),
           "The floor and the process start are static programs (%s), linked as kantel is."
           % res.text("linking"),
           "", "process start: %s" % ms(res.time("start") or 0), ""]
    out += score_table(res)
    out += ["", "kantel-dump against midicsv on the same files (the 4-voice piece); its memory "
            "is the peak beyond its peak on the smallest file (%s for the listing):"
            % size(res.number("rss_dump.base") or 0), ""]
    out += dump_table(res)
    out += [""] + table_head("target", "measured", "result")
    out += ["| %s | %s | %s |" % row for row in targets(res)]
    notes = [(s, res.text("notes." + s)) for s in SCORES if res.text("notes." + s)]
    if notes:
        out.append("")
        out += ["- %s against abc2midi: %s" % pair for pair in notes]
    for s in SCORES:
        if res.time("browser." + s):
            out.append("- %s compiled in the browser: %s (the program: %s)"
                       % (s, ms(res.time("browser." + s)), ms(res.time("kantel." + s))))
    if res.text("tune_systems"):
        out.append("- tune: %s four-bar systems, the most abc2midi completes as one tune"
                   % res.text("tune_systems"))
    return "\n".join(out)


def write_readme(path, text):
    with open(path) as f:
        readme = f.read()
    head, found, rest = readme.partition(BEGIN)
    _, found_end, tail = rest.partition(END)
    if not found or not found_end:
        print("%s has no benchmark markers; not written" % path, file=sys.stderr)
        return
    with open(path, "w") as f:
        f.write(head + BEGIN + "\n" + text + "\n" + END + tail)


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("results")
    p.add_argument("--machine", required=True)
    p.add_argument("--cores", required=True)
    p.add_argument("--runs", required=True)
    p.add_argument("--warmup", required=True)
    p.add_argument("--rounds", required=True)
    p.add_argument("--readme")
    args = p.parse_args(argv)
    text = report(Results(args.results), args)
    print(text)
    if args.readme:
        write_readme(args.readme, text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
