// The compile loop: the track lines on the console, the state line, empty
// tracks, "!", unknown characters and the reset between tracks.
#include <gtest/gtest.h>

#include "cli/usage.h"
#include "support/compile.h"

namespace kantel_test {
namespace {

using Events = std::vector<std::string>;

// Compiles the score and returns what the console shows after the banner, so the tests below
// compare only the track's own text.
std::string console(const std::string& score, const std::vector<std::string>& switches = {}) {
  RunResult r = compile_source(score, switches);
  std::string banner = kantel::kBanner;
  EXPECT_EQ(r.console.substr(0, banner.size()), banner);
  // EXPECT_EQ lets the test run on after a mismatch, and substr throws when its start lies past
  // the end. The min turns a console shorter than the banner into an empty string.
  return r.console.substr(std::min(banner.size(), r.console.size()));
}

// The eight spaces at the end are as wide as "trk 0A: ", so the step count printed next keeps its
// column.
const char* const kDefaultState =
    "\n --- H0,0 @-1 o4 v-1 k100 E-1 p-1 BS0(BW-1) q1,0 Q8 l4 (0 step)\n        ";

TEST(CompileLoop, TrackLineCountsSteps) {
  // Counts of 0 and 1 both take the singular "step". A quarter is 48 steps, so six c1 make 6 * 192
  // = 1152 and d4. makes 48 + 24 = 72; "!" ends the track, leaving only c and d.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"A c%1\n", "trk 0A:       1 step  \"\"\n"},
      {"A r0\n", "trk 0A:       0 step  \"\"\n"},
      {"A c%2\n", "trk 0A:       2 steps \"\"\n"},
      {"A c1 c1 c1 c1 c1 c1\n", "trk 0A:    1152 steps \"\"\n"},
      {"A c d ! e\n", "trk 0A:      96 steps \"\"\n"},
      {"A c\nB d4.\n", "trk 0A:      48 steps \"\"\ntrk 0B:      72 steps \"\"\n"},
  };
  for (const auto& [score, text] : cases)
    EXPECT_EQ(console(score), text) << score;
}

TEST(CompileLoop, EmptyTracksLeaveNoTrace) {
  for (const char* score : {"A !c\n", "A\n", "A !\n"}) {
    RunResult r = compile_source(score);
    EXPECT_EQ(r.status, 0) << score;
    EXPECT_EQ(r.midi.ntracks, 1) << score;  // the conductor track only
    EXPECT_EQ(r.console, kantel::kBanner) << score;
  }
  // The empty A takes no track number either: B follows the conductor directly as track 1. Its
  // note is released at 47, one step before its length of 48 is over.
  RunResult r = compile_source("A !c\nB d\n");
  ASSERT_EQ(r.midi.ntracks, 2);
  EXPECT_EQ(track_events(r, 1), (Events{"0: 90 3E 64", "47: 90 3E 00", "48: FF 2F 00"}));
  EXPECT_EQ(r.console, std::string(kantel::kBanner) + "trk 0B:      48 steps \"\"\n");
}

TEST(CompileLoop, StateLinesStandBetweenHeaderAndTrackLine) {
  EXPECT_EQ(console("A S c S\n"),
            std::string("trk 0A: ") + kDefaultState +
                "\n --- H0,0 @-1 o4 v-1 k100 E-1 p-1 BS0(BW-1) q1,0 Q8 l4 (48 steps)\n        "
                "     48 steps \"\"\n");
}

TEST(CompileLoop, StateLineShowsTheSettings) {
  // A length that divides the whole note evenly shows as a note value: 192 / 64 = 3 gives l3,
  // while 36 and 72 do not divide 192 and stay in steps. With timebase 480 the whole note is 1920,
  // so l16 is 120 steps.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"A o6 q3,5 Q6 l8 c%2 S\n", " o6 v-1 k100 E-1 p-1 BS0(BW-1) q3,5 Q6 l8 (2 steps)"},
      {"A RT S\n", " q1,-1 Q8 l4 "},
      {"A l%36 S\n", " l%36 "},
      {"A l4. S\n", " l%72 "},
      {"A l3 S\n", " l3 "},
      {"A l1 S\n", " l1 "},
      {"A l%192 S\n", " l1 "},
      {"A l%1 S\n", " l192 "},
      // A default length of 0 is no note value and shows in steps.
      {"A l0 S\n", " l%0 "},
      {"#timebase 480\nA l%36 S\n", " l%36 "},
      {"#timebase 480\nA l16 S\n", " l16 "},
      {"A c%1 S\n", "(1 step)"},
  };
  for (const auto& [score, part] : cases)
    EXPECT_NE(console(score).find(part), std::string::npos) << score << "\n" << console(score);
}

TEST(CompileLoop, ManyStateLinesAreAllPrintedInOrder) {
  std::string score = "A ";
  for (int i = 0; i < 400; ++i)
    score += "c%1 S ";
  std::string text = console(score + "\n");
  size_t count = 0;
  size_t at = 0;
  for (int i = 1; i <= 400; ++i) {
    std::string line = "l4 (" + std::to_string(i) + (i > 1 ? " steps)" : " step)");
    // Each search starts at the previous hit, so a line printed out of order is not found and the
    // count stops short of 400.
    at = text.find(line, at);
    if (at == std::string::npos) break;
    ++count;
  }
  EXPECT_EQ(count, 400u);
  EXPECT_EQ(text.substr(0, 8), "trk 0A: ");
  EXPECT_EQ(text.substr(text.size() - 26), "\n            400 steps \"\"\n");
}

TEST(CompileLoop, UnknownCharacters) {
  const std::vector<std::pair<const char*, const char*>> errors = {
      {"A cLd\n", "trk 0A: ERROR!  cannot interpret 'L' in line 1.\n"},
      {"A c?\n", "trk 0A: ERROR!  cannot interpret '?' in line 1.\n"},
      {"A c,,,,\n", "trk 0A: ERROR!  cannot interpret ',' in line 1.\n"},
      {"A O4\n", "trk 0A: ERROR!  cannot interpret 'O' in line 1.\n"},
  };
  for (const auto& [score, text] : errors) {
    RunResult r = compile_source(score);
    EXPECT_EQ(r.status, 1) << score;
    EXPECT_EQ(r.files.count("song.mid"), 0u) << score;
    EXPECT_EQ(r.console, std::string(kantel::kBanner) + text) << score;
  }
  // With "-w" the character is skipped and the next one read as a command.
  EXPECT_EQ(console("A cLd\n", {"-w"}),
            "trk 0A: Warning: cannot interpret 'L'; ignored in line 1.\n     96 steps \"\"\n");
  // Only the first warning shares the header's line; printing it uses the header up, so the second
  // starts a line of its own.
  EXPECT_EQ(console("A cLdL\n", {"-w"}),
            "trk 0A: Warning: cannot interpret 'L'; ignored in line 1.\n"
            "Warning: cannot interpret 'L'; ignored in line 1.\n     96 steps \"\"\n");
}

TEST(CompileLoop, EveryTrackStartsFromTheDefaults) {
  RunResult r = compile_source(
      "A RT o5 l8 KJg Q4 q3,2 _2 J40 Z{z0=5} c\n"
      "B f S\n");
  ASSERT_EQ(r.status, 0) << r.console;
  // Track 2 is B, after the conductor and A. An l8 left over from A would end it at 24 instead of
  // 48.
  EXPECT_EQ(track_events(r, 2), (Events{"0: 90 41 64", "47: 90 41 00", "48: FF 2F 00"}));
  EXPECT_NE(
      r.console.find("trk 0B: \n --- H0,0 @-1 o4 v-1 k100 E-1 p-1 BS0(BW-1) q1,0 Q8 l4 (48 steps)"),
      std::string::npos)
      << r.console;
  // The default length follows the timebase.
  RunResult t = compile_source("#timebase 96\nA c\n");
  EXPECT_EQ(t.midi.tracks.at(1).end_step, 96);
}

// The score ends A with an open tie and a raised octave, so state surviving the first run could
// show up in the second.
TEST(CompileLoop, TwoCompilationsInOneProcessAgree) {
  RunResult first = compile_source("A o5 c,,-100 d4&\nB e\n");
  RunResult second = compile_source("A o5 c,,-100 d4&\nB e\n");
  EXPECT_EQ(first.output, second.output);
  EXPECT_EQ(first.console, second.console);
}

}  // namespace
}  // namespace kantel_test
