// --lint: warnings for what compiles but is probably a mistake, each naming
// its line and column (and include file). Without the option none of them
// is printed and no byte changes; the bundled examples give none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/compile.h"
#include "support/examples.h"

namespace kantel_test {
namespace {

namespace fs = std::filesystem;

// Every "Warning: ..." of the console, without its line feed.
std::vector<std::string> warnings(const std::string& console) {
  std::vector<std::string> found;
  // The search minds case, so the "warning:" of the GNU form is not found. A last line without a
  // line feed is taken to its end.
  for (size_t at = console.find("Warning: "); at != std::string::npos;
       at = console.find("Warning: ", at + 1))
    found.push_back(console.substr(at, console.find('\n', at) - at));
  return found;
}

// One score and the whole list of its --lint warnings. A case must also avoid warnings it is not
// about: tracks of unequal length, for one, would add the early-end warning.
struct LintCase {
  const char* what;
  std::string score;
  std::vector<std::string> expected;  // the warnings, in order
  std::map<std::string, std::string> includes = {};
};

// Keys count 12 to the octave, with c of octave -1 as 0: o10 c is 12 * 11 = 132, and o0 <<c is 12
// * -1 = -12.
const std::string kKey = "Warning: key ";
// With 48 steps to a quarter and 192 to a 4/4 bar, a bar line after three quarters is 144 steps
// in; after six, as at the macro's second call, it is at 288, and 288 - 192 = 96 steps in.
const std::string kBar = "Warning: bar line '|' at step ";
// 100000 is read as 100000 - 131072 = -31072 and 40000 as 40000 - 65536 = -25536: the low 16 bits
// as a signed number. The value read then goes through its command's own check, so one number can
// give two warnings.
const std::string kNumber = "Warning: number ";

// Signed values differ in what they add to. A level builds on the clamped value: v32767 is written
// as 127, so v-32768 after it gives 127 - 32768 = -32641. The key-off velocity builds on the value
// as given, so w200 w+1 gives 201. A tempo adds to the one in force at its step, whichever track
// set it: 100, then -30 at step 48 in track A, then -80 at the same step in track B makes -10.
TEST(Lint, EachProbableMistakeIsWarnedAt) {
  // A meter holds for the other tracks too and counts bars from its own step: in "c1 | BT3,4" they
  // start at 192, so the bar line at 336 is right, as 336 - 192 = 144. On a shared channel the
  // first track's programs are the measure: @4 in track B passes because track A sets it too, @5
  // is warned at, and @6 is not, as track B has had its warning.
  const LintCase cases[] = {
      // Keys: once per octave setting, however many notes it pushes out.
      {"an octave that pushes keys past 127",
       "A o10 c d <c\n",
       {kKey + "132 is out of range 0..127; written as 127 in line 1, column 7."}},
      {"an octave that pushes keys below 0",
       "A o0 <<c\n",
       {kKey + "-12 is out of range 0..127; written as 0 in line 1, column 8."}},
      {"a fixed key",
       "A J200 c\n",
       {kKey + "200 is out of range 0..127; written as 127 in line 1, column 8."}},
      {"a transposition",
       "A c _70 c\n",
       {kKey + "130 is out of range 0..127; written as 127 in line 1, column 9."}},
      {"a channel above 16",
       "A C17 c\n",
       {"Warning: channel 'C17' is out of range 1..16; counted round to channel 1"
        " in line 1, column 3."}},
      {"a channel 0",
       "A C0 c\n",
       {"Warning: channel 'C0' is out of range 1..16; counted round to channel 16"
        " in line 1, column 3."}},
      {"a denominator that is not a power of two",
       "A BT3,6 c1\n",
       {"Warning: time signature 'BT3,6' is written as 3/4 in line 1, column 3."}},
      {"a meter that does not survive the packing",
       "A BT4,4 BT6,8 BT3,2 BT400,4 c1\n",
       {"Warning: time signature 'BT400,4' is written as 1/1 in line 1, column 21."}},
      {"a level clamped",
       "A v200 c\n",
       {"Warning: level 200 is out of range 0..127; written as 127 in line 1, column 3."}},
      {"a relative level clamped",
       "A v100 v+100 E-5 c\n",
       {"Warning: level 200 is out of range 0..127; written as 127 in line 1, column 8."}},
      {"a bar line off the bar",
       "A l4 c c c | c\n",
       {kBar + "144 is 144 steps into a bar of 4/4 in line 1, column 12."}},
      {"a bar line in a loop, warned once",
       "A l4 [c c c |]4\n",
       {kBar + "144 is 144 steps into a bar of 4/4 in line 1, column 13."}},
      {"a bar line on a continued line",
       "A l4 c c c \\\n | c\n",
       {kBar + "144 is 144 steps into a bar of 4/4 in line 2, column 2."}},
      {"a bar line in a macro, at each call",
       "$a l4 c c c |\nA $a $a\n",
       {kBar + "144 is 144 steps into a bar of 4/4 in line 2, column 3.",
        kBar + "288 is 96 steps into a bar of 4/4 in line 2, column 6."}},
      {"a fine tuning, the halves of a bend, a key-off velocity",
       "A D-100 D63 BS200 BS64,200 BS64,127 w200 w+1 c\n",
       {"Warning: 'D' value -100 is out of range -64..63; written as -64 in line 1, column 3.",
        "Warning: 'BS' value 200 is out of range 0..127; written as 127 in line 1, column 13.",
        "Warning: 'BS' value 200 is out of range 0..127; written as 72 in line 1, column 19.",
        "Warning: 'w' value 200 is out of range 0..127; written as 127 in line 1, column 37.",
        "Warning: 'w' value 201 is out of range 0..127; written as 127 in line 1, column 42."}},
      {"a track that ends early",
       "A c1\nB c2\n",
       {"Warning: track B ends at step 96, 96 steps before track A (step 192)"
        " in line 2, column 3."}},
      {"two tracks on one channel with different programs",
       "A C1 @3 c\nB C1 @4 c\n",
       {"Warning: track B sets program 4 on channel 1, where track A sets program 3"
        " in line 2, column 6."}},
      {"a program the owner of the channel never sets, once per track",
       "A C1 @3 c1 @4 c1\nB C1 @4 c1 @5 c1 @6\nC C1 @3 c1 c1\n",
       {"Warning: track B sets program 5 on channel 1, where track A sets program 3"
        " in line 2, column 12."}},
      {"in an include file",
       "#include \"inc.mml\"\n",
       {"Warning: channel 'C20' is out of range 1..16; counted round to channel 4"
        " in line 2, column 5. <inc.mml>"},
       {{"inc.mml", "\n  A C20 c\n"}}},
      {"decimal digits beyond 16 bits, in a level, an octave and a tempo",
       "A v4294967396 c o4294967300 c t100000 c\n",
       {kNumber + "4294967396 is out of range -32768..32767; read as 100 in line 1, column 3.",
        kNumber + "4294967300 is out of range -32768..32767; read as 4 in line 1, column 17.",
        kNumber + "100000 is out of range -32768..32767; read as -31072 in line 1, column 31.",
        "Warning: tempo -31072 is below 1; written as 1 in line 1, column 31."}},
      {"digits too many to hold: the first of them",
       "A v12345678901234567890123 c\n",
       {kNumber + "123456789012345678... is out of range -32768..32767; read as 17611 in line 1, "
                  "column 3.",
        "Warning: level 17611 is out of range 0..127; written as 127 in line 1, column 3."}},
      {"a term of a chain",
       "A v1+40000 c\n",
       {kNumber + "40000 is out of range -32768..32767; read as -25536 in line 1, column 3.",
        "Warning: level -25535 is out of range 0..127; written as 0 in line 1, column 3."}},
      {"a note value shorter than a step, and a default length",
       "A c40000 l99999999999999999999 d\n",
       {"Warning: length 40000 is shorter than a step; written as 0 steps in line 1, column 3.",
        "Warning: length over 999999 is shorter than a step; written as 0 steps in line 1, "
        "column 10."}},
      {"a signed tempo before any tempo, below 1 after one, and a tempo that wrapped",
       "A t-5 c t120 t-200 c t40000 c\n",
       {kNumber + "40000 is out of range -32768..32767; read as -25536 in line 1, column 22.",
        "Warning: tempo -5 is below 1 (-5 added to 0); written as 1 in line 1, column 3.",
        "Warning: tempo -80 is below 1 (-200 added to 120); written as 1 in line 1, column 14.",
        "Warning: tempo -25536 is below 1; written as 1 in line 1, column 22."}},
      {"tempos resolved in step order across tracks",
       "A t100 c t-30 c\nB c t-80 c\nC t+0 c c\n",
       {"Warning: tempo -10 is below 1 (-80 added to 70); written as 1 in line 2, column 5."}},
      {"'t(' with no tempo in force", "A t( c t) t120 c\n",
       {"Warning: tempo 0 is below 1; written as 1 in line 1, column 3."}},
      {"a tempo below 1 in an include file, and in a loop once",
       "#include \"inc.mml\"\n",
       {"Warning: tempo -1 is below 1 (-1 added to 0); written as 1 in line 2, column 6. <inc.mml>"},
       {{"inc.mml", "\nA [c t-1]4\n"}}},
      // What is no mistake.
      {"signed tempos that stay above 0, and a return to a saved tempo",
       "A t+5 c t120 t-119 c t(+10 c t) t+0\nB c c t-1 c\n",
       {}},
      {"the ends of 16 bits, -32768 written with its sign",
       "A v32767 v-32768 v0-32768 c\n",
       {"Warning: level 32767 is out of range 0..127; written as 127 in line 1, column 3.",
        "Warning: level -32641 is out of range 0..127; written as 0 in line 1, column 10.",
        "Warning: level -32768 is out of range 0..127; written as 0 in line 1, column 18."}},
      {"a note of no length written as such", "A c0 d %0 e\n", {}},
      {"bar lines on the bars", "A BT3,4 l4 c c c | c c c |\n", {}},
      {"bar lines on the bars of another track's meter",
       "A BT3,4 r1 r2\nB l4 c c c | c c c |\n",
       {}},
      {"a new meter counts its bars from where it starts", "A l4 c1 | BT3,4 c c c | c c c |\n", {}},
      {"tracks of no steps", "A c1\nB t120\nC C2 @5\n", {}},
      {"one program on a shared channel", "A C1 @3 c\nB C1 @3 c\n", {}},
      {"different programs on different channels", "A C1 @3 c\nB C2 @4 c\n", {}},
      {"keys, levels and channels at their ends", "A o9 g C16 v127 v0 C1 o-1 c\n", {}},
  };
  for (const LintCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult lint = compile_source(c.score, {"--lint"}, c.includes);
    // A score that does not compile ends the whole test here; a wrong list of warnings lets the
    // next cases run.
    ASSERT_EQ(lint.status, 0) << lint.console;
    EXPECT_EQ(warnings(lint.console), c.expected) << lint.console;
    // Without the option: not a word of it, and the same file.
    RunResult plain = compile_source(c.score, {}, c.includes);
    // No warning at all may come here, so a score with a clamped 'y' value has no place in this
    // table: that warning is printed without the option too.
    EXPECT_TRUE(warnings(plain.console).empty()) << plain.console;
    EXPECT_EQ(lint.output, plain.output);
  }
}

TEST(Lint, WarningsComeInTheGnuFormToo) {
  RunResult r = compile_source("A C17 l4 c c c | c\n", {"--lint", "--message-format=gnu"});
  EXPECT_EQ(r.status, 0);
  // The GNU form puts file, line and column before the text and comes in `errors`; the bar line is
  // the 16th character of its line.
  EXPECT_EQ(r.errors,
            "song.mml:1:3: warning: channel 'C17' is out of range 1..16; counted round to "
            "channel 1\n"
            "song.mml:1:16: warning: bar line '|' at step 144 is 144 steps into a bar of 4/4\n");
  EXPECT_TRUE(warnings(r.console).empty()) << r.console;
}

// The clamp warning, which is given without the option too, names its
// column with it, as the lint warnings do; without it, it stays as it was.
TEST(Lint, TheClampWarningNamesItsColumn) {
  const std::string clamped = "Warning: value out of range (0..127) of 'y'; clamped in line 1";
  EXPECT_EQ(warnings(compile_source("A y7,200 c\n", {"--lint"}).console),
            std::vector<std::string>{clamped + ", column 3."});
  EXPECT_EQ(warnings(compile_source("A y7,200 c\n").console),
            std::vector<std::string>{clamped + "."});
}

// A mistake inside a loop is one mistake: its warning comes once.
TEST(Lint, ALoopRepeatsNoWarning) {
  RunResult r = compile_source("A [o10 c C17 v+100 c]8\n", {"--lint"});
  // The three are the key 132 under o10, the channel of C17 and the level of v+100. The second c
  // is pushed out by the same octave setting, so it adds none.
  EXPECT_EQ(warnings(r.console).size(), 3u) << r.console;
}

// The bar check keeps a bar line once per step, however often a loop
// passes it there, and no more than a bound of them: past it, one warning
// says where the check stops.
TEST(Lint, BarLinesAreKeptOncePerStepAndBounded) {
  kantel::Tuning tuning;
  // The first two scores pass 4000 bar lines in their loops, but all at step 0, so they count as
  // one and the last, at 144, is still checked. The third has one at each multiple of 192: five
  // are kept, up to 960, and the sixth, at 1152, gives the closing warning. Its final bar line is
  // 48 steps into a bar but is no longer reported.
  tuning.limits.lint_bars = 5;
  const std::pair<std::string, std::string> cases[] = {
      {"A [||||]1000 l4 c c c |\n",
       kBar + "144 is 144 steps into a bar of 4/4 in line 1, column 23."},
      {"A [|| v100 ||]1000 l4 c c c |\n",
       kBar + "144 is 144 steps into a bar of 4/4 in line 1, column 29."},
      {"A l1 [c|]10 c4 c c |\n",
       "Warning: bar line '|' at step 1152 and those after it are not checked (over 5 bar lines)"
       " in line 1, column 8."},
  };
  for (const auto& [score, warning] : cases) {
    RunResult r = compile_source_tuned(tuning, score, {"--lint"});
    EXPECT_EQ(warnings(r.console), std::vector<std::string>{warning}) << score;
  }
}

// The README's table of lint warnings: each example gives the text shown.
TEST(Lint, TheReadmeTableIsTrue) {
  std::ifstream in(fs::path(KANTEL_SOURCE_DIR) / "README.md", std::ios::binary);
  std::string line;
  // Inside a Markdown table cell a bar is written \|; the backslash must go before the text is
  // compiled or looked for.
  auto unescape = [](std::string s) {
    for (size_t at; (at = s.find("\\|")) != std::string::npos;)
      s.erase(at, 1);
    return s;
  };
  int rows = 0;
  while (std::getline(in, line)) {
    // | what | `example` (lines joined by " / ") | `text` |
    static const std::regex row(R"(^\|[^`]*\| (`.*`) \| `(.*)` \|$)");
    std::smatch m;
    // Rows of other tables can have the same shape; only a text that names a line is taken as a
    // warning.
    if (!std::regex_match(line, m, row) || m[2].str().find(" in line ") == std::string::npos)
      continue;
    std::string score;
    static const std::regex span("`([^`]*)`");
    // The regex iterator points into the string it searches, so the string must outlive the loop;
    // a temporary from m[1].str() would be gone.
    const std::string examples = m[1].str();
    for (std::sregex_iterator it(examples.begin(), examples.end(), span), end; it != end; ++it)
      score += unescape((*it)[1].str()) + "\n";
    SCOPED_TRACE(score);
    RunResult r = compile_source(score, {"--lint"});
    // The table's text lacks the "Warning: " in front. The line feed makes it match to the end of
    // the console line, so a row cut short fails.
    EXPECT_NE(r.console.find("Warning: " + unescape(m[2].str()) + "\n"), std::string::npos)
        << r.console;
    ++rows;
  }
  // Without the count, a new table layout that no row matches, or a README that cannot be opened,
  // would pass with nothing checked. Another matching row in the table needs a new number here.
  EXPECT_EQ(rows, 11);  // one row per kind of warning that a small score shows
}

TEST(Lint, TheBundledExamplesGiveNone) {
  const std::map<std::string, std::string> examples = bundled_examples();
  // An empty set would skip the loop and pass.
  ASSERT_FALSE(examples.empty());
  for (const auto& [name, score] : examples) {
    SCOPED_TRACE(name);
    // The whole set goes along as include files, so an example can include another.
    RunResult r = compile_source(score, {"--lint"}, examples);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(warnings(r.console).empty()) << r.console;
  }
}

}  // namespace
}  // namespace kantel_test
