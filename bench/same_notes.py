#!/usr/bin/env python3
"""Checks that two compilations of a benchmark score play the same music.

  same_notes.py KANTEL.mid ABC2MIDI.mid [ABC2MIDI2.mid ...]

The first file is kantel's; the others are abc2midi's files of the ABC twin,
one per tune, in tune order (their music follows one another). For every
voice the two sides must have the same keys in the same order, the same
time between note starts and the same note lengths (in quarter notes, each
side's rounded to the coarser of the two resolutions), the same velocities
and the same program; the tempo must agree. Prints one line and exits 0 when they match, 1 otherwise.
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


def note_spans(events):
    """The notes of a track as (start, key, velocity, length) in ticks, in
    the order they start; a note ends at the next note-off (or note-on of
    velocity 0) of its key and channel."""
    sounding = {}
    notes = []
    for t, s, e in events:
        kind, channel = s & 0xF0, s & 0x0F
        if kind == 0x90 and e[1] > 0:
            sounding.setdefault((channel, e[0]), []).append(len(notes))
            notes.append([t, e[0], e[1], None])
        elif kind in (0x80, 0x90) and sounding.get((channel, e[0])):
            n = sounding[(channel, e[0])].pop(0)
            notes[n][3] = t - notes[n][0]
    return [(t, k, v, length or 0) for t, k, v, length in notes]


def rounded(values, step):
    """Quarter-note values rounded to a multiple of step quarter notes."""
    return [round(x / step) for x in values]


class Voice:
    def __init__(self):
        self.keys = []
        self.starts = []  # in quarter notes
        self.lengths = []  # in quarter notes
        self.velocities = []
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
        notes = note_spans(events)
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
        for t, key, velocity, length in notes:
            v.keys.append(key)
            v.velocities.append(velocity)
            v.starts.append(offset + Fraction(t, division))
            v.lengths.append(Fraction(length, division))
        v.programs += [e[0] for t, s, e in events if s & 0xF0 == 0xC0]
    # The next tune begins at the bar after this one's last note end: the
    # notes are cut short of their length, and every tune is whole bars of
    # 4/4 (four quarter notes).
    quarters = Fraction(end, division)
    bars = -(-quarters // 4)
    return offset + 4 * bars, tempos


def division_of(path):
    return read_smf(path)[0]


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
    # Lengths are compared at the coarser resolution of the two files.
    step = max(Fraction(1, division_of(argv[0])),
               *(Fraction(1, division_of(p)) for p in argv[1:]))
    if len(mine) != len(theirs):
        faults.append("%d voices against %d" % (len(mine), len(theirs)))
    if tempo_mine != tempo_theirs:
        faults.append("tempo differs")
    for n, (a, b) in enumerate(zip(mine, theirs), 1):
        if a.keys != b.keys:
            faults.append("voice %d: keys differ" % n)
        if a.gaps() != b.gaps():
            faults.append("voice %d: note starts differ" % n)
        if rounded(a.lengths, step) != rounded(b.lengths, step):
            faults.append("voice %d: note lengths differ" % n)
        if a.velocities != b.velocities:
            faults.append("voice %d: velocities differ" % n)
        if sorted(set(a.programs)) != sorted(set(b.programs)):
            faults.append("voice %d: programs differ" % n)
    notes = sum(len(v.keys) for v in mine)
    if faults:
        print("DIFFERENT: " + "; ".join(faults[:6]))
        return 1
    print("same notes, lengths and velocities: %d voices, %d notes"
          % (len(mine), notes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
