#!/usr/bin/env python3
"""The README's reference tables of commands are made from doc/commands.json.

  command_tables.py --check   fails, naming the table, where the README differs
  command_tables.py --write   rewrites those tables in README.md from the data

Each section of the data names the heading its table stands under; the table
is the first one after that heading. Only the standard library is used.
"""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def render(section):
    cols = section["columns"]
    lines = ["| " + " | ".join(cols) + " |", "|" + "---|" * len(cols)]
    for row in section["rows"]:
        if len(row["cells"]) != len(cols):
            raise SystemExit("%s: a row of %d cells in a table of %d columns: %s"
                             % (section["heading"], len(row["cells"]), len(cols), row["cells"]))
        lines.append("| " + " | ".join(row["cells"]) + " |")
    return lines


def table_span(lines, heading):
    """The first and one past the last line of the table under `heading`."""
    marks = ("### " + heading, "## " + heading)
    start = next((i for i, l in enumerate(lines) if l in marks), None)
    if start is None:
        return None
    i = start + 1
    while i < len(lines) and not lines[i].startswith("|"):
        if lines[i].startswith(("## ", "### ")):
            return None
        i += 1
    end = i
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    return (i, end) if end > i else None


def check_names(data):
    """Every name a row documents is documented once."""
    seen = {}
    for s in data["sections"]:
        for row in s["rows"]:
            for name in row.get("names", []):
                if name in seen:
                    raise SystemExit("'%s' is documented twice: %s and %s"
                                     % (name, seen[name], row["cells"][0]))
                seen[name] = row["cells"][0]


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "--check"
    with open(os.path.join(ROOT, "doc", "commands.json"), encoding="utf-8") as f:
        data = json.load(f)
    check_names(data)
    path = os.path.join(ROOT, "README.md")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    wrong = []
    for s in data["sections"]:
        span = table_span(lines, s["heading"])
        if span is None:
            wrong.append("no table under the heading '%s'" % s["heading"])
            continue
        want = render(s)
        if lines[span[0]:span[1]] != want:
            wrong.append("the table under '%s' differs from doc/commands.json" % s["heading"])
            lines[span[0]:span[1]] = want
    if mode == "--write":
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        return 0
    for w in wrong:
        print(w)
    if wrong:
        print("(doc/command_tables.py --write makes the README's tables from the data)")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
