// --message-format=gnu: every error and warning as "file:line:col: error:
// text" on standard error, the file always named, the main source too; the
// console keeps its other text, and without the option nothing changes.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

// Spelled out here rather than taken from the program, so a changed banner fails the exact console
// comparisons below.
const std::string kBanner = "Kantel Compiler Ver5.29 (DOS version)\n";
const std::vector<std::string> kGnu = {"--message-format=gnu"};

// The main source is reported as song.mml, an include file under its key in the map. The expected
// errors are compared whole, so an extra or repeated message fails a case too.
struct GnuCase {
  const char* what;
  std::string score;
  // File contents by the name the score includes them under; left empty for nope.mml so that the
  // lookup fails.
  std::map<std::string, std::string> includes;
  std::string errors;  // standard error in the GNU form
  // 0 where the score gives just warnings, 1 where it gives an error; it also decides whether a
  // MIDI file is expected.
  int status;
};

TEST(MessageFormat, GnuNamesFileLineAndColumn) {
  const GnuCase cases[] = {
      {"an error in the main source",
       "A c d\nA e L\n",
       {},
       "song.mml:2:5: error: cannot interpret 'L'\n",
       1},
      {"an error in an include file",
       "A c\n#include \"inc.mml\"\n",
       {{"inc.mml", "\nA c L\n"}},
       "inc.mml:2:5: error: cannot interpret 'L'\n",
       1},
      {"indentation in an include file",
       "#include \"inc.mml\"\n",
       {{"inc.mml", "A c\n\n  A  d Lx\n"}},
       "inc.mml:3:8: error: cannot interpret 'L'\n",
       1},
      {"after a comment", "A c /* x */ L\n", {}, "song.mml:1:13: error: cannot interpret 'L'\n", 1},
      {"on a continued line",
       "A c d \\\n  e L\n",
       {},
       "song.mml:2:5: error: cannot interpret 'L'\n",
       1},
      {"in a macro: the call",
       "$a c L\nA c $a\n",
       {},
       "song.mml:2:5: error: cannot interpret 'L'\n",
       1},
      {"a command whose look-ahead ran on: the command, not the character it peeked at",
       "#include \"inc.mml\"\nA d\n",
       {{"inc.mml", "B e\nA c v\nA\nA d\n"}},
       "inc.mml:2:5: error: volume 'v?' is wrong\n",
       1},
      {"the stream's own message",
       "A c\nA ]\n",
       {},
       "song.mml:2:3: error: loop start '[' is missing\n",
       1},
      {"a missing macro", "A c\nB d\nA $q\n", {}, "song.mml:3:4: error: no such macro 'q'\n", 1},
      {"the preprocessor", "A c\n  #foo\n", {}, "song.mml:2:3: error: illegal #-directive\n", 1},
      {"the preprocessor in an include file",
       "#include \"inc.mml\"\n",
       {{"inc.mml", "A c\n#bar\n"}},
       "inc.mml:2:1: error: illegal #-directive\n",
       1},
      {"a missing include file",
       "A c\n#include \"nope.mml\"\n",
       {},
       "song.mml:2:1: error: cannot find include file 'nope.mml'\n",
       1},
      {"a message that names no line", "A c t)\n", {}, "kantel: error: 't)' without 't('\n", 1},
      {"a tempo saved and never returned to: the 't(' left open",
       "A t120 c t(90 d t) e\nB c\nA t(80 f\n",
       {},
       "song.mml:3:3: warning: 't(' not closed by 't)'\n",
       0},
      {"a 't(' left open in a macro: the call",
       "$m t(80 c\nA t120 c $m\n",
       {},
       "song.mml:2:10: warning: 't(' not closed by 't)'\n",
       0},
      {"a 't(' left open in an include file",
       "#include \"inc.mml\"\n",
       {{"inc.mml", "A t120\nB c t(+5 c\n"}},
       "inc.mml:2:5: warning: 't(' not closed by 't)'\n",
       0},
      {"a loop not closed: its '[', not the track's end",
       "A c [d\nB e\nA e f\n\nA g\n",
       {},
       "song.mml:1:5: error: loop end ']' is missing\n",
       1},
      {"the innermost loop left open, in an include file",
       "#include \"inc.mml\"\n",
       {{"inc.mml", "A c\nA [c [d] e [f] g\nA a\n"}},
       "inc.mml:2:3: error: loop end ']' is missing\n",
       1},
      {"a sharp written as '#'",
       "A c d#4\n",
       {},
       "song.mml:1:6: error: cannot interpret '#' (the sharp is +, as in c+)\n",
       1},
      {"a warning of the stream",
       "A [c / d]2\n",
       {},
       "song.mml:1:6: warning: loop out '/' is obsolete (please use ':' instead)\n",
       0},
  };
  for (const GnuCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = compile_source(c.score, kGnu, c.includes);
    // The checks do not stop the loop, so one run shows all failing cases; the console text helps
    // to explain an unexpected status.
    EXPECT_EQ(r.status, c.status) << r.console;
    EXPECT_EQ(r.errors, c.errors);
    // The two spellings belong to the console form, while the GNU form writes them in lower case.
    // Finding neither shows that a message was moved to the error stream, not copied there.
    EXPECT_EQ(r.console.find("ERROR"), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find("Warning"), std::string::npos) << r.console;
    // A failed compile must leave no MIDI file behind, while warnings alone must not prevent one.
    EXPECT_EQ(r.files.count("song.mid"), c.status == 0 ? 1u : 0u);
  }
}

// The track's line stays whole on the console, and the run gives the same
// bytes as without the option.
TEST(MessageFormat, TheConsoleKeepsTheTrackLines) {
  // With -w the unreadable L is a warning, so both runs finish and have output to compare; without
  // it the score would fail.
  RunResult console = compile_source("A c L d\nB e\n", {"-w"});
  RunResult gnu = compile_source("A c L d\nB e\n", {"-w", "--message-format=gnu"});
  // The warning ends the started track line, so the step count comes on a line of its own. The L
  // adds no time: c and d give 48 + 48 = 96 steps.
  EXPECT_EQ(console.console, kBanner +
                                 "trk 0A: Warning: cannot interpret 'L'; ignored in line 1.\n"
                                 "     96 steps \"\"\ntrk 0B:      48 steps \"\"\n");
  // With the warning gone to the other stream, the step count follows the track name directly.
  EXPECT_EQ(gnu.console, kBanner + "trk 0A:      96 steps \"\"\ntrk 0B:      48 steps \"\"\n");
  EXPECT_EQ(gnu.errors, "song.mml:1:5: warning: cannot interpret 'L'; ignored\n");
  EXPECT_EQ(gnu.output, console.output);
  // An error ends the track's line on the console.
  RunResult error = compile_source("A c L\n", kGnu);
  // The line break is still written after the track name although the error text goes elsewhere,
  // and no step count follows.
  EXPECT_EQ(error.console, kBanner + "trk 0A: \n");
}

// The console form names the line of the "[" a "]" is missing for, and says
// what a '#' was probably meant as; "t(" left open names no line, as ever.
TEST(MessageFormat, TheConsoleNamesTheOpenLoopAndTheSharp) {
  const struct {
    const char* score;
    std::vector<std::string> switches;
    std::string line;  // of the console
  } cases[] = {
      {"A c [d\nB e\nA e f\n\nA g\n", {}, "ERROR!  loop end ']' is missing in line 1.\n"},
      {"A c d#4\n",
       {},
       "trk 0A: ERROR!  cannot interpret '#' (the sharp is +, as in c+) in line 1.\n"},
      {"A c d#4\n",
       {"-w"},
       "trk 0A: Warning: cannot interpret '#'; ignored (the sharp is +, as in c+) in line 1.\n"},
      {"A c t(90 d\n", {}, "Warning: 't(' not closed by 't)'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    RunResult r = compile_source(c.score, c.switches);
    // A search, as the banner and other text may surround the message. The line break that ends
    // each expected text still matters: for "t(" it proves that no line number was added.
    EXPECT_NE(r.console.find(c.line), std::string::npos) << r.console;
  }
}

// Without the option the messages stay where and as they were: on the
// console, the error stream empty.
TEST(MessageFormat, TheConsoleFormIsTheDefault) {
  // Leaving the option out and asking for the console form by name must give identical results.
  for (const std::vector<std::string>& switches :
       {std::vector<std::string>{}, std::vector<std::string>{"--message-format=console"}}) {
    RunResult r =
        compile_source("A c\n#include \"inc.mml\"\n", switches, {{"inc.mml", "\nA c L\n"}});
    EXPECT_EQ(r.console, kBanner + "trk 0A: ERROR!  cannot interpret 'L' in line 2. <inc.mml>\n");
    EXPECT_EQ(r.errors, "");
  }
}

TEST(MessageFormat, TheOptionsOwnMistakes) {
  // Given anywhere, the form applies to the command line's own errors too.
  RunResult unknown = compile_source("A c\n", {"-q", "--message-format", "gnu"});
  EXPECT_EQ(unknown.status, 1);
  // The bad switch stands before the option, so the form has to be known before the first
  // complaint is written. The value is also given here as a separate argument instead of after
  // "=".
  EXPECT_EQ(unknown.errors, "kantel: error: unknown switch 'q'\n");
  RunResult bad = compile_source("A c\n", {"--message-format=xml"});
  EXPECT_EQ(bad.status, 1);
  // A value that is not recognised selects no form, so this complaint appears on the console in
  // the console's own style.
  EXPECT_NE(bad.console.find("ERROR! --message-format takes gnu or console, not 'xml'\n"),
            std::string::npos)
      << bad.console;
  // The switch list is empty here; the option comes in through the fourth argument alone and must
  // work just the same.
  RunResult env = compile_source("A c L\n", {}, {}, "--message-format=gnu");
  EXPECT_EQ(env.errors, "song.mml:1:5: error: cannot interpret 'L'\n");
}

// The program: the messages on standard error, the rest on standard output.
TEST(MessageFormat, TheProgramWritesThemToStandardError) {
  // Runs the built program with its two output streams captured apart, on the include-file score
  // of the test above.
  RunResult r =
      run_binary_split({"--message-format=gnu", "song.mml"},
                       {{"song.mml", "A c\n#include \"inc.mml\"\n"}, {"inc.mml", "\nA c L\n"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, kBanner + "trk 0A: \n");
  EXPECT_EQ(r.errors, "inc.mml:2:5: error: cannot interpret 'L'\n");
  // No files are supplied, so opening the source fails before there is any line to name.
  RunResult missing = run_binary_split({"--message-format=gnu", "nothere.mml"}, {});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "kantel: error: Unable to open nothere.mml\n");
  // The banner is already out by then, but no track line has been started.
  EXPECT_EQ(missing.console, kBanner);
}

}  // namespace
}  // namespace kantel_test
