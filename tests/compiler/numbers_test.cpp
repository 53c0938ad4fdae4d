// Numbers and their forms, seen through the gate cut of "q" and the octave of
// "o", which the state line shows.
#include <gtest/gtest.h>

#include "cli/usage.h"
#include "support/compile.h"

namespace kantel_test {
namespace {

std::string console(const std::string& score) {
  RunResult r = compile_source(score);
  std::string banner = kantel::kBanner;
  return r.console.substr(std::min(banner.size(), r.console.size()));
}

// The state line's field after `tag` (" q" or " o") once `fragment` has run.
std::string field_after(const std::string& fragment, const std::string& tag) {
  std::string text = console("A " + fragment + " S\n");
  size_t at = text.find(" ---");
  if (at == std::string::npos) return "no state line: " + text;
  at = text.find(tag, at) + tag.size();
  size_t end = text.find_first_of(", ", at);
  return text.substr(at, end - at);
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
  };
  for (const auto& [fragment, value] : cases)
    EXPECT_EQ(field_after(fragment, " q"), value) << fragment;
}

TEST(Numbers, FormsPlainRelativeOmitted) {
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
  EXPECT_EQ(track_events(r, 1).at(0), "0: 90 3C 64");
}

TEST(Numbers, Errors) {
  const char* const hex_error =
      "trk 0A: ERROR!  parameter 'x?"
      "?' or '0x?"
      "?' is wrong in line 1.\n";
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

}  // namespace
}  // namespace kantel_test
