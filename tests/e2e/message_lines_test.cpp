// A command's message names the line (and file) of the last character the
// command took, also when that stands on a later line or in another file of
// the track; a character it only peeked at, and left, is not its own.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

struct LineCase {
  std::string score;
  std::map<std::string, std::string> includes;
  std::string message;  // the console's last line
};

TEST(MessageLines, CommandsNameTheirOwnLine) {
  const std::vector<LineCase> cases = {
      {"A c v\n\n\nB c\nA d\n", {}, "trk 0A: ERROR!  volume 'v?' is wrong in line 1."},
      {"A c v\nA\n", {}, "trk 0A: ERROR!  volume 'v?' is wrong in line 1."},
      {"A c4-2\n", {}, "trk 0A: ERROR!  length parameter is negative in line 1."},
      {"A c4-2\nA d\n", {}, "trk 0A: ERROR!  length parameter is negative in line 1."},
      {"#include \"inc.mml\"\nA d\n",
       {{"inc.mml", "B e\nA c v\n"}},
       "trk 0A: ERROR!  volume 'v?' is wrong in line 2. <inc.mml>"},
      {"#include \"inc.mml\"\nA d\n",
       {{"inc.mml", "B e\nA c v\nA\nA d\n"}},
       "trk 0A: ERROR!  volume 'v?' is wrong in line 2. <inc.mml>"},
      {"A c v\n#include \"inc.mml\"\nA d\n",
       {{"inc.mml", "B e\n"}},
       "trk 0A: ERROR!  volume 'v?' is wrong in line 1."},
      // Digits, signs and commas are peeked at and then taken.
      {"A BT3,\nA -4\n", {}, "trk 0A: ERROR!  beat 'BT?,?' is wrong in line 2."},
      {"A c\nA EX 65,\n#include \"i.mml\"\n",
       {{"i.mml", "B c\nB d\nA 66,-1\n"}},
       "trk 0A: ERROR!  exclusive 'EX?' is wrong (a number without a sign, outside {T and {N) in "
       "line 3. <i.mml>"},
      {"A y7\nA ,\nB c\nA -1\n", {}, "trk 0A: ERROR!  control change 'y?,?' is wrong in line 4."},
      // The stream's own messages name the line where it stands.
      {"A c\nA ]\n", {}, "trk 0A: ERROR!  loop start '[' is missing in line 2."},
      {"A c\nB d\nA $q\n", {}, "trk 0A: ERROR!  no such macro 'q' in line 3."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    RunResult r = compile_source(c.score, {}, c.includes);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(last_line(r), c.message);
  }
}

TEST(MessageLines, ALoopOverAnIncludeFileRepeatsInTheFileItBeganIn) {
  RunResult r =
      compile_source("A [c L\n#include \"inc.mml\"\nA ]2\n", {"-w"}, {{"inc.mml", "B d\nA Y\n"}});
  EXPECT_EQ(r.status, 0);
  const std::string l = "Warning: cannot interpret 'L'; ignored in line 1.\n";
  const std::string m = "Warning: cannot interpret 'Y'; ignored in line 2. <inc.mml>\n";
  EXPECT_EQ(r.console.substr(r.console.find("trk 0A: ")),
            "trk 0A: " + l + m + l + m + "     96 steps \"\"\ntrk 0B:      48 steps \"\"\n");
}

TEST(MessageLines, WarningsNameTheCharactersLine) {
  RunResult r = compile_source("A c\nA d L\n\nA e\n", {"-w"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.console.find("Warning: cannot interpret 'L'; ignored in line 2.\n"),
            std::string::npos)
      << r.console;
}

}  // namespace
}  // namespace kantel_test

namespace kantel_test {
namespace {

TEST(MessageLines, WarningsInALoopStopAfterAThousand) {
  RunResult r = compile_source("A [c L]3000\n", {"-w"});
  EXPECT_EQ(r.status, 0);
  size_t shown = 0;
  for (size_t at = r.console.find("Warning: cannot"); at != std::string::npos;
       at = r.console.find("Warning: cannot", at + 1))
    ++shown;
  EXPECT_EQ(shown, 1000u);
  EXPECT_NE(r.console.find("Warning: 1000 warnings; no more are shown\n"), std::string::npos);
  EXPECT_EQ(last_line(r), " 144000 steps \"\"");
}

}  // namespace
}  // namespace kantel_test
