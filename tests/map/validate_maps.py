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


def check_map(cwd, score, switches, map_name, mid_name):
    r = run([kantel] + switches + ["--map", score], cwd)
    if r.returncode != 0:
        return fail(f"{score} {switches}: kantel failed: {r.stdout!r}")
    with open(os.path.join(cwd, map_name), encoding="utf-8", errors="surrogateescape") as f:
        doc = json.load(f)
    errors = sorted(validator.iter_errors(doc), key=lambda e: list(e.path))
    for e in errors[:5]:
        fail(f"{score} {switches}: {list(e.path)}: {e.message}")
    # Every index points at what it names; offsets grow in file order.
    last = -1
    for ev in doc["events"]:
        if ev[0] >= len(doc["tracks"]) or ev[2] <= last:
            return fail(f"{score}: event {ev} out of order or of no track")
        last = ev[2]
        for i in (3, 6):
            if len(ev) > i and ev[i] >= len(doc["files"]):
                return fail(f"{score}: event {ev} names no file")
    listing = run([dump, "--map", map_name, mid_name], cwd)
    if listing.returncode != 0:
        return fail(f"{score} {switches}: kantel-dump --map: {listing.stderr!r}")
    text = listing.stdout.decode("utf-8", "replace")
    if " source " not in text or doc["files"][0] + ":" not in text:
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
