// The worked examples of notes, ties and held notes, byte for byte.
#include "notes_helpers.h"

namespace kantel_test {
namespace {

TEST(NotesExamples, PlainNoteSoundsOneStepLessThanItsLength) {
  RunResult r = compile_source("A c\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(track_events(r, 1), (Events{"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}));
  // The note end uses running status; one step of rest follows it.
  EXPECT_EQ(hex(r.midi.tracks[1].raw), "00 90 3C 64 2F 3C 00 01 FF 2F 00");
  EXPECT_EQ(console_of(r), "trk 0A:      48 steps \"\"\n");
}

struct ExampleCase {
  const char* score;
  Events events;
};

TEST(NotesExamples, TiesAndHeldNotes) {
  const std::vector<ExampleCase> cases = {
      // A tie attacks again and ends both notes with the untied one.
      {"A c4&c4\n",
       {"0: 90 3C 64", "48: 90 3C 64", "95: 90 3C 00", "95: 90 3C 00", "96: FF 2F 00"}},
      // The continuation lengthens the tie without a new attack.
      {"A c4&\\4d4\n",
       {"0: 90 3C 64", "96: 90 3E 64", "143: 90 3E 00", "143: 90 3C 00", "144: FF 2F 00"}},
      // A negative gate ends the note 12 steps into the next one.
      {"A c4,,-12d4\n",
       {"0: 90 3C 64", "48: 90 3E 64", "60: 90 3C 00", "95: 90 3E 00", "96: FF 2F 00"}},
      // Four eighths in octave 4.
      {"A o4 l8 cdef\n",
       {"0: 90 3C 64", "23: 90 3C 00", "24: 90 3E 64", "47: 90 3E 00", "48: 90 40 64",
        "71: 90 40 00", "72: 90 41 64", "95: 90 41 00", "96: FF 2F 00"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(track1(c.score), c.events) << c.score;
}

TEST(NotesExamples, TrackLineShowsTheStepCount) {
  RunResult r = compile_source("A o4 l8 cdef\n");
  EXPECT_EQ(console_of(r), "trk 0A:      96 steps \"\"\n");
}

}  // namespace
}  // namespace kantel_test
