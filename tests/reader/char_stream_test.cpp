// The character stream: separators, loops across lines, loop exits, macro
// calls, raw reading, peek and skip, and their errors.
#include <gtest/gtest.h>

#include <random>

#include "reader_rig.h"

namespace kantel_test {
namespace {

using kantel::nc_get;
using kantel::nc_peek;
using kantel::nc_skip;

// Drives next_char over small intermediate texts and checks the characters, line numbers, warnings
// and errors that come back. drain gives a track's characters or the error's console line in one
// string, so a table can hold both kinds of case. Tests that watch single steps call begin_pass
// first and then next_char with a mode. Loop depth, line number and macro table live in the
// reader's state, so a case builds its own rig and fills the macros before reading. The last test
// makes the same random calls through next_char and next_char_stream and compares what they leave
// behind.
struct StreamCase {
  const char* name;
  std::string intermediate;
  std::string expected;  // characters of track A, or the error's console line
};

// For depth 2 this gives "A [[c]1]1". With every loop running once, "c" comes out once at any
// allowed depth, so the result depends on the nesting limit alone: 16 passes, 17 is refused.
std::string nested(int depth) {
  std::string text = "A " + std::string(depth, '[') + "c";
  for (int i = 0; i < depth; ++i)
    text += "]1";
  return text + "\n";
}

TEST(CharStream, DeliversTheTrackTextWithLoopsRepeated) {
  // An exit leaves the loop on its last pass: "[c d : e]3" gives cde, cde, cd. The skip it makes
  // looks at the track's own lines, so in "A [c : d", "B ]", "A e]2 f" the bracket of B is passed
  // over and reading goes on at "f". The four nested empty loops would make about 10 to the 18th
  // passes without one character, so a bound has to stop them.
  const std::vector<StreamCase> cases = {
      {"separators", "A c | d  e\tf\n", "cdef"},
      {"count 3 with exit", "A [c d : e]3\n", "cdecdecd"},
      {"no count runs twice", "A [c]\n", "cc"},
      {"count 1 runs once", "A [c]1\n", "c"},
      {"count 0 runs twice", "A [c]0\n", "cc"},
      {"nested", "A [c [d]2 ]2\n", "cddcdd"},
      {"count with leading zeros", "A [c]003\n", "ccc"},
      {"count read on the first pass only", "A [[c]2]3\n", "cccccc"},
      {"exit inside a nested loop", "A [c [d:e]2 f]2\n", "cdedfcdedf"},
      {"sixteen nested loops", nested(16), "c"},
      {"loop spanning lines skips other tracks", "A c [d\nB x\nA e] f\n", "cdedef"},
      {"exit skip continues on the next line of the track", "A [c : d\nB ]\nA e]2 f\n", "cdecf"},
      {"loop spanning lines past other tracks' loops, exits and macros",
       "A [c\nB [x:y]3 $q\nBC z]\n\nA d]2 e\n", "cdcde"},
      {"loop spanning lines up to another track's last line without a line feed",
       "A [c\nB x\nA d]2\nB y", "cdcd"},
      // The first pass takes the "]" in the string for the loop end; the exit
      // skip of the second pass does not.
      {"exit skip passes a bracket inside a string", "A [c:\"]\" d]2 e\n", "c\"ce"},
      {"text without a final line feed", "A cd", "cd"},
      {"no line of the track", "B cd\n", ""},
      {"loop nest too deep", nested(17), "ERROR!  loop nest too deep in line 1.\n"},
      {"bracket closing nothing", "A c]\n", "ERROR!  loop start '[' is missing in line 1.\n"},
      {"exit outside a loop", "A c:d\n", "ERROR!  ':' not within loop in line 1.\n"},
      {"slash outside a loop", "A\nA c/d\n", "ERROR!  ':' not within loop in line 2.\n"},
      {"exit whose loop end is lost in a string", "A [c:\"d]2\nA e\nA f\n",
       "ERROR!  loop out ':' is wrong in line 1.\n"},
      {"loop count above 31 bits", "A [c]2147483648\n",
       "ERROR!  loop count too large in line 1.\n"},
      {"empty loops nested past any use", "A [[[[]32767]32767]32767]32767 c\n",
       "ERROR!  empty loop repeats too often in line 1.\n"},
  };
  for (const auto& t : cases) {
    ReaderRig rig(t.intermediate);
    // An error row expects the message alone: "A c]" delivers "c" before the bracket fails, yet
    // the drained string does not show it.
    EXPECT_EQ(rig.drain(), t.expected) << t.name;
  }
}

TEST(CharStream, LoopCountsPastSixteenBitsAreAccepted) {
  // 50000 does not fit a signed 16-bit count.
  ReaderRig rig("A [c]50000\n");
  EXPECT_TRUE(rig.drain() == std::string(50000, 'c'));
  // The largest count is taken; the bound on the track's text ends it.
  ReaderRig largest("A [c]2147483647\n");
  // Must be set before the drain. It ends the loop after 1000 characters instead of some two
  // thousand million.
  largest.ctx.run.limits.track_text = 1000;
  EXPECT_EQ(largest.drain(), "ERROR!  track text too long (over 1000 characters) in line 1.\n");
}

TEST(CharStream, RepeatMovesTheLineNumberBack) {
  ReaderRig rig("A c [d\nB x\nA e] f\n");
  rig.begin_pass(0, 0);
  std::string lines;
  // c is an int so that -1, the end of the text, stays apart from the characters.
  for (int c; (c = next_char(rig.ctx.reader, nc_get)) != -1;)
    lines += static_cast<char>(c) + std::to_string(rig.ctx.reader.state.line_no) + " ";
  EXPECT_EQ(lines, "c1 d1 e3 d1 e3 f3 ");
  EXPECT_EQ(rig.ctx.reader.state.loop_depth, 0);
}

TEST(CharStream, ErrorDuringARepeatNamesTheLineReadAgain) {
  ReaderRig rig("A [c\nB x\nA d]2 ]\n");
  EXPECT_EQ(rig.drain(), "ERROR!  loop start '[' is missing in line 3.\n");
  ReaderRig repeat("A [c $z\nA d]2\n");
  // Slot 25 is the letter z, counted from a = 0. An empty text makes $z a defined macro that
  // delivers nothing; left undefined, the call would stop the read.
  repeat.ctx.reader.state.macro_table[25] = "";
  repeat.begin_pass(0, 0);
  for (int i = 0; i < 3; ++i)
    next_char(repeat.ctx.reader, nc_get);  // c, d, c again
  EXPECT_EQ(repeat.ctx.reader.state.line_no, 1);
}

TEST(CharStream, SlashExitWarnsAndWorksLikeColon) {
  ReaderRig rig("A [c/d]2\n");
  EXPECT_EQ(rig.drain(), "cdc");
  // The warning stands on the console once, although the loop runs twice.
  EXPECT_EQ(rig.console.str(),
            "Warning: loop out '/' is obsolete (please use ':' instead) in line 1.\n");
}

TEST(CharStream, RawReadingReturnsEveryByteOfTheLine) {
  ReaderRig rig("A c | [d]:$a/ e\nA f\n");
  // The third argument asks for raw reading: brackets, exits, blanks and the call come out as
  // bytes, so no loop opens and $a needs no macro. The line end is still not delivered, so "f" of
  // the next line follows "e" directly.
  EXPECT_EQ(rig.drain(0, 0, 1), "c | [d]:$a/ ef");
}

TEST(CharStream, EndOfTextRepeatsUntilReset) {
  ReaderRig rig("A c\n");
  rig.begin_pass(0, 0);
  EXPECT_EQ(next_char(rig.ctx.reader, nc_get), 'c');
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(next_char(rig.ctx.reader, nc_get), -1);
  EXPECT_EQ(next_char(rig.ctx.reader, nc_peek), -1);
  rig.begin_pass(0, 0);
  EXPECT_EQ(next_char(rig.ctx.reader, nc_get), 'c');
}

TEST(CharStream, PeekThenGetOrSkipTakesTheSameCharacterOnce) {
  ReaderRig rig("A [ c ]2 $a e\n");
  rig.ctx.reader.state.macro_table[0] = "d x";
  rig.begin_pass(0, 0);
  auto& ctx = rig.ctx;
  // To reach "c" this peek has to pass a blank and open the loop. The second peek must give the
  // same character without doing that again.
  EXPECT_EQ(next_char(ctx.reader, nc_peek), 'c');
  EXPECT_EQ(next_char(ctx.reader, nc_peek), 'c');
  EXPECT_EQ(ctx.reader.state.loop_depth, 1);  // the loop was opened once
  EXPECT_EQ(next_char(ctx.reader, nc_get), 'c');
  // This peek crosses "]2" and goes back to the loop's start before it finds a character.
  EXPECT_EQ(next_char(ctx.reader, nc_peek), 'c');  // the repeat
  // A skip takes the peeked character and returns 0, not the character.
  EXPECT_EQ(next_char(ctx.reader, nc_skip), 0);
  EXPECT_EQ(next_char(ctx.reader, nc_peek), 'd');  // into the macro, loop closed
  EXPECT_EQ(ctx.reader.state.loop_depth, 0);
  EXPECT_EQ(next_char(ctx.reader, nc_get), 'd');
  EXPECT_EQ(next_char(ctx.reader, nc_peek), 'x');
  EXPECT_EQ(next_char(ctx.reader, nc_skip), 0);
  EXPECT_EQ(next_char(ctx.reader, nc_peek), 'e');  // back in the text after the call
  EXPECT_EQ(next_char(ctx.reader, nc_get), 'e');
  EXPECT_EQ(next_char(ctx.reader, nc_peek), -1);
}

TEST(CharStream, MacroCallsInsertTheStoredText) {
  struct MacroCase {
    const char* name;
    const char* intermediate;
    int16_t raw;
    std::string expected;
  };
  const std::vector<MacroCase> cases = {
      {"plain call", "A $a e\n", 0, "cde"},
      {"digit 0 names the same slot", "A $0a e\n", 0, "cde"},
      {"digit 3", "A $3b\n", 0, "fg"},
      {"empty macro", "A c$e d\n", 0, "cd"},
      {"call inside a loop is expanded on every pass", "A [$a]3\n", 0, "cdcdcd"},
      {"raw keeps the blanks of the text", "A $a\n", 1, "$a"},
      {"undefined", "A c $b\n", 0, "ERROR!  no such macro 'b' in line 1.\n"},
      {"undefined with digit", "A $3a\n", 0, "ERROR!  no such macro '3a' in line 1.\n"},
      {"undefined digit 0 shows the letter", "A $0b\n", 0,
       "ERROR!  no such macro 'b' in line 1.\n"},
      {"no letter", "A $A\n", 0, "ERROR!  macro call '$?' is wrong in line 1.\n"},
      {"digit without letter", "A $3\n", 0, "ERROR!  macro call '$?' is wrong in line 1.\n"},
  };
  for (const auto& t : cases) {
    ReaderRig rig(t.intermediate);
    // The blanks and the bar in the stored text are passed over as in track text, so a plain call
    // gives "cd".
    rig.ctx.reader.state.macro_table[0] = " c |d";
    // A slot is 26 times the digit plus the letter counted from a = 0, so $3b is slot 79.
    rig.ctx.reader.state.macro_table[26 * 3 + 1] = "fg";
    // Empty is not the same as undefined: $e delivers nothing, while the unset $b is an error.
    rig.ctx.reader.state.macro_table[4] = "";
    EXPECT_EQ(rig.drain(0, 0, t.raw), t.expected) << t.name;
  }
}

TEST(CharStream, RawInsideAMacroKeepsItsBlanks) {
  ReaderRig rig("A $a\n");
  rig.ctx.reader.state.macro_table[0] = " c |d";
  rig.begin_pass(0, 0);
  // raw belongs to the single call, not to the pass: this one drops the leading blank, and the
  // calls below keep the later one and the bar.
  EXPECT_EQ(next_char(rig.ctx.reader, nc_get, 0), 'c');
  std::string rest;
  for (int c; (c = next_char(rig.ctx.reader, nc_get, 1)) != -1;)
    rest += static_cast<char>(c);
  EXPECT_EQ(rest, " |d");
}


// What one call of the stream leaves: the character, where the text stands,
// and the counts and places the commands' messages and bounds go by.
std::string observed(const kantel::TrackReader& r, int c) {
  const kantel::ReaderState& s = r.state;
  return std::to_string(c) + "@" + std::to_string(r.text.bytes.cur) + " l" +
         std::to_string(s.line_no) + " g" + std::to_string(s.got_line) + " d" +
         std::to_string(s.delivered) + " i" + std::to_string(s.idle_repeats) + " s" +
         std::to_string(static_cast<int>(s.reader_state)) + " ";
}

// One pass of random calls (a get, a peek, a peek and a skip, raw or not),
// through next_char or straight through the stream it shortcuts.
std::string random_calls(const std::string& text, uint32_t seed, bool inline_path) {
  ReaderRig rig(text);
  rig.ctx.reader.state.macro_table[0] = "d  e";
  // The state holds a plain pointer to this vector, so it must outlive the calls below.
  std::vector<kantel::BarRead> bars;  // bar lines are noted where they are passed
  rig.ctx.reader.state.bars_read = &bars;
  rig.begin_pass(0, 0);
  // Two numbers are drawn per round whatever the stream returns, so one seed asks both paths for
  // the same calls.
  std::mt19937 rng(seed);
  auto call = [&](int16_t mode, int16_t raw) {
    return inline_path ? next_char(rig.ctx.reader, mode, raw)
                       : kantel::next_char_stream(rig.ctx.reader, mode, raw);
  };
  // Random pieces often leave stray brackets or exits, so the calls run inside catching and a text
  // that stops with an error can be compared too.
  return rig.catching([&] {
    std::string out;
    for (int i = 0; i < 200; ++i) {
      const auto raw = static_cast<int16_t>(rng() % 8 == 0);
      const uint32_t what = rng() % 3;
      // 0 is a get, 1 a peek left standing for the next round, 2 a peek that a skip then takes.
      int c = call(what == 0 ? nc_get : nc_peek, raw);
      out += observed(rig.ctx.reader, c);
      // At the end of the text there is no peeked character to take, so no skip follows.
      if (what == 2 && c >= 0) out += observed(rig.ctx.reader, call(nc_skip, raw));
      if (c == -1) break;
    }
    // The places of the bar lines are added last, so a bar missed or noted twice by one path also
    // shows.
    for (const kantel::BarRead& b : bars)
      out += "|" + std::to_string(b.ref.at);
    return out;
  });
}

TEST(CharStream, ThePlainBytesShortcutActsAsTheStream) {
  static const char* const pieces[] = {"c",  "d", "5",  " ", "  ", "\t", "|", "[", "]2",
                                       ":",  "$a", "\n", "A ", "B ", "e",  "o4 ", "\"x y\""};
  std::mt19937 rng(11);
  for (int i = 0; i < 1500; ++i) {
    // The text opens with the track that is read, so the first line is never passed over as
    // another track's.
    std::string text = "A ";
    for (int k = static_cast<int>(rng() % 40); k > 0; --k)
      text += pieces[rng() % std::size(pieces)];
    // About half the texts end without a line feed, to meet the end of the text in the middle of a
    // line.
    if (rng() % 2) text += "\n";
    // i seeds the calls for both paths, so a failing text can be run again with the same calls.
    ASSERT_EQ(random_calls(text, static_cast<uint32_t>(i), true),
              random_calls(text, static_cast<uint32_t>(i), false))
        << "text: " << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace kantel_test
