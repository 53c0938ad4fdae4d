#!/usr/bin/env python3
"""Checks that two compilations of a benchmark score play the same music.

  same_notes.py KANTEL.mid ABC2MIDI.mid [ABC2MIDI2.mid ...]

The first file is kantel's; the others are abc2midi's files of the ABC twin,
one per tune, in tune order (their music follows one another). For every
voice the two sides must have the same keys in the same order, the same
time between note starts (in quarter notes), and the same program; the
tempo must agree. Prints one line and exits 0 when they match, 1 otherwise.
Standard library only.
"""

import struct
import sys
from fractions import Fraction


def read_vlq(data, i):
    value = 0
    while True:
        b = data[i]
        i += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, i


def read_track(data):
    """Events of one chunk as (tick, status, bytes); running status and
    meta and exclusive events handled."""
    events = []
    i = tick = status = 0
    while i < len(data):
        delta, i = read_vlq(data, i)
        tick += delta
        if data[i] & 0x80:
            status = data[i]
            i += 1
        if status == 0xFF:
            kind = data[i]
            length, i = read_vlq(data, i + 1)
            events.append((tick, 0xFF, bytes([kind]) + data[i:i + length]))
            i += length
        elif status in (0xF0, 0xF7):
            length, i = read_vlq(data, i)
            i += length
        else:
            size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            events.append((tick, status, data[i:i + size]))
            i += size
    return events


def read_smf(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"MThd":
        raise ValueError("%s is not a MIDI file" % path)
    _, _, division = struct.unpack(">HHH", data[8:14])
    tracks = []
    i = 8 + struct.unpack(">I", data[4:8])[0]
    while i + 8 <= len(data):
        tag, length = data[i:i + 4], struct.unpack(">I", data[i + 4:i + 8])[0]
        if tag == b"MTrk":
            tracks.append(read_track(data[i + 8:i + 8 + length]))
        i += 8 + length
    return division, tracks


class Voice:
    def __init__(self):
        self.keys = []
        self.starts = []  # in quarter notes
        self.programs = []

    def gaps(self):
        return [b - a for a, b in zip(self.starts, self.starts[1:])]


def voices_of(path, offset, voices):
    """Adds the notes of every track that holds notes, in track order, to
    voices (a list that grows); offset is added to every start. Returns
    where the music of a following file begins (the last note end, as
    offset plus quarter notes) and the tempos found."""
    division, tracks = read_smf(path)
    tempos = set()
    n = 0
    end = 0
    for events in tracks:
        notes = [(t, e) for t, s, e in events
                 if s & 0xF0 == 0x90 and e[1] > 0]
        tempos.update(e[1:] for t, s, e in events
                      if s == 0xFF and e[0] == 0x51)
        end = max([end] + [t for t, s, e in events
                           if s & 0xF0 in (0x80, 0x90)])
        if not notes:
            continue
        if n == len(voices):
            voices.append(Voice())
        v = voices[n]
        n += 1
        for t, e in notes:
            v.keys.append(e[0])
            v.starts.append(offset + Fraction(t, division))
        v.programs += [e[0] for t, s, e in events if s & 0xF0 == 0xC0]
    return offset + Fraction(end, division), tempos


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    mine, theirs = [], []
    _, tempo_mine = voices_of(argv[0], 0, mine)
    offset, tempo_theirs = 0, set()
    for path in argv[1:]:
        offset, tempos = voices_of(path, offset, theirs)
        tempo_theirs |= tempos
    faults = []
    if len(mine) != len(theirs):
        faults.append("%d voices against %d" % (len(mine), len(theirs)))
    if tempo_mine != tempo_theirs:
        faults.append("tempo differs")
    for n, (a, b) in enumerate(zip(mine, theirs), 1):
        if a.keys != b.keys:
            faults.append("voice %d: keys differ" % n)
        if a.gaps() != b.gaps():
            faults.append("voice %d: note starts differ" % n)
        if sorted(set(a.programs)) != sorted(set(b.programs)):
            faults.append("voice %d: programs differ" % n)
    notes = sum(len(v.keys) for v in mine)
    if faults:
        print("DIFFERENT: " + "; ".join(faults[:6]))
        return 1
    print("same notes: %d voices, %d notes" % (len(mine), notes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
