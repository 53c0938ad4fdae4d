#!/usr/bin/env python3
"""kantel-lsp on a big score: how long after the pause in typing its
diagnostics arrive, and how long a hover on a note takes, each against its
budget (100 ms and 20 ms on the development machine).

  bench/lsp_bench.py BUILD_DIR [--size BYTES] [--rounds N]

The score is bench/gen_scores.py's voices4 (about 1 MB by default). Each
round edits the score (a note changed at its end), waits for the
diagnostics, and hovers on a note in its middle. Times are wall-clock round
trips through the pipes, as an editor sees them; each hover is sent 0.3 s
after the diagnostics it follows, when the server is idle again. Prints medians, the 90th
percentiles and worst cases, and the ratio of each to its budget.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lsp", "tests"))
from lsp_client import Client  # noqa: E402

DEBOUNCE_MS = 200
THINK_S = 0.3


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--size", type=int, default=1 << 20)
    ap.add_argument("--rounds", type=int, default=20)
    args = ap.parse_args()
    work = tempfile.mkdtemp()
    subprocess.run([sys.executable, os.path.join(HERE, "gen_scores.py"), work, "--big", str(args.size),
                    "--small", "4096", "--controllers", "4096"], check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(work, "voices4.mml")
    text = open(path, encoding="utf-8").read()
    uri = "file://" + path
    c = Client(os.path.abspath(os.path.join(args.build, "lsp", "kantel-lsp")), ["--debounce=%d" % DEBOUNCE_MS], cwd=work)
    c.request("initialize", {"capabilities": {}})
    c.notify("initialized")
    c.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "kantel", "version": 1,
                                                       "text": text}})
    c.diagnostics(uri, timeout=60)
    lines = text.split("\n")
    # A note in the middle of the score: the first letter after the track name.
    mid = len(lines) // 2
    while not lines[mid].startswith(("A ", "B ")):
        mid += 1
    note = next(i for i, ch in enumerate(lines[mid]) if i > 1 and ch in "abcdefg")
    last = len(lines) - 2
    diag_ms, hover_ms = [], []
    for r in range(args.rounds):
        new = "c" if r % 2 == 0 else "d"
        c.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": r + 2},
            "contentChanges": [{"range": {"start": {"line": last, "character": len(lines[last]) - 1},
                                          "end": {"line": last, "character": len(lines[last])}},
                                "text": new}]})
        sent = time.perf_counter()
        while c.diagnostics(uri, timeout=60).get("version") != r + 2:
            pass
        diag_ms.append((time.perf_counter() - sent) * 1000 - DEBOUNCE_MS)
        # The hover comes as a user's would, a moment after the diagnostics,
        # when the server has laid out the new text's events and tokens.
        time.sleep(THINK_S)
        sent = time.perf_counter()
        h = c.request("textDocument/hover", {"textDocument": {"uri": uri},
                                              "position": {"line": mid, "character": note}})
        hover_ms.append((time.perf_counter() - sent) * 1000)
        assert "events" in h["result"]["contents"]["value"] or "key" in h["result"]["contents"]["value"], h
    c.request("shutdown")
    c.notify("exit")
    c.close()
    print("score: %s, %d bytes, %d lines; %d rounds" % (os.path.basename(path), len(text.encode()),
                                                         len(lines), args.rounds))
    for name, xs, budget in (("diagnostics after the pause", diag_ms, 100), ("hover on a note", hover_ms, 20)):
        med = statistics.median(xs)
        p90 = sorted(xs)[int(len(xs) * 0.9) - 1]
        print("%-28s median %6.1f ms, 90%% %6.1f ms, worst %6.1f ms; budget %d ms: "
              "median/budget %.2f, 90%%/budget %.2f, worst/budget %.2f"
              % (name, med, p90, max(xs), budget, med / budget, p90 / budget, max(xs) / budget))


if __name__ == "__main__":
    main()
