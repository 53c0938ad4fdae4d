// Every kind of failure ends with status 1 and an "ERROR!" message, leaves
// the source and its include files as they were, writes no output and leaves
// nothing else behind; a user's own file named "$$$" survives.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

struct FailureCase {
  const char* failure_class;
  std::vector<std::string> args;
  std::string score;      // song.mml; it includes inc.mml first
  std::string include;    // inc.mml
  std::string last_line;  // the console's last line
};

// The rows go from the command line through reading and the commands to the writing of the output.
// The last two matter most for cleanup: their tracks hold no command error, and the run fails only
// at the conductor track or at the merge for format 0.
TEST(FailureCleanup, NothingIsLeftButTheUsersFiles) {
  const std::vector<FailureCase> cases = {
      {"usage", {}, "A c\n", "B c\n", "             --help, --version"},
      {"unknown switch", {"-Q", "song"}, "A c\n", "B c\n", "             --help, --version"},
      {"missing source", {"nosuch"}, "A c\n", "B c\n", "ERROR! Unable to open nosuch"},
      {"output not creatable",
       {"song", "no/dir.mid"},
       "A c\n",
       "B c\n",
       "ERROR! Unable to open no/dir.mid"},
      {"output is the source",
       {"song.mml", "song.mml"},
       "A c\n",
       "B c\n",
       "ERROR! Output file song.mml is the source file"},
      {"directive", {"song"}, "#tite \"x\"\n", "B c\n", "ERROR! illegal #-directive in line 2."},
      {"include missing",
       {"song"},
       "#include \"none.mml\"\n",
       "B c\n",
       "ERROR! cannot find include file 'none.mml' in line 2."},
      {"error inside include",
       {"song"},
       "A c\n",
       "B c\n/* open\n",
       "ERROR! comment not closed in line 2. <inc.mml>"},
      {"reader: loops", {"song"}, "A [c\n", "B c\n", "ERROR!  loop end ']' is missing in line 2."},
      {"reader: macros",
       {"song"},
       "$A c\n",
       "B c\n",
       "ERROR!  macro name '$?' is wrong in line 2."},
      {"reader: track names",
       {"song"},
       "A c\n1B d\n",
       "0 c\n",
       "ERROR!  track name illegal in line 1. <inc.mml>"},
      {"numbers",
       {"song"},
       "A c4-2\n",
       "B c\n",
       "trk 0A: ERROR!  length parameter is negative in line 2."},
      {"notes", {"song"}, "A KK\n", "B c\n", "trk 0A: ERROR!  command 'K?' is wrong in line 2."},
      {"channel voice",
       {"song"},
       "A v c\n",
       "B c\n",
       "trk 0A: ERROR!  volume 'v?' is wrong in line 2."},
      {"bend", {"song"}, "A BQ\n", "B c\n", "trk 0A: ERROR!  no such a command 'B?' in line 2."},
      {"exclusive",
       {"song"},
       "A EX -1\n",
       "B c\n",
       "trk 0A: ERROR!  exclusive 'EX?' is wrong (a number without a sign, outside {T and {N) in "
       "line 2."},
      {"sweeps",
       {"song"},
       "A UQ4,0,4,1\n",
       "B c\n",
       "trk 0A: ERROR!  command 'U?' is wrong in line 2."},
      {"gate", {"song"}, "A Q9 c\n", "B c\n", "trk 0A: ERROR!  command 'Q?' is wrong in line 2."},
      {"tempo", {"song"}, "A t0\n", "B c\n", "trk 0A: ERROR!  tempo 't?' is wrong in line 2."},
      {"later track",
       {"song"},
       "A c\n",
       "B c L\n",
       "trk 0B: ERROR!  cannot interpret 'L' in line 1. <inc.mml>"},
      {"conductor writer", {"song"}, "A c t)\n", "B c\n", "ERROR!  't)' without 't('"},
      {"merge", {"-f", "song"}, "A c EE 0xF1\n", "B c\n", "abnormal code 'f1'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure_class);
    // Serves both as the files given to the run and as the files expected after it.
    const std::map<std::string, std::string> files = {
        {"song.mml", "#include \"inc.mml\"\n" + c.score},
        {"inc.mml", c.include},
        {"$$$", "the user's own file"},
    };
    RunResult r = run_binary(c.args, files);
    EXPECT_EQ(r.status, 1) << r.console;
    // Ends the test here if nothing was printed, before a last line is looked for.
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(last_line(r), c.last_line);
    // Comparing the whole maps checks names and contents at once, so a partial song.mid, a
    // leftover temporary file, a changed include or an overwritten "$$$" each fail the row.
    EXPECT_EQ(r.files, files) << "files were changed, added or removed";
  }
}

}  // namespace
}  // namespace kantel_test
