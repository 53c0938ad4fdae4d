// kantel-dump on the compiler's own output: a small score listed in full,
// the format 0 merge holding the same events, and every example sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "dump_support.h"
#include "support/compile.h"
#include "support/examples.h"

namespace dump_test {
namespace {

// Each test compiles MML text with compile_source, stops there if the compiler fails, and hands
// the output bytes to dump, which returns a status, a listing or SVG picture, and an error text.
// One score serves both the exact listing and the exact note rectangles, so changing it means
// reworking both expectations. The format comparison goes through events_by_step, which reduces a
// listing to sorted lines that do not depend on how events are spread over tracks. The last test
// checks only that dumping succeeds, not what is written.
const char* score =
    "#title \"Song\"\n"
    "A t90 BT3,4 C2 \"Lead\" @5 v90 BR2 o4 l4 c d e f+ BS65 EX 0x41,0x10,{0x40,0x00},0xF7 "
    "WL\"la\" r2 c2.\n";

TEST(DumpKantelOutput, ListsACompiledScore) {
  kantel_test::RunResult compiled = kantel_test::compile_source(score);
  ASSERT_EQ(compiled.status, 0) << compiled.console;
  DumpResult r = dump(compiled.output);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The offset column points past an event's delta time, at its status byte or, under running
  // status, its first data byte. A bar of 3/4 is 144 steps, so step 191 is 47 steps into bar 2.
  // BS65 comes out as 65 * 128 = 8320, which is 128 above the centre of 8192. The braced bytes 40
  // 00 gain a checksum of 40, bringing their sum to 0x80. The exclusive and the lyric end running
  // status, so the next note on carries its status byte again.
  EXPECT_EQ(r.out, R"(header: format 1, 2 tracks, division 48 ticks per quarter note
track 1: "MTrk" at byte 0xe, 31 bytes
  offset       step  bar:beat:step  ch  event
    0x17          0  1:1:0              track name "Song"
    0x1f          0  1:1:0              copyright ""
    0x23          0  1:1:0              tempo 90.00 BPM (666667 us per quarter)
    0x2a          0  1:1:0              time signature 3/4 (24 clocks per click, 8 32nds per quarter)
    0x32          0  1:1:0              end of track
track 2: "MTrk" at byte 0x35, 80 bytes
  offset       step  bar:beat:step  ch  event
    0x3e          0  1:1:0              track name "Lead"
    0x46          0  1:1:0          2   program change 5
    0x49          0  1:1:0          2   control change 7 (volume) 90
    0x4d          0  1:1:0          2   control change 101 (RPN MSB) 0 (running status)
    0x50          0  1:1:0          2   control change 100 (RPN LSB) 0 (running status)
    0x53          0  1:1:0          2   control change 6 (data entry MSB) 2 [RPN 0/0 pitch bend range] (running status)
    0x56          0  1:1:0          2   note on c4 (60) velocity 100
    0x5a         47  1:1:47         2   note on c4 (60) velocity 0 (note off) (running status)
    0x5d         48  1:2:0          2   note on d4 (62) velocity 100 (running status)
    0x60         95  1:2:47         2   note on d4 (62) velocity 0 (note off) (running status)
    0x63         96  1:3:0          2   note on e4 (64) velocity 100 (running status)
    0x66        143  1:3:47         2   note on e4 (64) velocity 0 (note off) (running status)
    0x69        144  2:1:0          2   note on f#4 (66) velocity 100 (running status)
    0x6c        191  2:1:47         2   note on f#4 (66) velocity 0 (note off) (running status)
    0x6f        192  2:2:0          2   pitch bend 8320 (+128)
    0x73        192  2:2:0              exclusive F0 41 10 40 00 40 F7 (length 6)
    0x7c        192  2:2:0              lyric "la"
    0x82        288  3:1:0          2   note on c4 (60) velocity 100
    0x87        431  3:3:47         2   note on c4 (60) velocity 0 (note off) (running status)
    0x8a        432  4:1:0              end of track
)");
}

// Every event but the ends of tracks, as step, channel and text, sorted; the
// running status is a matter of the chunk, not of the event.
std::vector<std::string> events_by_step(const std::string& listing) {
  std::vector<std::string> out;
  for (const ListedEvent& e : listed_events(listing)) {
    // Format 1 has one end per track and format 0 a single one, so the counts could not match.
    if (e.text == "end of track") continue;
    std::string text = std::regex_replace(e.text, std::regex(" \\(running status\\)$"), "");
    // Padding to 12 columns makes text order agree with step order: unpadded, "192" would sort
    // before "48". A step must have no more than 12 digits, as the subtraction is unsigned.
    out.push_back(std::string(12 - e.step.size(), ' ') + e.step + " " + e.channel + " " + text);
  }
  // Events of one step may come in another order once tracks are merged. Duplicates stay in, so a
  // lost or doubled event still shows.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DumpKantelOutput, TheFormat0FileHoldsTheSameEvents) {
  const char* two_tracks =
      "A t120 C1 v100 l8 cdef g4 e4\n"
      "B C10 l16 [c r c c]4 WM\"fill\" d4\n";
  kantel_test::RunResult f1 = kantel_test::compile_source(two_tracks);
  kantel_test::RunResult f0 = kantel_test::compile_source(two_tracks, {"-f"});
  ASSERT_EQ(f1.status, 0) << f1.console;
  ASSERT_EQ(f0.status, 0) << f0.console;
  DumpResult d1 = dump(f1.output), d0 = dump(f0.output);
  ASSERT_EQ(d1.status, 0) << d1.err;
  ASSERT_EQ(d0.status, 0) << d0.err;
  // Shows that -f took effect; otherwise two format 1 files would be compared and agree.
  EXPECT_NE(d0.out.find("header: format 0, 1 track,"), std::string::npos);
  std::vector<std::string> e1 = events_by_step(d1.out);
  // Two empty lists would also be equal. The 6 notes of A and 13 of B alone give 38 note events.
  EXPECT_GT(e1.size(), 30u);
  EXPECT_EQ(events_by_step(d0.out), e1);
}

TEST(DumpKantelOutput, DrawsTheNotesOfACompiledScore) {
  kantel_test::RunResult compiled = kantel_test::compile_source(score);
  ASSERT_EQ(compiled.status, 0) << compiled.console;
  DumpResult r = dump(compiled.output, true);
  // The margins add 50 to the width, 216 + 50 = 266. The height is 20 above, 7 rows of 8, 10 below
  // and 14 for the one legend line: 100.
  ASSERT_EQ(r.status, 0) << r.err;
  // 432 steps are 9 quarters: 216 wide; keys 60 to 66: 7 rows.
  EXPECT_NE(r.out.find("width=\"266\" height=\"100\""), std::string::npos);
  // Track 1 holds no notes, only the conductor's events. A merged rectangle's title has a note
  // count before "velocity", so it would not match and would be missing from the list.
  std::regex note("<title>track 2 ch 2 ([a-g#0-9]+) \\(\\d+\\) velocity 100, steps (\\d+)-(\\d+)");
  std::vector<std::string> notes;
  // The iterator refers to both r.out and the regex, so both must outlive the loop.
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), note), e; it != e; ++it)
    notes.push_back((*it)[1].str() + " " + (*it)[2].str() + "-" + (*it)[3].str());
  // A key row's note is drawn once the row's next note begins, or at the
  // end of the track, rows from the lowest key up.
  EXPECT_EQ(notes, (std::vector<std::string>{"c4 0-47", "c4 288-431", "d4 48-95", "e4 96-143",
                                             "f#4 144-191"}));
}

TEST(DumpKantelOutput, EveryExampleCompilesToASoundFile) {
  const std::map<std::string, std::string> files = kantel_test::bundled_examples();
  // With no examples the loops would run zero times and the test would pass without checking
  // anything.
  ASSERT_FALSE(files.empty());
  for (const auto& [name, text] : files) {
    for (bool format0 : {false, true}) {
      SCOPED_TRACE(name + (format0 ? " -f" : ""));
      kantel_test::RunResult compiled = kantel_test::compile_source(
          text, format0 ? std::vector<std::string>{"-f"} : std::vector<std::string>{}, files);
      // A failed compile ends the whole test at that example, while a failed dump below is
      // recorded and the loop goes on.
      ASSERT_EQ(compiled.status, 0) << compiled.console;
      for (bool svg : {false, true}) {
        DumpResult r = dump(compiled.output, svg);
        EXPECT_EQ(r.status, 0) << r.err;
      }
    }
  }
}

}  // namespace
}  // namespace dump_test
