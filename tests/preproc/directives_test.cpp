// Directives: their settings, their echo lines, the empty line each leaves
// in the intermediate text, and every message with its line suffix.
#include <gtest/gtest.h>

#include "preproc/preproc_fixture.h"

namespace kantel {
namespace {

const std::string kIllegal = "ERROR! illegal #-directive";
// Ends in a comma because the line suffix follows it directly in the message.
const std::string kNotClosed = "ERROR! string not closed or illegal '\\' escape,";

TEST(Directives, EachLeavesOneEmptyLine) {
  Preproc p;
  EXPECT_EQ(p.text_of("A c\n#german\n  #title \"x\"\nB d\n"), "A c\n\n\nB d\n");
  EXPECT_EQ(p.settings.dir.german, true);
  EXPECT_EQ(p.settings.dir.title_text, "x");
}

// The echo spells the full name even for #t and #c, and shows the converted text, so the tab
// appears as a real tab.
TEST(Directives, TitleAndCopyrightEchoAndStoreTheirText) {
  Preproc p;
  p.text_of("#t \"first\"\n#title \"a\\tb\"\n#c \"(c) me\"\n");
  EXPECT_EQ(p.settings.dir.title_text, "a\tb");  // a later title replaces an earlier one
  EXPECT_EQ(p.settings.dir.copyright_text, "(c) me");
  EXPECT_EQ(p.console.str(), "title: \"first\"\ntitle: \"a\tb\"\ncopyright: \"(c) me\"\n");
}

TEST(Directives, NoTitleLeavesNone) {
  Preproc p;
  p.text_of("A c\n");
  EXPECT_FALSE(p.settings.dir.title_text);
  EXPECT_FALSE(p.settings.dir.copyright_text);
  EXPECT_EQ(p.console.str(), "");
}

TEST(Directives, EscapesInTextsBecomeBytes) {
  // The left side is what stands between the quotes, the right side the stored bytes. \x takes at
  // most two hex digits, so \x4142 is A followed by 42; an octal escape takes at most three, so
  // \1234 is \123, which is S, followed by 4. An unknown escape such as \q just loses its
  // backslash. In the last case the byte 81 claims the backslash as its second half, so the quote
  // after it still closes the string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\\x41", "A"},
      {"\\101", "A"},
      {"\\q", "q"},
      {"\\x4142", "A42"},
      {"\\1234", "S4"},
      {"\\377", "\xff"},
      {"\\xfF", "\xff"},
      {"\\a\\b\\e\\f\\n\\r\\t\\v", "\a\b\x1b\f\n\r\t\v"},
      {"\\\\\\\"\\'", "\\\"'"},
      {"ab\\0cd", "ab"},     // a NUL ends the text
      {"\x81\\", "\x81\\"},  // a double-byte character whose second byte is a backslash
  };
  for (const auto& [written, text] : cases) {
    Preproc p;
    p.text_of("#title \"" + written + "\"\n");
    EXPECT_EQ(p.settings.dir.title_text, text) << written;
  }
}

TEST(Directives, TextsUpTo256BytesAreAccepted) {
  Preproc p;
  p.text_of("#title \"" + std::string(256, 'x') + "\"\n");
  EXPECT_EQ(p.settings.dir.title_text, std::string(256, 'x'));
  // The limit counts the converted bytes, not the escapes as written.
  p.text_of("#copyright \"" + std::string(255, 'x') + "\\x41\"\n");
  EXPECT_EQ(p.settings.dir.copyright_text->size(), 256u);
}

// Blanks after the number are accepted, and 32767 is the largest value that passes.
TEST(Directives, NumbersEchoAndSet) {
  Preproc p;
  p.text_of("#timebase 96\n#x 150 \n");
  EXPECT_EQ(p.settings.dir.timebase, 96);
  EXPECT_EQ(p.settings.dir.xtempo, 150);
  EXPECT_EQ(p.console.str(), "timebase: 96\nxtempo: 150\n");
  Preproc q;
  q.text_of("#tim 32767\n");
  EXPECT_EQ(q.settings.dir.timebase, 32767);
}

TEST(Directives, SwapTogglesAndCombinesWithTheSwitches) {
  // Each () flips the velocity setting and each <> the octave setting, starting from what the
  // switches left. Two flips cancel, whether on one line or on two, and a bare #swap changes
  // nothing. With both set, #swap <> clears only the octave.
  struct SwapCase {
    const char* source;
    bool velocity_before, octave_before, velocity_after, octave_after;
  };
  const std::vector<SwapCase> cases = {
      {"#swap ()<>\n", false, false, true, true},        {"#swap\n", false, false, false, false},
      {"#s () ()\n", false, false, false, false},        {"#swap <> \n", true, true, true, false},
      {"#swap()\n#swap ()\n", false, true, false, true},
  };
  for (const auto& c : cases) {
    Preproc p;
    p.settings.opt.opt_swap_velocity = c.velocity_before;
    p.settings.opt.opt_swap_octave = c.octave_before;
    p.text_of(c.source);
    EXPECT_EQ(p.settings.opt.opt_swap_velocity, c.velocity_after) << c.source;
    EXPECT_EQ(p.settings.opt.opt_swap_octave, c.octave_after) << c.source;
  }
}

// A second #german switches the setting off again, while a second #bc525 leaves it on.
TEST(Directives, GermanTogglesAndBc525Stays) {
  Preproc once, twice, bc;
  once.text_of("#german\n");
  twice.text_of("#g\n#german \n");
  bc.text_of("#bc525\n#b\n");
  EXPECT_EQ(once.settings.dir.german, true);
  EXPECT_EQ(twice.settings.dir.german, false);
  EXPECT_EQ(bc.settings.dir.bc525, true);
}

TEST(Directives, AnIndentedDirectiveIsEmptyInTheOlderHandling) {
  Preproc p;
  p.settings.opt.opt_classic = true;
  EXPECT_EQ(p.text_of("  #german\n"), "\n");
  EXPECT_EQ(p.settings.dir.german, false);
}

TEST(Directives, AHashLineEndingInAnOpenCommentIsText) {
  Preproc p;
  EXPECT_EQ(p.text_of("#title \"x\" /* open\n*/A c\n"), "#title \"x\" \nA c\n");
  EXPECT_FALSE(p.settings.dir.title_text);
}

TEST(Directives, ErrorsWithTheirLineSuffix) {
  // A malformed argument is an illegal directive, and a signed number counts as malformed: -1 is
  // refused for its form, 0 for its range. A number too long for 64 bits must still give the range
  // message. \x without a hex digit is an illegal escape, so those titles fail as strings not
  // closed. The pair in #swap must be written without a blank inside.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#foo\n", kIllegal + " in line 1.\n"},
      {"A c\n#Title \"x\"\n", kIllegal + " in line 2.\n"},  // names are case-sensitive
      {"#includex \"f\"\n", kIllegal + " in line 1.\n"},    // longer than the name
      {"#b5\n", kIllegal + " in line 1.\n"},
      {"#\n", kIllegal + " in line 1.\n"},  // include without a name
      {"#title x\n", kIllegal + " in line 1.\n"},
      {"#title \"x\" y\n", kIllegal + " in line 1.\n"},
      {"#title \"x\"\"y\"\n", kIllegal + " in line 1.\n"},
      {"#timebase +96\n", kIllegal + " in line 1.\n"},
      {"#timebase 96x\n", kIllegal + " in line 1.\n"},
      {"#timebase\n", kIllegal + " in line 1.\n"},
      {"#timebase -1\n", kIllegal + " in line 1.\n"},
      {"#swap (x)\n", kIllegal + " in line 1.\n"},
      {"#swap ( )\n", kIllegal + " in line 1.\n"},
      {"#german x\n", kIllegal + " in line 1.\n"},
      {"#bc525 1\n", kIllegal + " in line 1.\n"},
      {"#title \"a\\x\"\n", kNotClosed + " in line 1.\n"},
      {"#title \"\\x\"\n", kNotClosed + " in line 1.\n"},
      {"#title \"" + std::string(257, 'x') + "\"\n", "ERROR! title too long in line 1.\n"},
      {"\n#copy \"" + std::string(257, 'x') + "\"\n", "ERROR! copyright too long in line 2.\n"},
      {"#timebase 0\n", "ERROR! timebase out of range (1 to 32767) in line 1.\n"},
      {"#timebase 32768\n", "ERROR! timebase out of range (1 to 32767) in line 1.\n"},
      // 65632 is 96 in 16 bits: refused, not taken as 96.
      {"#tim 65632\n", "ERROR! timebase out of range (1 to 32767) in line 1.\n"},
      {"#xtempo 0\n", "ERROR! xtempo out of range (1 to 32767) in line 1.\n"},
      {"#x 99999999999999999999\n", "ERROR! xtempo out of range (1 to 32767) in line 1.\n"},
      // A continued directive names its last physical line.
      {"#title \\\n\"x\" y\n", kIllegal + " in line 2.\n"},
  };
  for (const auto& [source, error] : cases)
    EXPECT_EQ(error_of(source), error) << source;
}

// The failing third line must not take the earlier echoes with it: they are already on the
// console, apart from the error text, and nothing is left in msg_buf.
TEST(Directives, EchoIsPrintedAtOnceBeforeALaterError) {
  Preproc p;
  PreprocResult r = p.run("#title \"x\"\n#timebase 96\n#foo\n");
  EXPECT_EQ(r.console, "title: \"x\"\ntimebase: 96\n");
  EXPECT_EQ(r.error, kIllegal + " in line 3.\n");
  EXPECT_EQ(p.run_io.msg_buf, "");
}

// The range check comes before both the echo and the store, so the timebase keeps its starting
// value of 48.
TEST(Directives, ARefusedValueIsNeitherEchoedNorStored) {
  Preproc p;
  PreprocResult r = p.run("#timebase 0\n");
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(p.settings.dir.timebase, 48);
}

}  // namespace
}  // namespace kantel
