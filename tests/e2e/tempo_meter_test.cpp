// Tempo and time signatures end to end: the commands of every track land in
// the conductor track, sorted by step, after its title and copyright events.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

const std::string kBanner = "Kantel Compiler Ver5.29 (DOS version)\n";

std::vector<std::string> conductor(const std::vector<std::string>& events, int32_t end = 0) {
  std::vector<std::string> all = {"0: FF 03 00", "0: FF 02 00"};
  all.insert(all.end(), events.begin(), events.end());
  all.push_back(std::to_string(end) + ": FF 2F 00");
  return all;
}

TEST(TempoMeter, ConductorTrackEvents) {
  struct Case {
    const char* score;
    std::vector<std::string> events;  // after the title and copyright
    int32_t end;
  } cases[] = {
      {"A t120 o4 l8 cdef\n", {"0: FF 51 03 07 A1 20"}, 0},
      {"A t120 r4 t+10 r4\n", {"0: FF 51 03 07 A1 20", "48: FF 51 03 07 0A E2"}, 48},
      {"A t120 c\nB t90 c\n", {"0: FF 51 03 07 A1 20", "0: FF 51 03 0A 2C 2B"}, 0},
      {"B r4 t90 c\nA t120 r2 t60 c\n",
       {"0: FF 51 03 07 A1 20", "48: FF 51 03 0A 2C 2B", "96: FF 51 03 0F 42 40"},
       96},
      {"A BT3,8 BT4,4 r1 BT6,1 c\n",
       {"0: FF 58 04 03 03 18 08", "0: FF 58 04 04 02 18 08", "192: FF 58 04 06 00 18 08"},
       192},
      {"A t120 t(+20 r4 t) r4\n",
       {"0: FF 51 03 07 A1 20", "0: FF 51 03 06 8A 1B", "48: FF 51 03 07 A1 20"},
       48},
      {"A t120 t(60 r4 c\nB r4 t) c\n",
       {"0: FF 51 03 07 A1 20", "0: FF 51 03 0F 42 40", "48: FF 51 03 07 A1 20"},
       48},
      {"A t( c t) c\n", {"0: FF 51 03 FF FF FF", "48: FF 51 03 FF FF FF"}, 48},
      {"A t+10 c\n", {"0: FF 51 03 5B 8D 80"}, 0},
      {"#xtempo 50\nA t120 c\n", {"0: FF 51 03 0F 42 40"}, 0},
      {"A t120 = t90 = c\n", {"0: FF 51 03 07 A1 20", "0: FF 51 03 0A 2C 2B"}, 0},
      // A tempo sweep's offsets apply to the base tempo.
      {"A UT12,0,4,20 t120 r1\n",
       {"0: FF 51 03 07 A1 20", "0: FF 51 03 07 A1 20", "12: FF 51 03 07 53 00",
        "24: FF 51 03 07 0A E2", "36: FF 51 03 06 C8 1C", "48: FF 51 03 06 8A 1B"},
       48},
      // The sweep's first offset was appended before the t of the later track at
      // its step: the t still comes first.
      {"A r8 UT12,0,4,20 r2\nB r8 t90 c\n",
       {"24: FF 51 03 0A 2C 2B", "24: FF 51 03 0A 2C 2B", "36: FF 51 03 09 A3 1B",
        "48: FF 51 03 09 27 C0", "60: FF 51 03 08 B8 25", "72: FF 51 03 08 52 AF"},
       72},
  };
  for (const Case& c : cases) {
    RunResult r = compile_source(c.score);
    EXPECT_EQ(r.status, 0) << c.score << r.console;
    EXPECT_EQ(r.midi.error, "") << c.score;
    EXPECT_EQ(track_events(r, 0), conductor(c.events, c.end)) << c.score;
  }
}

TEST(TempoMeter, Errors) {
  struct Case {
    const char* score;
    std::string console;  // after the banner
  } cases[] = {
      {"A t0 c\n", "trk 0A: ERROR!  tempo 't?' is wrong in line 1.\n"},
      {"A t c\n", "trk 0A: ERROR!  tempo 't?' is wrong in line 1.\n"},
      {"A t(0 c\n", "trk 0A: ERROR!  tempo 't?' is wrong in line 1.\n"},
      {"A BT-3,4 c\n", "trk 0A: ERROR!  beat 'BT?,?' is wrong in line 1.\n"},
      {"A BT3,+4 c\n", "trk 0A: ERROR!  beat 'BT?,?' is wrong in line 1.\n"},
      {"A BT,4 c\n", "trk 0A: ERROR!  beat 'BT?,?' is wrong in line 1.\n"},
      {"A BT3 c\n", "trk 0A: ERROR!  beat 'BT?,?' is wrong in line 1.\n"},
      // Found only when the conductor track is written, after every track compiled.
      {"A c t) c\nB t120 c\n",
       "trk 0A:      96 steps \"\"\ntrk 0B:      48 steps \"\"\nERROR!  't)' without 't('\n"},
  };
  for (const Case& c : cases) {
    RunResult r = compile_source(c.score);
    EXPECT_EQ(r.status, 1) << c.score;
    EXPECT_EQ(r.console, kBanner + c.console) << c.score;
    EXPECT_EQ(r.files.count("song.mid"), 0u) << c.score;
    EXPECT_EQ(r.files.size(), 1u) << c.score;  // the source alone
  }
}

TEST(TempoMeter, UnclosedPushWarnsAndTheRunGoesOn) {
  RunResult r = compile_source("A t120 t( c\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kBanner + "trk 0A:      48 steps \"\"\nWarning: 't(' not closed by 't)'\n");
  EXPECT_EQ(track_events(r, 0), conductor({"0: FF 51 03 07 A1 20", "0: FF 51 03 07 A1 20"}));
}

}  // namespace
}  // namespace kantel_test
