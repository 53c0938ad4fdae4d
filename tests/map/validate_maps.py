#!/usr/bin/env python3
"""Maps written by kantel --map, checked against the documented schema and
read back by kantel-dump --map, through the real binaries in a fresh
temporary directory.

usage: validate_maps.py KANTEL KANTEL_DUMP SOURCE_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:  # .ci/run installs it; a bare machine skips the test
    print("python3-jsonschema is not installed")
    sys.exit(77)

kantel, dump, source_dir = sys.argv[1:4]
with open(os.path.join(source_dir, "doc", "source-map.schema.json")) as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True)


def decode_problem(doc):
    """What is wrong with the numbers of a map the schema accepts, or None."""
    size = sum(sum(f["lines"]) for f in doc["files"])
    for i, t in enumerate(doc["tracks"]):
        why = track_problem(t, size)
        if why:
            return f"track {i + 1}: {why}"
    return None


def track_problem(t, size):
    count = len(t["events"])
    unplaced = t["unplaced"]
    if any(b <= a for a, b in zip(unplaced, unplaced[1:])) or any(
            n < 0 or n >= count for n in unplaced):
        return f"unplaced events not ascending or out of range: {unplaced}"
    unplaced = set(unplaced)
    if count - 1 not in unplaced:
        return "the end of the track has a place"
    place = 0
    for n, delta in enumerate(t["events"]):
        if n in unplaced:
            if delta != 0:
                return f"unplaced event {n} has a place delta"
            continue
        place += delta
        if not 0 <= place < size:
            return f"event {n} at place {place}, the files have {size} bytes"
    calls = t["calls"]
    if len(calls) % 2:
        return "an odd count of call numbers"
    event = place = 0
    for k in range(0, len(calls), 2):
        if k and calls[k] <= 0:
            return f"calls not ascending at {k}"
        event += calls[k]
        place += calls[k + 1]
        if not 0 <= event < count or event in unplaced:
            return f"a call of event {event}, which has no place"
        if not 0 <= place < size:
            return f"a call at place {place}, the files have {size} bytes"
    return None


def check_map(cwd, score, switches, map_name, mid_name):
    r = run([kantel] + switches + ["--map", score], cwd)
    if r.returncode != 0:
        return fail(f"{score} {switches}: kantel failed: {r.stdout!r}")
    with open(os.path.join(cwd, map_name), encoding="utf-8", errors="surrogateescape") as f:
        doc = json.load(f)
    errors = sorted(validator.iter_errors(doc), key=lambda e: list(e.path))
    for e in errors[:5]:
        fail(f"{score} {switches}: {list(e.path)}: {e.message}")
    if errors:
        return
    why = decode_problem(doc)
    if why:
        return fail(f"{score} {switches}: {why}")
    listing = run([dump, "--map", map_name, mid_name], cwd)
    if listing.returncode != 0:
        return fail(f"{score} {switches}: kantel-dump --map: {listing.stderr!r}")
    text = listing.stdout.decode("utf-8", "replace")
    if " source " not in text or doc["files"][0]["name"] + ":" not in text:
        fail(f"{score} {switches}: the listing has no source column")
    svg = run([dump, "--svg", "--map", map_name, mid_name], cwd)
    if svg.returncode != 0 or (b"<title>" in svg.stdout and b", at " not in svg.stdout
                               and b", first at " not in svg.stdout):
        fail(f"{score} {switches}: the piano roll's tooltips have no place")
    # A map read beside another file is refused.
    other = run([dump, "--map", map_name, "other.mid"], cwd)
    if other.returncode == 0 and os.path.exists(os.path.join(cwd, "other.mid")):
        fail(f"{score}: a map for another file was accepted")


with tempfile.TemporaryDirectory(prefix="kantel-map-") as tmp:
    examples = os.path.join(source_dir, "examples")
    for name in os.listdir(examples):
        shutil.copy(os.path.join(examples, name), tmp)
    with open(os.path.join(tmp, "other.mml"), "w") as f:
        f.write("A o5 cdefgab\n")
    run([kantel, "other.mml"], tmp)
    for score in sorted(os.listdir(examples)):
        if not score.endswith(".mml") or score.endswith("-drums.mml"):
            continue
        stem = score[:-4]
        check_map(tmp, score, [], stem + ".map.json", stem + ".mid")
        check_map(tmp, score, ["-f"], stem + ".map.json", stem + ".mid")

sys.exit(1 if failures else 0)
