// Format 0 output ("-f") end to end.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/compile.h"

namespace kantel_test {
namespace {

TEST(Format0Output, EmptyScoreIsTheConductorTrackAlone) {
  RunResult r = compile_source("; no tracks\n", {"-f"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(hex(r.output),
            "4D 54 68 64 00 00 00 06 00 00 00 01 00 30 4D 54 72 6B 00 00 00 0C "
            "00 FF 03 00 00 FF 02 00 00 FF 2F 00");
}

TEST(Format0Output, OneTrackMergedWithTheConductor) {
  RunResult r = compile_source("#title \"T\"\nA t120 o4 l8 cdef\n", {"-f"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.midi.format, 0);
  EXPECT_EQ(r.midi.ntracks, 1);
  EXPECT_EQ(r.midi.division, 48);
  EXPECT_EQ(track_events(r, 0),
            (std::vector<std::string>{"0: FF 03 01 54", "0: FF 02 00", "0: FF 51 03 07 A1 20",
                                      "0: 90 3C 64", "23: 90 3C 00", "24: 90 3E 64", "47: 90 3E 00",
                                      "48: 90 40 64", "71: 90 40 00", "72: 90 41 64",
                                      "95: 90 41 00", "95: FF 2F 00"}));
  // Every channel event carries its status byte.
  EXPECT_NE(hex(r.midi.tracks[0].raw).find("17 90 3C 00 01 90 3E 64"), std::string::npos);
  EXPECT_EQ(r.files.size(), 2u);  // the source and the output
}

int32_t step_of(const std::string& event) {
  return std::stoi(event.substr(0, event.find(':')));
}

// What the merge must give: every event of the format 1 tracks by step, the
// lower track first at equal steps, and one end of track at the last event.
std::vector<std::string> merged_by_hand(const DecodedMidi& format1) {
  std::vector<std::string> all;
  for (const DecodedTrack& t : format1.tracks)
    for (const std::string& e : t.events)
      if (e.find("FF 2F 00") == std::string::npos) all.push_back(e);
  std::stable_sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
    return step_of(a) < step_of(b);
  });
  all.push_back(std::to_string(all.empty() ? 0 : step_of(all.back())) + ": FF 2F 00");
  return all;
}

TEST(Format0Output, HoldsEveryEventOfTheFormat1File) {
  const std::string score =
      "#copyright \"(c)\"\n"
      "A t120 BT3,4 C1 o4 l8 cdef r1\n"
      "A WT\"x\" g4\n"
      "1A l16 ccc\n"                    // a sub-part, starting with its Master Part's line
      "B C2 l4 r8 g a t+10 >c r1 r1\n"  // a long rest at the end: its time is not kept
      "C C10 r2 WT\"y\" c8 d8 E127 e2\n";
  RunResult one = compile_source(score);
  RunResult zero = compile_source(score, {"-f"});
  ASSERT_EQ(one.status, 0) << one.console;
  ASSERT_EQ(zero.status, 0) << zero.console;
  ASSERT_EQ(one.midi.error, "");
  ASSERT_EQ(zero.midi.error, "");
  ASSERT_GE(one.midi.ntracks, 5);
  EXPECT_EQ(zero.console, one.console);
  EXPECT_EQ(zero.midi.format, 0);
  ASSERT_EQ(zero.midi.tracks.size(), 1u);
  EXPECT_EQ(zero.midi.tracks[0].events, merged_by_hand(one.midi));
}

}  // namespace
}  // namespace kantel_test
