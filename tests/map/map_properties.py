#!/usr/bin/env python3
"""Source maps over random scores, read as doc/source-map.md describes them
and nothing of kantel's own code: every event of the MIDI file is paired with
the byte of the score its place names, and that byte must be the command that
writes such an event.

The scores have include files under several spellings (beside the includer,
through -I, with ./, // and ..), macros defined in include files and macros
calling macros, loops, ties, chords, held notes, sub-parts, channel changes
while notes sound, the mute switch, comments, continuation lines, tabs,
CRLF line ends, texts in UTF-8 and Shift-JIS, and files whose text ends at a
Ctrl-Z with more bytes after it.

usage: map_properties.py KANTEL [SCORES [SEED]]
KANTEL_MAP_PROPERTY_SCORES and KANTEL_MAP_PROPERTY_SEED do the same.
"""

import json
import os
import random
import subprocess
import sys
import tempfile

kantel = sys.argv[1]
scores = int(sys.argv[2] if len(sys.argv) > 2 else
             os.environ.get("KANTEL_MAP_PROPERTY_SCORES", "300"))
seed = int(sys.argv[3] if len(sys.argv) > 3 else
           os.environ.get("KANTEL_MAP_PROPERTY_SEED", "31"))

# ---------------------------------------------------------------- the scores

SEMITONE = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


class Score:
    """One random score: its files by path, and the arguments of the run."""

    def __init__(self, rng):
        self.rng = rng
        self.files = {}
        self.args = ["-I", "lib"]

    def pick(self, *choices):
        return self.rng.choice(choices)

    def gap(self):
        return self.pick(" ", " ", "\t", " \t ", "  ")

    def note(self):
        return (self.pick(*SEMITONE) + self.pick("", "", "", "+", "-") +
                self.pick("", "4", "8", "16", "2", "4.", "%12"))

    def element(self, macros):
        r = self.rng.randrange(16)
        if r == 0:
            return "r" + self.pick("", "4", "8")
        if r == 1:
            return self.note() + "&" + self.note()
        if r == 2:  # a tie across a change of channel
            return self.note() + "& C" + str(self.rng.randint(1, 16)) + " " + self.note()
        if r == 3:
            return "c0e0" + self.note()
        if r == 4:  # a held note; its end falls in a later element
            return self.note() + ",," + str(self.rng.randint(-30, -1))
        if r == 5:
            return self.note() + ",90," + str(self.rng.randint(-4, 4))
        if r == 6:
            return "C" + str(self.rng.randint(1, 16))
        if r == 7:
            return self.pick("@" + str(self.rng.randint(0, 127)),
                             "y91," + str(self.rng.randint(0, 127)),
                             "v" + str(self.rng.randint(0, 127)),
                             "E" + str(self.rng.randint(0, 127)),
                             "p" + str(self.rng.randint(0, 127)),
                             "w" + str(self.rng.randint(0, 127)), "o3", "o4", "o5",
                             "t" + str(self.rng.randint(60, 200)), "BT3,4", "s",
                             'WT"t\\x41"')
        if r == 8 and macros:
            return self.pick(*macros)
        if r == 9:
            return "[" + self.phrase(2, macros) + "]" + self.pick("", "2", "3")
        if r == 10:
            return "=1 " + self.note() + " =0"
        return self.note()

    def phrase(self, n, macros):
        return self.gap().join(self.element(macros) for _ in range(self.rng.randint(1, n)))

    def text_line(self, letter, macros):
        line = letter + self.gap() + self.phrase(4, macros)
        r = self.rng.randrange(8)
        if r == 0:
            line += self.gap() + "; a comment"
        elif r == 1:
            line += " /* a comment */" + self.gap() + self.note()
        elif r == 2:  # a continuation line, its text indented
            line += self.gap() + "\\\n" + self.pick("", "\t", "  ") + self.phrase(2, macros)
        if self.rng.randrange(4) == 0:
            line = self.pick("\t", "  ") + line
        return line

    def track_lines(self, macros, count):
        lines = []
        for _ in range(count):
            letter = self.pick("A", "B", "C", "D")
            lines.append(self.text_line(letter, macros))
            if self.rng.randrange(3) == 0:
                lines.append(self.text_line(str(self.rng.randint(1, 3)) + letter, macros))
        return lines

    def text_of(self, lines, encoding_text):
        """The lines with their line ends, an encoded text, maybe a Ctrl-Z."""
        body = b""
        for line in lines:
            body += line.encode("ascii") + self.pick(b"\n", b"\n", b"\r\n")
        if encoding_text:
            body += b"A WT\"" + encoding_text + b"\" c\n"
        if self.rng.randrange(4) == 0:
            body += b"\x1a" + self.pick(b"", b"A cdef\n", b"B g\r\n\x1azz\nC e")
        return body

    def make(self):
        rng = self.rng
        # inc/x1.mml defines $c and includes x2.mml beside it.
        x2 = self.track_lines([], rng.randint(1, 3))
        x1 = ["$c " + self.phrase(2, [])]
        x1 += ['#include "' + self.pick("x2.mml", "./x2.mml", "../inc/x2.mml") + '"']
        x1 += self.track_lines(["$c"], rng.randint(0, 3))
        lib = self.track_lines([], rng.randint(1, 2))
        main = []
        if rng.randrange(3) == 0:
            main.append(self.pick("", "\t") + '#title "x"')
        main.append("$a " + self.phrase(2, []))
        main.append("$b [" + self.phrase(1, ["$a"]) + "]2 $a")
        main.append('#include "' + self.pick("inc/x1.mml", "./inc/x1.mml") + '"')
        macros = ["$a", "$b", "$c"]
        spellings = ["inc/x1.mml", "./inc/x1.mml", "inc//x1.mml", "inc/../inc/x1.mml",
                     "inc/x2.mml", "y.mml", "lib/y.mml", "./lib/y.mml"]
        for _ in range(rng.randint(1, 4)):
            main += self.track_lines(macros, rng.randint(1, 3))
            if rng.randrange(2) == 0:
                main.append('#include "' + self.pick(*spellings) + '"')
        self.files["song.mml"] = self.text_of(main, self.pick(None, b"\xc3\xa9"))
        self.files["inc/x1.mml"] = self.text_of(x1, self.pick(None, b"\x83\x5c"))
        self.files["inc/x2.mml"] = self.text_of(x2, None)
        self.files["lib/y.mml"] = self.text_of(lib, self.pick(None, b"\xe3\x81\x82"))
        if rng.randrange(4) == 0:
            self.args.append("-f")
        return self


# ----------------------------------------------------------- the MIDI file


def vlq(data, at):
    value = 0
    while True:
        b = data[at]
        at += 1
        value = (value << 7) | (b & 0x7F)
        if b < 0x80:
            return value, at


def decode_midi(data):
    """The tracks of a Standard MIDI File: each a list of (step, bytes)."""
    assert data[:4] == b"MThd", "no MThd"
    at = 8 + int.from_bytes(data[4:8], "big")
    tracks = []
    while at < len(data):
        assert data[at:at + 4] == b"MTrk", "no MTrk"
        end = at + 8 + int.from_bytes(data[at + 4:at + 8], "big")
        at += 8
        events, step, status = [], 0, 0
        while at < end:
            delta, at = vlq(data, at)
            step += delta
            first = data[at]
            if first == 0xFF:
                length, body = vlq(data, at + 2)
                events.append((step, data[at:body + length]))
                at = body + length
                status = 0
                continue
            if first in (0xF0, 0xF7):
                length, body = vlq(data, at + 1)
                events.append((step, data[at:body + length]))
                at = body + length
                status = 0
                continue
            if first & 0x80:
                status = first
                at += 1
            assert status, "a data byte without a status"
            size = 1 if status >> 4 in (0xC, 0xD) else 2
            events.append((step, bytes([status]) + data[at:at + size]))
            at += size
        tracks.append(events)
    return tracks


# ------------------------------------------------------------------ the map


class Map:
    """A map read as doc/source-map.md describes it."""

    def __init__(self, doc):
        assert doc["format"] == "kantel-source-map" and doc["version"] == 2, "not version 2"
        self.files = doc["files"]
        self.starts = []  # place of each file's first byte
        place = 0
        for f in self.files:
            self.starts.append(place)
            place += sum(f["lines"])
        self.size = place
        self.tracks = []
        for t in doc["tracks"]:
            unplaced = set(t["unplaced"])
            places, place = [], 0
            for n, delta in enumerate(t["events"]):
                if n in unplaced:
                    assert delta == 0, f"unplaced event {n} has a delta"
                    places.append(None)
                    continue
                place += delta
                places.append(place)
            calls, event, call = {}, 0, 0
            numbers = t["calls"]
            for k in range(0, len(numbers), 2):
                event += numbers[k]
                call += numbers[k + 1]
                calls[event] = call
            self.tracks.append((t["name"], places, calls, t["steps"]))

    def where(self, place):
        """(file index, byte offset in it, line, column) of a place."""
        for i in reversed(range(len(self.files))):
            if place >= self.starts[i]:
                break
        offset = place - self.starts[i]
        line, left = 1, offset
        for length in self.files[i]["lines"]:
            if left < length:
                break
            left -= length
            line += 1
        return i, offset, line, left + 1


# ---------------------------------------------------------------- the checks


def line_lengths(data):
    lengths, at = [], 0
    while at < len(data):
        lf = data.find(b"\n", at)
        nxt = len(data) if lf < 0 else lf + 1
        lengths.append(nxt - at)
        at = nxt
    return lengths


def number_at(text, at):
    end = at
    while end < len(text) and text[end:end + 1].isdigit():
        end += 1
    return int(text[at:end]) if end > at else None


def pitch_class_at(text, at):
    letter = chr(text[at])
    if letter not in SEMITONE:
        return None
    alteration = {ord("+"): 1, ord("-"): -1}.get(text[at + 1] if at + 1 < len(text) else 0, 0)
    return (SEMITONE[letter] + alteration) % 12


def line_start(text, at):
    """The first byte of the logical line's text: back over the physical
    lines that a trailing backslash joined, then past the indentation."""
    start = text.rfind(b"\n", 0, at) + 1
    while start > 0 and text[:start - 1].rstrip(b"\r").endswith(b"\\"):
        start = text.rfind(b"\n", 0, start - 1) + 1
    while text[start:start + 1] in (b" ", b"\t"):
        start += 1
    return start


class Checker:
    def __init__(self, score, cwd):
        self.score, self.cwd = score, cwd
        self.problems = []

    def fail(self, what):
        self.problems.append(what)

    def check(self, midi, doc):
        try:
            m = Map(doc)
        except (AssertionError, KeyError, TypeError) as e:
            return self.fail(f"the map does not read: {e}")
        self.texts = []
        self.check_files(m)
        if len(m.tracks) != len(midi):
            return self.fail(f"{len(m.tracks)} tracks in the map, {len(midi)} in the file")
        for t, (events, track) in enumerate(zip(midi, m.tracks)):
            self.check_track(m, t, events, track)

    def check_files(self, m):
        names = [f["name"] for f in m.files]
        if names[0] != "song.mml":
            self.fail(f"files[0] is {names[0]!r}")
        seen = {}
        for f in m.files:
            path = os.path.join(self.cwd, f["name"])
            if not os.path.isfile(path):
                self.fail(f"{f['name']!r} names no file")
                self.texts.append(None)
                continue
            real = os.path.realpath(path)
            if real in seen:
                self.fail(f"{f['name']!r} and {seen[real]!r} are one file")
            seen[real] = f["name"]
            if f["name"] != os.path.relpath(real, self.cwd):
                self.fail(f"{f['name']!r} is not named from the working directory")
            with open(path, "rb") as data:
                text = data.read()
            self.texts.append(text)
            if f["lines"] != line_lengths(text):
                self.fail(f"{f['name']}: lines {f['lines']}, the file has {line_lengths(text)}")

    def byte_of(self, m, place):
        i, offset, line, column = m.where(place)
        return self.texts[i], offset, f"{m.files[i]['name']}:{line}:{column}"

    def check_track(self, m, t, events, track):
        name, places, calls, steps = track
        if len(places) != len(events):
            return self.fail(f"track {t}: {len(places)} events in the map, {len(events)} in the file")
        if events and steps != events[-1][0]:
            self.fail(f"track {t}: steps {steps}, last event at {events[-1][0]}")
        sounding = {}  # (channel, key) -> places of the notes that sound
        for n, ((step, data), place) in enumerate(zip(events, places)):
            what = f"track {t} event {n} ({data.hex(' ')} at {step})"
            if place is None:
                if not self.may_be_unplaced(data):
                    self.fail(f"{what} has no place")
                continue
            if not 0 <= place < m.size:
                self.fail(f"{what}: place {place} outside the files")
                continue
            text, offset, at = self.byte_of(m, place)
            what += f" at {at}"
            if text is None:
                continue  # in a file the map cannot name: said above
            end = text.find(b"\x1a")
            if 0 <= end <= offset:
                self.fail(f"{what}: after the Ctrl-Z that ends the file's text")
                continue
            self.check_command(what, data, text, offset, place, sounding)
            self.check_call(m, what, n in calls, calls.get(n), text, offset)
        for (channel, key), left in sounding.items():
            if left:
                self.fail(f"track {t}: key {key} on channel {channel + 1} never ends")

    @staticmethod
    def may_be_unplaced(data):
        # The end of the track, and the empty title and copyright no
        # directive wrote.
        return data[:2] in (b"\xff\x2f", b"\xff\x03", b"\xff\x02")

    def check_command(self, what, data, text, offset, place, sounding):
        kind = data[0] >> 4 if data[0] < 0xF0 else data[0]
        byte = chr(text[offset])
        if kind in (8, 9):
            key = (data[0] & 0x0F, data[1])
            if pitch_class_at(text, offset) != data[1] % 12:
                return self.fail(f"{what}: {byte!r} is not the note of key {data[1]}")
            if kind == 9 and data[2] > 0:
                sounding.setdefault(key, []).append(place)
            elif place in sounding.get(key, []):
                sounding[key].remove(place)
            else:
                self.fail(f"{what}: no note of this key sounds on this channel from here")
        elif kind == 0xC:
            if byte == "@" and number_at(text, offset + 1) != data[1]:
                self.fail(f"{what}: the program is not {data[1]}")
            elif byte not in "@=":
                self.fail(f"{what}: a program change at {byte!r}")
        elif kind == 0xB:
            expected = {91: "y", 7: "v=", 11: "E=", 10: "p="}.get(data[1], "=")
            if byte not in expected:
                self.fail(f"{what}: controller {data[1]} at {byte!r}")
        elif data[:2] == b"\xff\x51":
            if byte != "t":
                self.fail(f"{what}: a tempo at {byte!r}")
        elif data[:2] == b"\xff\x58":
            if text[offset:offset + 2] != b"BT":
                self.fail(f"{what}: a meter at {byte!r}")
        elif data[:2] == b"\xff\x01":
            if text[offset:offset + 2] != b"WT":
                self.fail(f"{what}: a text at {byte!r}")
        elif data[:2] == b"\xff\x03":
            if text[offset:offset + 6] != b"#title":
                self.fail(f"{what}: a title at {byte!r}")
        else:
            self.fail(f"{what}: not an event this score writes")

    def check_call(self, m, what, called, call, text, offset):
        in_definition = text[line_start(text, offset):][:1] == b"$"
        if not called:
            if in_definition:
                self.fail(f"{what}: in a macro's definition, and no call")
            return
        if not in_definition:
            self.fail(f"{what}: called, and not in a macro's definition")
        if not 0 <= call < m.size:
            return self.fail(f"{what}: call place {call} outside the files")
        call_text, call_offset, at = self.byte_of(m, call)
        if call_text is None:
            return
        if chr(call_text[call_offset]) != "$":
            self.fail(f"{what}: the call at {at} is not a '$'")
        elif call_text[line_start(call_text, call_offset):][:1] == b"$":
            self.fail(f"{what}: the call at {at} is in a definition, not the track's text")


def run_score(score, cwd):
    for name, data in score.files.items():
        os.makedirs(os.path.dirname(os.path.join(cwd, name)), exist_ok=True)
        with open(os.path.join(cwd, name), "wb") as f:
            f.write(data)
    r = subprocess.run([kantel, "--map"] + score.args + ["song.mml"], cwd=cwd,
                       capture_output=True)
    checker = Checker(score, cwd)
    if r.returncode != 0:
        checker.fail("kantel failed: " + r.stdout.decode("latin-1")[-300:])
        return checker
    with open(os.path.join(cwd, "song.mid"), "rb") as f:
        midi = f.read()
    with open(os.path.join(cwd, "song.map.json"), encoding="utf-8",
              errors="surrogateescape") as f:
        doc = json.load(f)
    try:
        tracks = decode_midi(midi)
    except (AssertionError, IndexError) as e:
        checker.fail(f"the MIDI file does not read: {e}")
        return checker
    checker.check(tracks, doc)
    return checker


def main():
    rng = random.Random(seed)
    failed = 0
    for k in range(scores):
        score = Score(rng).make()
        with tempfile.TemporaryDirectory(prefix="kantel-mapprop-") as cwd:
            checker = run_score(score, cwd)
        if checker.problems:
            failed += 1
            print(f"FAIL: score {k} of seed {seed} ({' '.join(score.args)}):")
            for p in checker.problems[:8]:
                print("  " + p)
            for name, data in sorted(score.files.items()):
                print(f"  --- {name}: {data!r}")
            if failed >= 3:
                break
    print(f"{scores} scores of seed {seed}: {failed} failed")
    sys.exit(1 if failed else 0)


main()
