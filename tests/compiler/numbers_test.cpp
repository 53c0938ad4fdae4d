// Numbers and their forms, seen through the gate cut of "q" and the octave of
// "o", which the state line shows.
#include <gtest/gtest.h>

#include <random>

#include "cli/usage.h"
#include "support/compile.h"

namespace kantel_test {
namespace {

// Cuts off as many characters as the banner has, so the tests compare only what follows it.
// std::min keeps the offset inside a console shorter than the banner, where substr would throw;
// the result is then empty.
std::string console(const std::string& score) {
  RunResult r = compile_source(score);
  std::string banner = kantel::kBanner;
  return r.console.substr(std::min(banner.size(), r.console.size()));
}

// The state line's field after `tag` (" q" or " o") in the console of `score`.
std::string field_of(const std::string& score, const std::string& tag) {
  std::string text = console(score);
  size_t at = text.find(" ---");
  if (at == std::string::npos) return "no state line: " + text;
  at = text.find(tag, at) + tag.size();
  size_t end = text.find_first_of(", ", at);
  return text.substr(at, end - at);
}

// The same once `fragment` has run.
std::string field_after(const std::string& fragment, const std::string& tag) {
  return field_of("A " + fragment + " S\n", tag);
}

TEST(Numbers, ValuesAndTerms) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"q7", "7"},
      {"q1 00", "100"},
      {"q010", "10"},
      {"q0", "0"},
      {"q10-3-2", "9"},
      {"q10-3+2", "5"},
      {"q5--3", "8"},
      {"q+5-2", "3"},
      {"q-5", "-5"},
      {"q+", "1"},
      {"q-", "-1"},
      {"q", "1"},
      {"qx7f", "127"},
      {"qx 7 f", "127"},
      {"qx{1F}", "31"},
      {"q0x{1f}", "31"},
      {"qx{}", "0"},
      {"q0x7F", "127"},
      {"qx{10000}", "0"},
      {"q32767+1", "-32768"},
      {"q&4", "48"},
      {"q&", "48"},
      {"q&4.", "72"},
      {"l8 q&", "24"},
      {"q&4^4", "96"},
      {"qC", "1"},
      {"qR", "1"},
      {"qC+C", "2"},
      {"qz", "0"},
      {"Z{z0=60,z1=z0+7} qz1", "67"},
      {"Z{z255=-4} qz255", "-4"},
      {"Z{z15=3} qz1 5", "3"},
      {"Z{z1 5=3} qz15", "3"},
      {"Z{z1=5,} qz1", "5"},
      {"Z{} q7", "7"},
      {"Z{z2=} qz2+1", "1"},
      {"Z{z0=7} q100-z0", "93"},
      // What may follow the digits: blanks, bar lines and a further term go
      // on with the number, a command or a loop ends it.
      {"q5 +3", "8"},
      {"q5\t-2", "3"},
      {"q1 2 3", "123"},
      {"q1 \t 8 c", "18"},
      {"q1|2", "12"},
      {"q2 |c", "2"},
      {"q3 [c]2", "3"},
      {"q12c", "12"},
      {"q65537 c", "1"},
  };
  for (const auto& [fragment, value] : cases)
    EXPECT_EQ(field_after(fragment, " q"), value) << fragment;
}

TEST(Numbers, DigitsGoOnInAMacroAndOnTheTracksNextLine) {
  EXPECT_EQ(field_of("$a 3\nA q7$a S\n", " q"), "73");
  EXPECT_EQ(field_of("A q6\nB c\nA 1 c S\n", " q"), "61");
  EXPECT_EQ(field_of("A q6 \nA  c S\n", " q"), "6");
}

// Numbers in every company, compiled as a plain run and as one that keeps
// positions (which reads every number the general way): the same bytes,
// console and status. Each "q" shows its value on the state line.
TEST(Numbers, PlainAndGeneralReadingAgree) {
  static const char* const tails[] = {"5",  "12", "0",    "7",  " ",  "\t", "|",  "+",
                                      "-",  "c",  "d8",   "$a", "[",  "]2", "x7f", "z1",
                                      "\nA ", "e", "\nB c\nA "};
  std::mt19937 rng(5);
  for (int i = 0; i < 400; ++i) {
    std::string score = "$a 3 c\nA Z{z1=2} ";
    for (int k = static_cast<int>(rng() % 8) + 1; k > 0; --k) {
      score += "q";
      for (int t = static_cast<int>(rng() % 4) + 1; t > 0; --t)
        score += tails[rng() % std::size(tails)];
      score += " S ";
    }
    score += "\n";
    const RunResult plain = compile_source(score);
    const RunResult general = compile_source(score, {"--map"});
    ASSERT_EQ(plain.status, general.status) << score;
    EXPECT_EQ(plain.console, general.console) << score;
    EXPECT_EQ(plain.output, general.output) << score;
  }
}

TEST(Numbers, FormsPlainRelativeOmitted) {
  // After "o" a sign makes the number relative to the current octave, and a sign alone counts as
  // 1. Without a sign the number replaces the octave, so "o0" and "oz" both give 0. Nothing holds
  // the result in a range here: 5-7 shows as -2.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"o5", "5"},      {"o5 o+1", "6"}, {"o5 o-2", "3"}, {"o5 o+", "6"},   {"o5 o-", "4"},
      {"o5 o-7", "-2"}, {"o5 o0", "0"},  {"o5 oz", "0"},  {"o5 o&%2", "2"},
  };
  for (const auto& [fragment, value] : cases)
    EXPECT_EQ(field_after(fragment, " o"), value) << fragment;
  // A sign alone reads no further terms: the "+" is left as a command.
  EXPECT_EQ(console("A o-+2 c\n"), "trk 0A: ERROR!  cannot interpret '+' in line 1.\n");
  // An omitted number consumes nothing: "J" leaves the note to follow.
  RunResult r = compile_source("A J c\n");
  // Had J taken the "c", the first event would not be its note-on at time 0.
  EXPECT_EQ(track_events(r, 1).at(0), "0: 90 3C 64");
}

TEST(Numbers, Errors) {
  // The literal is broken up so that two question marks never stand before an apostrophe, which
  // would be a trigraph where those are enabled.
  const char* const hex_error =
      "trk 0A: ERROR!  parameter 'x?"
      "?' or '0x?"
      "?' is wrong in line 1.\n";
  // Variable numbers run from 0 to 255 and are not wrapped first: 65537 is refused, though its low
  // 16 bits would give 1.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"A qx7g c\n", hex_error},
      {"A qx{1g} c\n", hex_error},
      {"A q0x{12 r\n", hex_error},
      {"A qz256 c\n", "trk 0A: ERROR!  variable z? is wrong in line 1.\n"},
      {"A qz65537 c\n", "trk 0A: ERROR!  variable z? is wrong in line 1.\n"},
      {"A Z{z256=1} c\n", "trk 0A: ERROR!  command 'Z{....}' is wrong in line 1.\n"},
      {"A Z{z65536=1} c\n", "trk 0A: ERROR!  command 'Z{....}' is wrong in line 1.\n"},
      {"A Z{z1,5} c\n", "trk 0A: ERROR!  command 'Z{....}' is wrong in line 1.\n"},
      {"A Z{y1=5} c\n", "trk 0A: ERROR!  command 'Z{....}' is wrong in line 1.\n"},
      {"A Z{z1=5?} c\n", "trk 0A: ERROR!  command 'Z{....}' is wrong in line 1.\n"},
      {"A Z z1=5 c\n", "trk 0A: ERROR!  command 'Z{....}' is wrong in line 1.\n"},
  };
  for (const auto& [score, text] : cases)
    EXPECT_EQ(console(score), text) << score;
}

// Chains of terms far longer than any score writes are read without a
// level of recursion per term: the stack of the calling process survives
// them, and they keep their grouping from the right.
TEST(Numbers, LongChainsKeepTheirValue) {
  const int n = 300000;
  std::string ones = "1";
  for (int i = 1; i < n; ++i)
    ones += "+1";
  EXPECT_EQ(field_after("q" + ones, " q"), std::to_string(int16_t(n))) << "n ones";
  std::string alternating = "1";
  for (int i = 1; i < n; ++i)
    alternating += "-1";  // 1-(1-(1-...)): 0 for an even count
  EXPECT_EQ(field_after("q" + alternating, " q"), "0");
  std::string signs = "q5";
  for (int i = 1; i < n; ++i)
    signs += "--1";  // 5-(-1-(-1-...)), an odd count of -1s: 5-(-1)
  EXPECT_EQ(field_after(signs, " q"), "6");

  std::string ties = "%1";
  for (int i = 1; i < n; ++i)
    ties += "^%0";
  std::string steps = "%1";
  for (int i = 1; i < n; ++i)
    steps += "-%1";  // partials alternate 1, 0: never negative
  std::string note_value = "&4";
  for (int i = 1; i < n; ++i)
    note_value += "^0";
  RunResult r = compile_source("A r" + ties + " r" + steps + "\nB y7," + note_value + " c\n");
  EXPECT_EQ(r.status, 0) << r.console;
  // ties: 1 step; steps: an even count of 1s is 0
  EXPECT_NE(r.console.find("trk 0A:       1 step  \"\"\n"), std::string::npos) << r.console;
  EXPECT_EQ(track_events(r, 2).at(0), "0: B0 07 30");
}

// Each partial of a length chain is checked from the innermost outward, so
// the error is the one of the innermost term that fails.
TEST(Numbers, LengthChainErrorsFromTheInside) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A c%1-%40000\n", "too long"},     // the whole is negative, its last term too long
      {"A c%40000-%3-%4\n", "negative"},  // the whole is too long, 3-4 negative
      {"A c%40000-%20000\n", ""},         // the first term alone is never checked
      {"A c4-8-4\n", "negative"},
  };
  for (const auto& [score, error] : cases) {
    std::string text = console(score);
    if (error.empty())
      EXPECT_EQ(text.find("ERROR"), std::string::npos) << score << text;
    else
      EXPECT_EQ(text, "trk 0A: ERROR!  length parameter is " + error + " in line 1.\n") << score;
  }
}

}  // namespace
}  // namespace kantel_test
