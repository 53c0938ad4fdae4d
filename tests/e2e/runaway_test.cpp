// Runaway scores end quickly, with a message that says what is wrong and
// exit status 1, instead of hanging or exhausting the machine.
#include <gtest/gtest.h>

#include <ctime>

#include "support/compile.h"

namespace kantel_test {
namespace {

// Wraps the body in sixteen nested loops of 32767 passes each, so a score of little more than a
// hundred characters asks for about 2^240 repetitions. No machine could play that out, so such a
// case can end only because some limit stops it.
std::string nest16(const std::string& body) {
  std::string s(16, '[');
  s += body;
  for (int i = 0; i < 16; ++i)
    s += "]32767";
  return s;
}

// Writes the text out n times in the score itself, where nest16 leaves the repeating to the
// compiler.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// One score and the way it must fail; includes maps the name of each include file to its content.
struct RunawayCase {
  const char* name;
  std::string score;
  std::map<std::string, std::string> includes;
  // Compared as a whole, so the track prefix, the leading spaces and the line number count too.
  std::string message;  // the console's last line
};

const std::vector<RunawayCase> kCases = {
    {"empty loops",
     "A " + nest16("") + "\n",
     {},
     "ERROR!  empty loop repeats too often in line 1."},
    {"loops of notes",
     "A " + nest16("c") + "\n",
     {},
     "trk 0A: ERROR!  output too large (over 64 MiB of tracks) in line 1."},
    {"loops of rests",
     "A " + nest16("r") + "\n",
     {},
     "trk 0A: ERROR!  time between two events is too long in line 1."},
    {"loops of commands",
     "A " + nest16("o4") + "\n",
     {},
     "trk 0A: ERROR!  track text too long (over 16 million characters) in line 1."},
    {"loops of tempo changes",
     "A " + nest16("t120") + "\n",
     {},
     "trk 0A: ERROR!  too many tempo and meter events (over 1048576) in line 1."},
    {"loops of state lines",
     "A " + nest16("S") + "\n",
     {},
     "        ERROR!  too many state lines 'S' (over 4096 in a track) in line 1."},
    {"loops of sweeps",
     "A " + nest16("UV1,0,%30000,10") + "\n",
     {},
     "trk 0A: ERROR!  too many sweep, envelope and LFO points (over 64 million) in line 1."},
    {"loops of dense sweeps",
     "A " + nest16("UW1,0,%30000,16383") + "\n",
     {},
     "trk 0A: ERROR!  too many pending steps (over 262144) in line 1."},
    {"loops of long envelopes",
     "A " + nest16("FV1,0,%32767,127 c%32767") + "\n",
     {},
     "trk 0A: ERROR!  too many sweep, envelope and LFO points (over 64 million) in line 1."},
    {"loops of long notes with an LFO",
     "A " + nest16("IV10,1,0,100 c%32767") + "\n",
     {},
     "trk 0A: ERROR!  output too large (over 64 MiB of tracks) in line 1."},
    {"a macro whose loops explode",
     "$a " + nest16("c") + "\nA $a\n",
     {},
     "ERROR!  loop repeats too often (in macro) in line 1."},
    {"a loop over many lines of another track",
     "A [c\n" + repeat("B c\n", 32000) + "A ]16000\n",
     {},
     "trk 0A: ERROR!  track text read too often (over 64 million characters in all tracks) in line "
     "32002."},
    {"a step past the largest delta",
     "A [r%32767]8193 c\n",
     {},
     "trk 0A: ERROR!  time between two events is too long in line 1."},
    {"a length past 16 bits",
     "A r%268435455\n",
     {},
     "trk 0A: ERROR!  length parameter is too long in line 1."},
    {"include files that include each other",
     "#include \"a.mml\"\n",
     {{"a.mml", "#include \"b.mml\"\n"}, {"b.mml", "#include \"a.mml\"\n"}},
     "ERROR! include nesting too deep in line 1. <b.mml>"},
};

// The parameter is an index into kCases.
class Runaway : public testing::TestWithParam<size_t> {};

TEST_P(Runaway, EndsQuicklyWithAMessage) {
  const RunawayCase& c = kCases[GetParam()];
  // A failure would otherwise show only the index.
  SCOPED_TRACE(c.name);
  // Processor time, not the clock on the wall: a loaded machine running
  // many tests at once must not fail a bound on the work done.
  const std::clock_t start = std::clock();
  RunResult r = compile_source(c.score, {}, c.includes);
  // The cast comes before the division, or whole-number division would drop the fraction of a
  // second.
  double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(last_line(r), c.message);
  // A run stopped midway must not leave a partial output behind.
  EXPECT_EQ(r.files.count("song.mid"), 0u);
#if defined(NDEBUG) && !defined(KANTEL_SANITIZED)
  EXPECT_LT(seconds, 5.0);  // optimised builds; sanitized and debug builds are far slower
#else
  (void)seconds;
#endif
}

// The range follows the size of kCases, so a new entry runs without a change here.
INSTANTIATE_TEST_SUITE_P(Scores, Runaway, testing::Range<size_t>(0, kCases.size()));

}  // namespace
}  // namespace kantel_test
