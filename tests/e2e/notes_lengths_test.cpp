// Lengths, dots and ties of lengths; gates; rests; the note prefixes.
#include "notes_helpers.h"

namespace kantel_test {
namespace {

// The comparison covers the whole list, so an extra event or a different order within one step
// fails as surely as a wrong time.
struct EventsCase {
  const char* score;
  Events events;
};

// Compiles each score with the same switches. track1 itself checks that the score compiled and
// returns an empty list if not, so a broken score reports its console text as well as the
// mismatch.
void expect_all(const std::vector<EventsCase>& cases,
                const std::vector<std::string>& switches = {}) {
  for (const auto& c : cases)
    EXPECT_EQ(track1(c.score, switches), c.events) << c.score;
}

// The step of the end of a one-note track.
int32_t track_end(const std::string& score) {
  // Index 1 is the first compiled track, so a result with fewer tracks gives -1, which no expected
  // length equals, instead of an access past the end.
  RunResult r = compile_source(score);
  EXPECT_EQ(r.status, 0) << score << r.console;
  return r.midi.tracks.size() > 1 ? r.midi.tracks[1].end_step : -1;
}

TEST(NoteLengths, LengthForms) {
  struct Case {
    const char* score;
    int32_t steps;
  };
  // The default quarter is 48 steps and a whole note 192: "c3" is 192 / 3 = 64, "c4.." is 48 + 24
  // + 12 = 84. Differences group from the right, so "c2-4-8" is 96 - (48 - 24) = 72. A dot belongs
  // to the length just before it: "c4^%6." is 48 + (6 + 3) = 57. A blank does not end a number, so
  // "c1 0" is 192 / 10, cut to 19.
  const std::vector<Case> cases = {
      {"A c4.\n", 72},
      {"A c4..\n", 84},
      {"A c3\n", 64},
      {"A c%30\n", 30},
      {"A c%30.\n", 45},
      {"A l%24 c.\n", 36},
      {"A l%24 c..\n", 42},
      {"A c4^4\n", 96},
      {"A c2-4-8\n", 72},
      {"A c4^%6.\n", 57},
      {"A l8 c\n", 24},
      {"A l8. c\n", 36},
      {"A l8 l. c\n", 36},
      {"A c1 0\n", 19},
      {"A c%0 r\n", 48},
      {"A l2^8 c\n", 120},
      // Dots beyond fourteen add nothing more.
      {"A c%8..............\n", 15},
      {"A c%8...................\n", 15},
      {"A c4................\n", 95},
      // A length in steps up to the largest that 16 bits hold.
      {"A c%32767\n", 32767},
  };
  for (const auto& c : cases)
    EXPECT_EQ(track_end(c.score), c.steps) << c.score;
}

// The timebase is the steps of a quarter, so a twelfth is 4 x 480 / 12 = 160.
TEST(NoteLengths, Timebase) {
  EXPECT_EQ(track_end("#timebase 480\nA c4\n"), 480);
  EXPECT_EQ(track_end("#timebase 480\nA c4.\n"), 720);
  EXPECT_EQ(track_end("#timebase 480\nA c12\n"), 160);
}

TEST(NoteLengths, LengthErrors) {
  // "c4-2" is 48 - 96 steps. "l" is checked like a note, before its default length is used. With a
  // timebase of 9000 a whole note is 36000 steps, past 32767; the directive prints its own console
  // line ahead of the track's.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"A c4-2 d\n", "trk 0A: ERROR!  length parameter is negative in line 1.\n"},
      // The inner difference is checked on its own: 4-(8-4) would be 24.
      {"A c4-8-4 d\n", "trk 0A: ERROR!  length parameter is negative in line 1.\n"},
      {"A l4-1 d\n", "trk 0A: ERROR!  length parameter is negative in line 1.\n"},
      // Longer than 16 bits hold: no length that silently turns into another.
      {"A c%32767^%1 d\n", "trk 0A: ERROR!  length parameter is too long in line 1.\n"},
      {"A c%40000 d\n", "trk 0A: ERROR!  length parameter is too long in line 1.\n"},
      {"#timebase 9000\nA c1 d\n",
       "timebase: 9000\ntrk 0A: ERROR!  length parameter is too long in line 2.\n"},
  };
  for (const auto& [score, console] : cases)
    EXPECT_EQ(failure_of(score), console) << score;
}

TEST(NoteGates, SoundingLength) {
  // By default a note ends one step early (q1,0 and Q8). "Q4" keeps 4/8 of 48 and then takes off
  // that step: 23. A third note parameter replaces the step count of "q", and a result below zero
  // is held at 0, as in "c,,60". The second value of "q" is a minimum: "q40,12" leaves 8, raised
  // to 12, but never beyond the note's own length, so "c%8" ends at 8.
  expect_all({
      {"A Q4 c\n", {"0: 90 3C 64", "23: 90 3C 00", "48: FF 2F 00"}},
      {"A Q0 c\n", {"0: 90 3C 64", "0: 90 3C 00", "48: FF 2F 00"}},
      {"A c,,0\n", {"0: 90 3C 64", "48: 90 3C 00", "48: FF 2F 00"}},
      {"A c,,5\n", {"0: 90 3C 64", "43: 90 3C 00", "48: FF 2F 00"}},
      {"A c,,60\n", {"0: 90 3C 64", "0: 90 3C 00", "48: FF 2F 00"}},
      {"A q20,12 c\n", {"0: 90 3C 64", "28: 90 3C 00", "48: FF 2F 00"}},
      {"A q40,12 c\n", {"0: 90 3C 64", "12: 90 3C 00", "48: FF 2F 00"}},
      {"A q0,12 c%8\n", {"0: 90 3C 64", "8: 90 3C 00", "8: FF 2F 00"}},
      {"A q0,12 c%8,,4\n", {"0: 90 3C 64", "8: 90 3C 00", "8: FF 2F 00"}},
      {"A q2,-3 c\n", {"0: 90 3C 64", "46: 90 3C 00", "48: FF 2F 00"}},
      {"A q,5 c%4\n", {"0: 90 3C 64", "4: 90 3C 00", "4: FF 2F 00"}},
      {"A Q c\n", {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
      // Rhythm mode ends every note as it starts, whatever its gate.
      {"A RT c c,,-12\n",
       {"0: 90 3C 64", "0: 90 3C 00", "48: 90 3C 64", "48: 90 3C 00", "96: FF 2F 00"}},
      {"A RT q1,0 c\n", {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
  });
}

TEST(NoteGates, Errors) {
  // The values just outside the valid range 0 to 8.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"A Q9 c\n", "trk 0A: ERROR!  command 'Q?' is wrong in line 1.\n"},
      {"A Q-1 c\n", "trk 0A: ERROR!  command 'Q?' is wrong in line 1.\n"},
      {"A RX c\n", "trk 0A: ERROR!  no such a command 'R?' in line 1.\n"},
  };
  for (const auto& [score, console] : cases)
    EXPECT_EQ(failure_of(score), console) << score;
}

TEST(NoteRests, RestsAddToThePendingDelta) {
  RunResult r = compile_source("A c r4 d\n");
  ASSERT_EQ(r.status, 0);
  // The listed steps are absolute, so only the raw bytes below show how the time was split.
  EXPECT_EQ(track_events(r, 1), (Events{"0: 90 3C 64", "47: 90 3C 00", "96: 90 3E 64",
                                        "143: 90 3E 00", "144: FF 2F 00"}));
  // One delta of 49 after the note end, not 1 and then 48.
  EXPECT_EQ(hex(r.midi.tracks[1].raw), "00 90 3C 64 2F 3C 00 31 3E 64 2F 3E 00 01 FF 2F 00");
  expect_all({
      {"A r c\n", {"48: 90 3C 64", "95: 90 3C 00", "96: FF 2F 00"}},
      {"A r0 c\n", {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
      {"A RT r4 c\n", {"48: 90 3C 64", "48: 90 3C 00", "96: FF 2F 00"}},
  });
}

// At the start of an element "^" has no length to extend, unlike in "c4^4", so it is read as a
// rest. The warning ends the console line, which leaves the step count on a line of its own.
TEST(NoteRests, ObsoleteRestWarnsAndRests) {
  RunResult r = compile_source("A ^4 c\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(console_of(r),
            "trk 0A: Warning: using '^' instead of 'r' is obsolete (use 'r') in line 1.\n"
            "     96 steps \"\"\n");
  EXPECT_EQ(track_events(r, 1), (Events{"48: 90 3C 64", "95: 90 3C 00", "96: FF 2F 00"}));
}

TEST(NoteRests, EmptyRestReadsNoTie) {
  // After a rest of no length the "&" is left unread, and the track then meets it as a command,
  // which it is not.
  EXPECT_EQ(failure_of("A r0&\n"), "trk 0A: ERROR!  cannot interpret '&' in line 1.\n");
}

TEST(NotePrefixes, NoteOnAndKeyPressureTakeNoTime) {
  // "K" writes a bare note-on: no note end follows, not even at the end of the track, and repeats
  // are kept. Its second parameter is the velocity, written even when 0. "A" writes the key and
  // pressure: e+ is 65 (41 hex), 50 is 32 hex.
  expect_all({
      {"A Kc\n", {"0: 90 3C 64", "0: FF 2F 00"}},
      {"A Kc,0\n", {"0: 90 3C 00", "0: FF 2F 00"}},
      {"A Ae+,50 c\n", {"0: A0 41 32", "0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
      {"A Kc Kc\n", {"0: 90 3C 64", "0: 90 3C 64", "0: FF 2F 00"}},
      // "K" leaves the tie of the note before it in place.
      {"A c4& Ke c4\n",
       {"0: 90 3C 64", "48: 90 40 64", "48: 90 3C 64", "95: 90 3C 00", "95: 90 3C 00",
        "96: FF 2F 00"}},
  });
}

TEST(NoteTies, ZeroLengthNotesMakeAChord) {
  // A note of length 0 acts as if tied, so c and e wait for g and end with it at 47. A rest has no
  // gate, so it releases tied notes at its full end, 96 and not 95, and only the first rest does
  // so. Continuations keep the tie open: 3 x 48 steps plus the rest's 48 give 192.
  expect_all({
      {"A c0e0g4\n",
       {"0: 90 3C 64", "0: 90 40 64", "0: 90 43 64", "47: 90 43 00", "47: 90 3C 00", "47: 90 40 00",
        "48: FF 2F 00"}},
      // A rest that ends normally ends the tied notes at its end.
      {"A c4&r4 d\n",
       {"0: 90 3C 64", "96: 90 3C 00", "96: 90 3E 64", "143: 90 3E 00", "144: FF 2F 00"}},
      {"A c4& r4 r4\n", {"0: 90 3C 64", "96: 90 3C 00", "144: FF 2F 00"}},
      {"A c4& \\4 \\4 r\n", {"0: 90 3C 64", "192: 90 3C 00", "192: FF 2F 00"}},
  });
}

}  // namespace
}  // namespace kantel_test
