// A number that goes into a data byte of a channel message is clamped to
// 0..127 with a warning naming the command and its line, so that no status
// byte stands where a data byte belongs and every reader can read the file.
#include "notes_helpers.h"

namespace kantel_test {
namespace {

struct ClampCase {
  const char* score;
  Events events;         // of track A, its end left out
  std::string warnings;  // the console after the track header, before the step count
};

std::string clamped(const std::string& command, int line = 1) {
  return "Warning: value out of range (0..127) of '" + command + "'; clamped in line " +
         std::to_string(line) + ".\n";
}

TEST(DataBytes, OutOfRangeNumbersAreClampedWithAWarning) {
  const std::vector<ClampCase> cases = {
      {"A @200 c\n", {"0: C0 7F", "0: 90 3C 64", "47: 90 3C 00"}, clamped("@")},
      {"A @128\n", {"0: C0 7F"}, clamped("@")},
      {"A @73 4\n", {"0: C0 7F"}, clamped("@")},  // a typo read as @734
      {"A @-5 @2\n", {"0: C0 00"}, clamped("@")},
      {"A @+100 @50\n", {"0: C0 7F"}, clamped("@")},
      {"A y128,1\n", {"0: B0 7F 01"}, clamped("y")},
      {"A y7,200\n", {"0: B0 07 7F"}, clamped("y")},
      {"A y200,200\n", {"0: B0 7F 7F"}, clamped("y") + clamped("y")},
      {"A H200,0\n", {"0: B0 00 7F", "0: B0 20 00"}, clamped("H")},
      {"A N200,1,1\n", {"0: B0 63 7F", "0: B0 62 01", "0: B0 06 01"}, clamped("N")},
      {"A BR200\n", {"0: B0 65 00", "0: B0 64 00", "0: B0 06 7F"}, clamped("BR")},
      {"A MON200\n", {"0: B0 01 7F"}, clamped("MON")},
      {"A c\nA y7,\nA 300\n", {"0: 90 3C 64", "47: 90 3C 00", "48: B0 07 7F"}, clamped("y", 3)},
      // Numbers in range are written as they are, without a word.
      {"A @127 y127,0 H0,127 N127,0,127 BR127 MON127\n",
       {"0: C0 7F", "0: B0 7F 00", "0: B0 00 00", "0: B0 20 7F", "0: B0 63 7F", "0: B0 62 00",
        "0: B0 06 7F", "0: B0 65 00", "0: B0 64 00", "0: B0 06 7F", "0: B0 01 7F"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    RunResult r = compile_source(c.score);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.midi.error, "");
    Events events = track_events(r, 1);
    ASSERT_FALSE(events.empty());
    events.pop_back();
    EXPECT_EQ(events, c.events);
    const std::string console = console_of(r);
    EXPECT_EQ(console.substr(0, console.rfind('\n', console.size() - 2) + 1),
              c.warnings.empty() ? "" : "trk 0A: " + c.warnings);
  }
}

TEST(DataBytes, AMutedTrackRestoresTheClampedValues) {
  // The program and bank stored while muted are the clamped ones.
  RunResult r = compile_source("A =1 @300 H400,1 =0\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(track_events(r, 1), (Events{"0: B0 00 7F", "0: B0 20 01", "0: C0 7F", "0: FF 2F 00"}));
  EXPECT_EQ(console_of(r), "trk 0A: " + clamped("@") + clamped("H") + "      0 step  \"\"\n");
}

TEST(DataBytes, ExclusiveMessagesKeepTheirBytes) {
  // An exclusive message is length-prefixed, so its bytes may take any value;
  // "EE" writes the user's bytes as they are.
  RunResult r = compile_source("A EX 0x41,x{1C8}\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(track_events(r, 1), (Events{"0: F0 02 41 C8", "0: FF 2F 00"}));
  EXPECT_EQ(console_of(r), "trk 0A:       0 step  \"\"\n");
}

}  // namespace
}  // namespace kantel_test
