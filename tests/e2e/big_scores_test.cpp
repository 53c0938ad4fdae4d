// Scores far larger than the 16-bit design held: any number of lines, lines
// of any length, loops over long stretches of empty lines; with the exact
// line in every message.
#include <gtest/gtest.h>

#include <ctime>

#include "notes_helpers.h"

namespace kantel_test {
namespace {

// Processor time since `start`, not the clock on the wall: a loaded machine
// running many tests at once must not fail a bound on the work done.
double seconds_since(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Optimised builds only: sanitized and debug builds are far slower.
void expect_quick(double seconds, double bound) {
#if defined(NDEBUG) && !defined(KANTEL_SANITIZED)
  EXPECT_LT(seconds, bound);
#else
  (void)seconds;
  (void)bound;
#endif
}

TEST(BigScores, AMillionLines) {
  // Two tracks, blank and comment lines between them, an include file in the
  // middle, and a warning on the last line.
  std::string score;
  score.reserve(6 << 20);
  const int kLines = 1000000;
  int a_notes = 0, b_notes = 1;  // the include file's note
  for (int line = 1; line < kLines; ++line) {
    if (line == 500001) {
      score += "#include \"mid.mml\"\n";
    } else if (line % 4 == 0) {
      score += "A c\n";
      ++a_notes;
    } else if (line % 4 == 1) {
      score += "B d\n";
      ++b_notes;
    } else if (line % 4 == 2) {
      score += "; a comment\n";
    } else {
      score += "\n";
    }
  }
  score += "A L\n";
  const std::clock_t start = std::clock();
  RunResult r = compile_source(score, {"-w"}, {{"mid.mml", "\n\nB Ld\n"}});
  expect_quick(seconds_since(start), 2.0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(console_of(r),
            "trk 0A: Warning: cannot interpret 'L'; ignored in line 1000000.\n " +
                std::to_string(a_notes * 48) +
                " steps \"\"\n"
                "trk 0B: Warning: cannot interpret 'L'; ignored in line 3. <mid.mml>\n " +
                std::to_string(b_notes * 48) + " steps \"\"\n");
}

TEST(BigScores, ALineOfTenMegabytes) {
  // A note and commands that write nothing new, so that the output stays small.
  std::string chunk = "c1";
  for (int i = 0; i < 12; ++i)
    chunk += " v100";
  chunk += " ";
  std::string line = "A ";
  line.reserve((10 << 20) + chunk.size());
  size_t notes = 0;
  for (; line.size() < (10u << 20); ++notes)
    line += chunk;
  const std::clock_t start = std::clock();
  RunResult r = compile_source(line + "\nA L\n", {"-w"});
  expect_quick(seconds_since(start), 2.0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(console_of(r), "trk 0A: Warning: cannot interpret 'L'; ignored in line 2.\n " +
                               std::to_string(notes * 192) + " steps \"\"\n");
  ASSERT_EQ(r.midi.tracks.size(), 2u);
  // The volume once, then each note's two events, then the end of the track.
  EXPECT_EQ(r.midi.tracks[1].events.size(), 2 * notes + 2);
}

TEST(BigScores, LoopsOverLongRunsOfEmptyLines) {
  // Every repeat passes the 32,000 empty lines at once, and the messages of
  // every repeat name the line after them.
  std::string score = "ABCDEFGHIJKLMNOPQRSTUVWXYZ [c\n" + std::string(32000, '\n') +
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ ]16000\n";
  const std::clock_t start = std::clock();
  RunResult r = compile_source(score);
  expect_quick(seconds_since(start), 5.0);
  EXPECT_EQ(r.status, 0);
  std::string expected;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    expected += std::string("trk 0") + letter + ":  768000 steps \"\"\n";
  EXPECT_EQ(console_of(r), expected);

  const std::string warn = "Warning: cannot interpret 'L'; ignored in line 32002.\n";
  r = compile_source("A [c\n" + std::string(32000, '\n') + "A L]3 c\n", {"-w"});
  EXPECT_EQ(console_of(r), "trk 0A: " + warn + warn + warn + "    192 steps \"\"\n");
}

TEST(BigScores, TheTextBoundIsCountedPerTrackAndTheReadingBoundPerRun) {
  // Each track gets 1,000 characters (octave up and down 500 times) under a
  // bound of 1,500 a track: every track compiles, however many there are.
  kantel::Tuning tuning;
  kantel::Limits& limits = tuning.limits;
  limits.track_text = 1500;
  const std::string score = "A [<>]500\nB [<>]500\nC [<>]500\n";
  RunResult r = compile_source_tuned(tuning, score);
  EXPECT_EQ(r.status, 0) << r.console;
  // The text all passes read has its own bound, which the third track passes.
  limits.total_text = 2500;
  r = compile_source_tuned(tuning, score);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(last_line(r),
            "trk 0C: ERROR!  track text read too often (over 2500 characters in all tracks) "
            "in line 3.");
  limits.total_text = 4000;
  limits.track_text = 999;
  r = compile_source_tuned(tuning, score);
  EXPECT_EQ(last_line(r), "trk 0A: ERROR!  track text too long (over 999 characters) in line 1.");
}

// A file holds 63 compiled tracks and the conductor track; the 64th track
// is refused where it begins, before anything is written.
TEST(BigScores, SixtyThreeTracksButNotSixtyFour) {
  std::string score;
  for (const char* digit : {"", "1", "2"})
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      score += digit + std::string(1, letter) + " c\n";
  const size_t sixty_three = score.find("2L c\n");  // passes run A 1A 2A B ... 2K L 1L ...
  for (const char* format : {"", "-f"}) {
    SCOPED_TRACE(format);
    const std::vector<std::string> switches =
        *format ? std::vector<std::string>{format} : std::vector<std::string>{};
    RunResult r = compile_source(score.substr(0, sixty_three), switches);
    EXPECT_EQ(r.status, 0) << last_line(r);
    EXPECT_EQ(r.midi.tracks.size(), *format ? 1u : 64u);
  }
  RunResult r = compile_source(score.substr(0, sixty_three) + "2L c\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(last_line(r), "trk 1Z: ERROR!  too many tracks in line 52.");
  EXPECT_TRUE(r.output.empty());
}

}  // namespace
}  // namespace kantel_test
