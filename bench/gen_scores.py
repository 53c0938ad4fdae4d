#!/usr/bin/env python3
"""Writes the benchmark scores of kantel into a directory.

Scores (each MML file, and an ABC twin where abc2midi can play the same music):
  voices4      4 voices on tracks A-D, the 64-bar piece repeated to about 1 MB
  tracks26     the same kind of piece on 26 tracks A-Z, about 1 MB
  small        the 4-voice piece, about 4 KB
  controllers  the 4-voice piece with sweeps, envelopes and LFOs on most notes

The music is the same for every run: the pseudo-random generator is our own
and seeded with a fixed number, so the files do not depend on the Python
version. Only the standard library is used.
"""

import argparse
import os
import sys

BARS = 64  # bars of one piece
EIGHTHS = 8  # eighth notes per bar (4/4)
BARS_PER_LINE = 4  # one source line holds four bars of one track
TEMPO = 120
SYSTEMS_PER_TUNE = 1024  # four-bar systems in one ABC tune
MASK64 = (1 << 64) - 1

# Scale degrees of C major as semitones; a degree d lies in octave d // 7.
MAJOR = (0, 2, 4, 5, 7, 9, 11)
# Spelling of the twelve semitones: letter and whether it carries a sharp.
SPELLING = (("c", 0), ("c", 1), ("d", 0), ("d", 1), ("e", 0), ("f", 0),
            ("f", 1), ("g", 0), ("g", 1), ("a", 0), ("a", 1), ("b", 0))
# Instruments and the centre of each voice's range (as a scale degree: 7 per
# octave, degree 35 is the c of octave 5); voices beyond the table cycle.
PROGRAMS = (73, 40, 42, 32, 0, 68, 71, 56, 60, 57, 48, 52, 11, 19, 24, 33,
            65, 66, 74, 61, 41, 43, 46, 6, 13, 70)
CENTRES = (37, 31, 26, 20, 40, 30, 23, 34)
MELODIC_CHANNELS = tuple(c for c in range(16) if c != 9)


class Rng:
    """xorshift64*: a small generator whose sequence never changes."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 1) & MASK64 or 1

    def next(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & MASK64
        x ^= x >> 27
        self.state = x
        return (x * 0x2545F4914F6CDD1D) & MASK64

    def below(self, n):
        return (self.next() >> 11) % n


def melody(rng, centre, count):
    """A random walk over the scale around centre, with a few leaps and a
    sharpened note now and then; returns MIDI key numbers."""
    keys = []
    degree = centre
    for _ in range(count):
        r = rng.below(100)
        if r < 8:
            step = rng.below(9) - 4  # a leap of up to a fifth
        else:
            step = (-2, -1, -1, 0, 1, 1, 2)[rng.below(7)]
        degree = min(max(degree + step, centre - 7), centre + 7)
        key = 12 * (degree // 7 + 1) + MAJOR[degree % 7]
        if rng.below(100) < 10 and SPELLING[key % 12][0] not in "eb":
            key += 1
        keys.append(key)
    return keys


class Voice:
    def __init__(self, index, rng):
        self.letter = chr(ord("A") + index)
        # 0-15 without channel 10 (9), which players keep for drums
        self.channel = MELODIC_CHANNELS[index % len(MELODIC_CHANNELS)]
        self.program = PROGRAMS[index % len(PROGRAMS)]
        self.volume = 80 + (index * 13) % 41
        centre = CENTRES[index % len(CENTRES)]
        self.keys = melody(rng, centre, BARS * EIGHTHS)


def make_piece(voices, seed):
    rng = Rng(seed)
    return [Voice(i, rng) for i in range(voices)]


def bar_keys(voice, bar):
    start = (bar % BARS) * EIGHTHS
    return voice.keys[start:start + EIGHTHS]


# --- MML ---------------------------------------------------------------------

def mml_note(key, octave):
    """The note for key, preceded by the octave moves from octave; returns
    the text and the new octave."""
    letter, sharp = SPELLING[key % 12]
    want = key // 12 - 1
    move = ">" * (want - octave) if want > octave else "<" * (octave - want)
    return move + letter + ("+" if sharp else ""), want


def mml_bars(voice, first_bar, decorate=None):
    """One line of music: the octave of its first note, then four bars."""
    octave = voice.keys[(first_bar % BARS) * EIGHTHS] // 12 - 1
    parts = ["o%d" % octave]
    for bar in range(first_bar, first_bar + BARS_PER_LINE):
        text = ""
        for key in bar_keys(voice, bar):
            note, octave = mml_note(key, octave)
            text += note
        if decorate:
            text = decorate(voice, bar, text)
        parts.append(text)
    return " ".join(parts)


def mml_header(voice):
    head = "%s C%d @%d v%d l8" % (voice.letter, voice.channel + 1,
                                  voice.program, voice.volume)
    if voice.letter == "A":
        head += " t%d" % TEMPO
    return head


# Controller commands of the controller-heavy score, per voice (cycling):
# the envelope and LFO switched on at the start of each line, the sweep
# started at the start of each bar, and the commands that switch the
# envelope and LFO off for the last bar of each line.
CONTROLS = (
    ("FE3,0,%12,-20,%12,-30", "IP24,6,0,48", "UM6,0,2,80,2,-80", "FE0 IP0"),
    ("FV4,10,%24,-40", "IW300,4,12,96,24", "UC8,0,1,40", "FV0 IW0"),
    ("FC2,20,%20,-40", "IE20,6,0,64", "UP6,-30,1,60", "FC0 IE0"),
    ("FA3,40,%24,-40", "IM30,8,6,72", "UW8,0,2,400,2,-400", "FA0 IM0"),
)
TEMPO_SWEEP = "UT48,0,1,40,1,-40"  # once per line on track A


def decorate_controls(voice, bar, text):
    env, lfo, sweep, off = CONTROLS[(ord(voice.letter) - 65) % len(CONTROLS)]
    pos = bar % BARS_PER_LINE
    if pos == 0:
        lead = env + " " + lfo + " " + sweep
        if voice.letter == "A":
            lead = TEMPO_SWEEP + " " + lead
    elif pos == BARS_PER_LINE - 1:
        lead = off + " " + sweep
    else:
        lead = sweep
    return lead + " " + text


def mml_head(voices, title):
    return ["; kantel benchmark score: %s" % title,
            '#title "%s"' % title] + [mml_header(v) for v in voices]


def mml_system(voices, system, decorate=None):
    """One four-bar system: a line per track."""
    first_bar = system * BARS_PER_LINE
    return ["%s %s" % (v.letter, mml_bars(v, first_bar, decorate))
            for v in voices]


def mml_score(voices, title, target, decorate=None):
    """The MML text and the number of four-bar systems it holds: systems are
    added, one line per track each, until the text reaches target bytes."""
    lines = mml_head(voices, title)
    size = sum(len(line) + 1 for line in lines)
    systems = 0
    while size < target:
        for line in mml_system(voices, systems, decorate):
            lines.append(line)
            size += len(line) + 1
        systems += 1
    return "\n".join(lines) + "\n", systems


def mml_systems(voices, title, systems):
    """The MML text of exactly `systems` four-bar systems."""
    lines = mml_head(voices, title)
    for s in range(systems):
        lines += mml_system(voices, s)
    return "\n".join(lines) + "\n"


# --- ABC ---------------------------------------------------------------------

def abc_note(key, marked):
    """The ABC spelling of key: "^" for a sharp; "=" for a natural whose
    letter carried an accidental earlier in the bar (in any octave), so the
    note is natural whatever rule the player applies to accidentals."""
    letter, sharp = SPELLING[key % 12]
    octave = key // 12 - 1  # c4 is middle C, "C" in ABC
    if sharp:
        acc = "^"
    elif letter in marked:
        acc = "="
    else:
        acc = ""
    if acc:
        marked.add(letter)
    if octave >= 5:
        name = letter + "'" * (octave - 5)
    else:
        name = letter.upper() + "," * (4 - octave)
    return acc + name


def abc_bars(voice, first_bar):
    bars = []
    for bar in range(first_bar, first_bar + BARS_PER_LINE):
        marked = set()
        bars.append("".join(abc_note(k, marked) for k in bar_keys(voice, bar)))
    return "|".join(bars) + "|"


def abc_tune(voices, title, number, first_system, systems):
    lines = ["X:%d" % number, "T:%s" % title, "M:4/4", "L:1/8",
             "Q:1/4=%d" % TEMPO, "K:C"]
    # kantel's defaults, so that both sides play the same lengths and
    # velocities: every note at velocity 100, and sounding one step (of 24
    # in an eighth) less than its length.
    articulation = ["%%MIDI nobeataccents", "%%MIDI beat 100 100 100 1",
                    "%%MIDI trim 1/24"]
    for n, v in enumerate(voices, 1):
        lines += ["V:%d" % n,
                  "%%%%MIDI channel %d" % (v.channel + 1),
                  "%%%%MIDI program %d" % v.program,
                  "%%%%MIDI control 7 %d" % v.volume] + articulation
    for s in range(first_system, first_system + systems):
        for n, v in enumerate(voices, 1):
            lines += ["V:%d" % n, abc_bars(v, s * BARS_PER_LINE)]
    return "\n".join(lines) + "\n"


def abc_score(voices, title, systems):
    """The same systems as the MML score. abc2midi stops when one track of
    a file passes 500,000 bytes, so long scores are split into tunes of
    SYSTEMS_PER_TUNE systems (64 repetitions of the piece); abc2midi writes
    one file per tune."""
    tunes = []
    for number, first in enumerate(range(0, systems, SYSTEMS_PER_TUNE), 1):
        count = min(SYSTEMS_PER_TUNE, systems - first)
        tunes.append(abc_tune(voices, title, number, first, count))
    return "\n".join(tunes)


# --- the scores --------------------------------------------------------------

def write(path, text):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("outdir")
    p.add_argument("--seed", type=int, default=20240901)
    p.add_argument("--big", type=int, default=1 << 20,
                   help="size in bytes of the two large scores")
    p.add_argument("--small", type=int, default=4096)
    p.add_argument("--controllers", type=int, default=256 << 10,
                   help="size in bytes of the controller-heavy score")
    args = p.parse_args(argv)
    os.makedirs(args.outdir, exist_ok=True)

    four = make_piece(4, args.seed)
    many = make_piece(26, args.seed + 1)
    scores = (
        ("voices4", four, "four voices", args.big, None, True),
        ("tracks26", many, "twenty-six tracks", args.big, None, True),
        ("small", four, "a small piece", args.small, None, True),
        ("controllers", four, "sweeps, envelopes and LFOs",
         args.controllers, decorate_controls, False),
    )
    for name, voices, title, target, decorate, twin in scores:
        text, systems = mml_score(voices, title, target, decorate)
        write(os.path.join(args.outdir, name + ".mml"), text)
        if twin:
            write(os.path.join(args.outdir, name + ".abc"),
                  abc_score(voices, title, systems))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
