// Text meta events, track titles and quoted strings end to end.
#include "e2e/command_cases.h"

namespace kantel_test {
namespace {

const std::string kBanner = "Kantel Compiler Ver5.29 (DOS version)\n";

std::string repeated_hex(const std::string& byte, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    out += " " + byte;
  return out;
}

TEST(Texts, MetaEventTypes) {
  expect_events({
      {"WT\"abc\"", {"0: FF 01 03 61 62 63"}},
      {"WI\"i\"", {"0: FF 04 01 69"}},
      {"WL\"l\"", {"0: FF 05 01 6C"}},
      {"WM\"m\"", {"0: FF 06 01 6D"}},
      {"WC\"c\"", {"0: FF 07 01 63"}},
      {"WT\"\"", {"0: FF 01 00"}},
      {"WT \"a\" v100", {"0: FF 01 01 61", "0: B0 07 64"}},
  });
}

TEST(Texts, StringEscapesAndConcatenation) {
  expect_events({
      {"WT\"a\\x41\\101\"", {"0: FF 01 03 61 41 41"}},
      {"WT\"\\n\\t\\q\\\"\"", {"0: FF 01 04 0A 09 71 22"}},
      // At most two hexadecimal and three octal digits.
      {"WT\"a\\x4g\\x414\"", {"0: FF 01 05 61 04 67 41 34"}},
      {"WT\"\\1234\\777\"", {"0: FF 01 03 53 34 FF"}},
      // Blanks and bars stay in a string.
      {"WT\"a b|c\"", {"0: FF 01 05 61 20 62 7C 63"}},
      {"WT\"ab\" + \"c\"", {"0: FF 01 03 61 62 63"}},
      {"WT\"ab\"+\"\"+\"c\"", {"0: FF 01 03 61 62 63"}},
      // The text ends at its first NUL.
      {"WT\"a\\0b\"", {"0: FF 01 01 61"}},
  });
}

TEST(Texts, DoubleByteCharacters) {
  // A lead byte takes the next byte as it is, even a backslash or a quote;
  // with "-m" they keep their meaning.
  const std::string backslash = "WT\"\x95\\n\"";
  const std::string quote = "WT\"\x83\"x\"";
  expect_events({{backslash.c_str(), {"0: FF 01 03 95 5C 6E"}},
                 {quote.c_str(), {"0: FF 01 03 83 22 78"}},
                 {"WT\"\\x95n\"", {"0: FF 01 02 95 6E"}}});
  expect_events({{backslash.c_str(), {"0: FF 01 02 95 0A"}}}, {"-m"});
}

TEST(Texts, LongestTextIsAccepted) {
  std::string text(256, 'a');
  EXPECT_EQ(events_of("WT\"" + text + "\""),
            std::vector<std::string>{"0: FF 01 82 00" + repeated_hex("61", 256)});
  // An escape counts as the one byte it gives.
  EXPECT_EQ(events_of("WT\"" + std::string(255, 'a') + "\\x41\""),
            std::vector<std::string>{"0: FF 01 82 00" + repeated_hex("61", 255) + " 41"});
}

TEST(Texts, TrackTitle) {
  RunResult r = compile_source("A C1\"Piano\"\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console, kBanner + "trk 0A:       0 step  \"Piano\"\n");
  EXPECT_EQ(track_events(r, 1).front(), "0: FF 03 05 50 69 61 6E 6F");

  // A "C" without a title keeps the one given before.
  r = compile_source("A C1 \"Solo\" C2 v100\n");
  EXPECT_EQ(r.console, kBanner + "trk 0A:       0 step  \"Solo\"\n");
  EXPECT_EQ(track_events(r, 1)[1], "0: B1 07 64");

  // The title ends at its first NUL, in the file and on the console.
  r = compile_source("A C1\"ab\\0c\"\n");
  EXPECT_EQ(r.console, kBanner + "trk 0A:       0 step  \"ab\"\n");
  EXPECT_EQ(track_events(r, 1).front(), "0: FF 03 02 61 62");

  std::string title(256, 't');
  EXPECT_EQ(events_of("C1\"" + title + "\""),
            std::vector<std::string>{"0: FF 03 82 00" + repeated_hex("74", 256)});
}

TEST(Texts, NextChannelEventCarriesItsStatus) {
  EXPECT_EQ(raw_of("v100WT\"x\"v101"), "00 B0 07 64 00 FF 01 01 78 00 B0 07 65 00 FF 2F 00");
  EXPECT_EQ(raw_of("v100C1\"x\"v101"), "00 B0 07 64 00 FF 03 01 78 00 B0 07 65 00 FF 2F 00");
}

TEST(Texts, Errors) {
  std::string long_text = "WT\"" + std::string(257, 'a') + "\"";
  std::string long_title = "C1\"" + std::string(257, 'a') + "\"";
  std::string concatenated = "WT\"" + std::string(200, 'a') + "\"+\"" + std::string(57, 'a') + "\"";
  expect_errors({
      {"WT\"a\"+b", "illegal string concatenation"},
      {"WT\"a\"+", "illegal string concatenation"},
      {long_title.c_str(), "track name is too long"},
      {long_text.c_str(), "text too long"},
      {concatenated.c_str(), "text too long"},
      {"WX\"a\"", "command W?\"....\" is wrong"},
      {"WT", "command W?\"....\" is wrong"},
      {"WTabc", "command W?\"....\" is wrong"},
      {"W", "command W?\"....\" is wrong"},
  });
}

}  // namespace
}  // namespace kantel_test
