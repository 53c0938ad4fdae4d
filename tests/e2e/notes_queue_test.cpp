// Held notes, tied note ends, the release at the end of a track, and the
// limit of the delta times.
#include "notes_helpers.h"

namespace kantel_test {
namespace {

struct EventsCase {
  const char* score;
  Events events;
};

TEST(NoteQueue, HeldNotesEndAfterTheNextElementStarts) {
  const std::vector<EventsCase> cases = {
      // Due during a later element when the next one is shorter than the hold.
      {"A c,,-30 d8 e4\n",
       {"0: 90 3C 64", "48: 90 3E 64", "71: 90 3E 00", "72: 90 40 64", "78: 90 3C 00",
        "119: 90 40 00", "120: FF 2F 00"}},
      // A rest starts afresh too: the end falls inside it.
      {"A c,,-12 r4 d4\n",
       {"0: 90 3C 64", "60: 90 3C 00", "96: 90 3E 64", "143: 90 3E 00", "144: FF 2F 00"}},
      // A tied element is no fresh start: the hold waits for the note after it.
      {"A c,,-12 d4& e4\n",
       {"0: 90 3C 64", "48: 90 3E 64", "60: 90 3C 00", "96: 90 40 64", "143: 90 40 00",
        "143: 90 3E 00", "144: FF 2F 00"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(track1(c.score), c.events) << c.score;
}

TEST(NoteQueue, NotesStillSoundingEndAtTheEndOfTheTrack) {
  const std::vector<EventsCase> cases = {
      {"A c,,-100\n", {"0: 90 3C 64", "48: 90 3C 00", "48: FF 2F 00"}},
      {"A c,,-100 d\n",
       {"0: 90 3C 64", "48: 90 3E 64", "95: 90 3E 00", "96: 90 3C 00", "96: FF 2F 00"}},
      // Held notes first, then the queued ones.
      {"A c,,-100 d,,-100\n",
       {"0: 90 3C 64", "48: 90 3E 64", "96: 90 3E 00", "96: 90 3C 00", "96: FF 2F 00"}},
      // A note tied to nothing still ends.
      {"A c4&\n", {"0: 90 3C 64", "48: 90 3C 00", "48: FF 2F 00"}},
      {"A c0e0\n", {"0: 90 3C 64", "0: 90 40 64", "0: 90 3C 00", "0: 90 40 00", "0: FF 2F 00"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(track1(c.score), c.events) << c.score;
}

// A synthesizer ends a note only on the channel it sounds on, so every end
// goes to the channel of its note-on, whatever channel the track has moved
// to; the track's next message on its own channel carries its status again.
TEST(NoteQueue, EveryNoteEndsOnTheChannelOfItsNoteOn) {
  const std::vector<EventsCase> cases = {
      // Tied, of no length, tied to a continuation.
      {"A c4& C6 c4\n",
       {"0: 90 3C 64", "48: 95 3C 64", "95: 95 3C 00", "95: 90 3C 00", "96: FF 2F 00"}},
      {"A c0 C6 d4\n",
       {"0: 90 3C 64", "0: 95 3E 64", "47: 95 3E 00", "47: 90 3C 00", "48: FF 2F 00"}},
      {"A c4&\\4 C6 d4\n",
       {"0: 90 3C 64", "96: 95 3E 64", "143: 95 3E 00", "143: 90 3C 00", "144: FF 2F 00"}},
      // A chord whose last note is on another channel than the others.
      {"A c0e0 C6 g4\n",
       {"0: 90 3C 64", "0: 90 40 64", "0: 95 43 64", "47: 95 43 00", "47: 90 3C 00",
        "47: 90 40 00", "48: FF 2F 00"}},
      // Held: its end falls in the next note, which is on the new channel, and
      // that note's own end must not take the old channel's running status.
      {"A c,,-12 C6 d4\n",
       {"0: 90 3C 64", "48: 95 3E 64", "60: 90 3C 00", "95: 95 3E 00", "96: FF 2F 00"}},
      // Key-off velocities give note-offs; two channel changes in a row.
      {"A c4,,,40& C6 d0,,,50 C3 e4\n",
       {"0: 90 3C 64", "48: 95 3E 64", "48: 92 40 64", "95: 92 40 00", "95: 80 3C 28",
        "95: 85 3E 32", "96: FF 2F 00"}},
      // Released at the end of the track, and by the mute switch.
      {"A c,,-100 C6 d\n",
       {"0: 90 3C 64", "48: 95 3E 64", "95: 95 3E 00", "96: 90 3C 00", "96: FF 2F 00"}},
      {"A c4& C6 d0\n",
       {"0: 90 3C 64", "48: 95 3E 64", "48: 90 3C 00", "48: 95 3E 00", "48: FF 2F 00"}},
      {"A c,,-100 C6 =1 d =0 e\n",
       {"0: 90 3C 64", "48: 90 3C 00", "48: 95 40 64", "95: 95 40 00", "96: FF 2F 00"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(track1(c.score), c.events) << c.score;
}

TEST(NoteQueue, SubPartsEndTheirNotesOnTheirOwnChannels) {
  RunResult r = compile_source("A C2 c4&\n1A C3 e4&\nA C5 d4\n1A C7 f4\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(track_events(r, 1), (Events{"0: 91 3C 64", "48: 94 3E 64", "95: 94 3E 00",
                                        "95: 91 3C 00", "96: FF 2F 00"}));
  EXPECT_EQ(track_events(r, 2), (Events{"0: 92 40 64", "48: 96 41 64", "95: 96 41 00",
                                        "95: 92 40 00", "96: FF 2F 00"}));
}

// A channel change while no note sounds keeps running status as before.
TEST(NoteQueue, ChangingChannelBetweenNotesKeepsTheBytes) {
  RunResult r = compile_source("A c4 C6 d4& d4\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(hex(r.midi.tracks[1].raw),
            "00 90 3C 64 2F 3C 00 01 95 3E 64 30 3E 64 2F 3E 00 00 3E 00 01 FF 2F 00");
}

TEST(NoteQueue, EveryTrackStartsWithEmptyQueues) {
  RunResult r = compile_source("A c,,-100 d4&\nB e\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(track_events(r, 2), (Events{"0: 90 40 64", "47: 90 40 00", "48: FF 2F 00"}));
}

// Rests of 32767 steps in a row, then a note.
std::string long_rests(int count) {
  return "A [r%32767]" + std::to_string(count) + " c\n";
}

TEST(NoteQueue, LongestDeltaIsWrittenAndOneStepMoreIsAnError) {
  RunResult r = compile_source(long_rests(8192));
  ASSERT_EQ(r.status, 0) << r.console;
  // 8192 x 32767 = 268427264 steps in one delta of four bytes.
  EXPECT_EQ(hex(r.midi.tracks[1].raw).substr(0, 20), "FF FF C0 00 90 3C 64");
  EXPECT_EQ(failure_of(long_rests(8193)),
            "trk 0A: ERROR!  time between two events is too long in line 1.\n");
}

}  // namespace
}  // namespace kantel_test
