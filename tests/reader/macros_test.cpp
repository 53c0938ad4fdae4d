// Macro definitions: names, stored texts with loops unrolled and earlier
// macros inserted, their errors and limits, and calls from track text.
#include <gtest/gtest.h>

#include "reader_rig.h"

namespace kantel_test {
namespace {

// Collects the definitions of `intermediate`; "" on success or the error's console line.
std::string collect(ReaderRig& rig) {
  // `catching` turns a kantel::Fatal into its text, line feed included, which is why the expected
  // errors below end in "\n". Any other exception passes through to the test framework. The
  // definitions that were read stay in the rig, so a test can inspect the table or start passes
  // after this returns.
  return rig.catching([&] {
    kantel::alloc_macros(rig.ctx.reader);
    kantel::collect_macros(rig.ctx.reader);
    return std::string();
  });
}

// Slots run by digit, then letter: 26 * digit + letter. "$a" and "$0a" are both slot 0, "$1a" is
// 26 and "$9z" is 9 * 26 + 25 = 259.
std::string text_of(ReaderRig& rig, int slot) {
  const auto& text = rig.ctx.reader.state.macro_table[slot];
  // A slot holding an empty text still counts as defined, so "$a" with no body gives "" here and
  // can be told from a slot that was never set.
  return text ? *text : "<undefined>";
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

TEST(Macros, StoresTheFinalTextOfEachDefinition) {
  struct DefCase {
    const char* name;
    std::string intermediate;
    int slot;
    std::string expected;
  };
  // Worked cases: "[cd:e]3" gives cde, cde and then cd, because the last pass leaves at the exit.
  // "[c]1[d]0" gives "cdd", because a count of 0 plays the loop twice, as a missing count does. In
  // "$b $a f" the two leading blanks of the result are the one after "$b" and the one stored with
  // the text of "$a".
  const std::vector<DefCase> cases = {
      {"leading blank kept", "$a cde\n", 0, " cde"},
      {"empty body", "$a\n", 0, ""},
      {"no separator needed", "$ab c\n", 0, "b c"},
      {"digit names another slot", "$1a x\n$a y\n", 26, " x"},
      {"digit 0 is the plain slot", "$a x\n$0a y\n", 0, " y"},
      {"last digit", "$9z w", 259, " w"},
      {"later definition replaces", "$a c\nA x\n$a d\n", 0, " d"},
      {"earlier macro inserted", "$a cd\n$b $a f\n", 1, "  cd f"},
      {"inserted text stays when the macro changes", "$a cd\n$b $a\n$a e\n", 1, "  cd"},
      {"inserted macro with digit", "$2c x\n$b $2c\n", 1, "  x"},
      {"strings keep calls, brackets and exits", "$a \"$[:\" x\n", 0, " \"$[:\" x"},
      {"seventeen", "$a[c]17\n", 0, std::string(17, 'c')},
      {"nested loops multiply", "$a[c[d]3]2\n", 0, "cdddcddd"},
      {"exit on the last pass", "$a[cd:e]3\n", 0, "cdecdecd"},
      {"exit skips nested loops and strings", "$a[c:[d]2\"]\"e]2 f\n", 0, "cdd\"]\"ec f"},
      {"count 1 and 0", "$a[c]1[d]0\n", 0, "cdd"},
      {"definition only at a line start", "A $b\n$b c\n", 1, " c"},
      {"largest text", "$a[c]32766\n", 0, std::string(32766, 'c')},
  };
  for (const auto& t : cases) {
    // A fresh rig for each case, so no macro or line count carries over from the one before.
    ReaderRig rig(t.intermediate);
    // An ASSERT, since after a failed collection the slot's text would say nothing; it ends the
    // whole test, so later cases do not run.
    ASSERT_EQ(collect(rig), "") << t.name;
    EXPECT_EQ(text_of(rig, t.slot), t.expected) << t.name;
  }
}

TEST(Macros, DoubleByteCharactersInStringsFollowTheKanjiSwitch) {
  // The string's quote opens before the byte 0x81. If that byte takes the next quote as its second
  // half, the string runs on to the end of the line, "[c]" stays as written and no error is
  // raised.
  const std::string intermediate = "$a \"\x81\" [c]\n";
  ReaderRig kanji(intermediate);
  ASSERT_EQ(collect(kanji), "");
  EXPECT_EQ(text_of(kanji, 0), " \"\x81\" [c]");  // the quote is the second byte
  ReaderRig plain(intermediate);
  // Must be set before collecting, as the switch decides how the definition is read. The quote now
  // closes the string and the loop unrolls to "cc".
  plain.parts.settings.opt.opt_kanji = false;
  ASSERT_EQ(collect(plain), "");
  EXPECT_EQ(text_of(plain, 0), " \"\x81\" cc");
}

TEST(Macros, ReportsErrorsOnTheLineOfTheDefinition) {
  struct ErrCase {
    const char* name;
    std::string intermediate;
    std::string expected;
  };
  // Each loop has count 1, so the unrolled text is a single "c" and only the nesting depth can
  // fail: 16 levels pass, 17 do not.
  const std::string sixteen = "$a" + std::string(16, '[') + "c" + repeat("]1", 16) + "\n";
  const std::string seventeen = "$a" + std::string(17, '[') + "c" + repeat("]1", 17) + "\n";
  // An empty `expected` means that the definition is accepted. A marker numbers the line after it:
  // with "# 5", thirty lines take 5 to 34 and the bad definition is on 35. The text bound is 1 <<
  // 20 = 1048576 characters: 1000 * 1000 fits, 1024 * 1025 = 1049600 does not, nor do two
  // insertions of 600000.
  const std::vector<ErrCase> cases = {
      {"sixteen nested loops", sixteen, ""},
      {"no letter", "A c\n$A c\n", "ERROR!  macro name '$?' is wrong in line 2.\n"},
      {"digit without letter", "$1 c\n", "ERROR!  macro name '$?' is wrong in line 1.\n"},
      {"escape at the end of the line", "$a \"x\\\nA c\n",
       "ERROR!  string end '\"' is missing (in macro) in line 1.\n"},
      {"lead byte at the end of the file", "$a \"\x81",
       "ERROR!  string end '\"' is missing (in macro) in line 1.\n"},
      {"loops too deep", seventeen, "ERROR!  loop nest too deep (in macro) in line 1.\n"},
      {"bracket closing nothing", "$a c]\n",
       "ERROR!  loop start '[' is missing (in macro) in line 1.\n"},
      {"loop not closed", "$a [c\n", "ERROR!  loop end ']' is missing (in macro) in line 1.\n"},
      {"loop end inside a string", "$a [c\"]\"\n",
       "ERROR!  loop end ']' is missing (in macro) in line 1.\n"},
      {"exit outside a loop", "$a c:d\n", "ERROR!  ':' not within loop in line 1.\n"},
      {"call without letter", "$b $A\n",
       "ERROR!  macro call '$?' is wrong (in macro) in line 1.\n"},
      {"call at the end", "$b c$\n", "ERROR!  macro call '$?' is wrong (in macro) in line 1.\n"},
      {"call before the definition", "$b $a f\n$a cd\n",
       "ERROR!  undefined macro call '$?' (in macro) in line 1.\n"},
      {"calls itself", "$a c\n$a $a\n", "ERROR!  recursive macro call in line 2.\n"},
      {"calls itself before any definition", "$a $a\n",
       "ERROR!  recursive macro call in line 1.\n"},
      {"markers are followed", "# 10 \"x\"\n$a ]\n",
       "ERROR!  loop start '[' is missing (in macro) in line 10. <x>\n"},
      {"back in the main source", "# 1 \"x\"\nB c\n# 2 \"\"\n$a ]\n",
       "ERROR!  loop start '[' is missing (in macro) in line 2.\n"},
      // Lines that hold "$" and "#" inside, empty lines and a last line
      // without its line feed are passed and counted without being read.
      {"after lines that only call", repeat("A $a c # d\n\n", 20) + "$a ]\n",
       "ERROR!  loop start '[' is missing (in macro) in line 41.\n"},
      {"after a marker and lines that only call",
       "A c\n# 5 \"x\"\n" + repeat("B $b e\n", 30) + "$a ]\n",
       "ERROR!  loop start '[' is missing (in macro) in line 35. <x>\n"},
      {"on the last line, without its line feed", repeat("A $b\n", 17) + "$a ]",
       "ERROR!  loop start '[' is missing (in macro) in line 18.\n"},
      {"unrolled text past 16 bits", "$a[c]32767\n$b[" + std::string(1000, 'c') + "]1000\n", ""},
      {"unrolled text too long", "$a[" + std::string(1024, 'c') + "]1025\n",
       "ERROR!  macro text too long (over 1048576 characters) (in macro) in line 1.\n"},
      {"inserted text too long", "$a[" + std::string(1000, 'c') + "]600\n$b $a $a\n",
       "ERROR!  macro text too long (over 1048576 characters) (in macro) in line 2.\n"},
      {"body past 16 bits", "$a " + std::string(40000, 'c') + "\n", ""},
      // The blanks before the text are not counted.
      {"body as long as the bound", "$a \t" + std::string(1 << 20, 'c') + "\n", ""},
      {"body too long", "$a " + std::string((1 << 20) + 1, 'c') + "\n",
       "ERROR!  macro text too long (over 1048576 characters) (in macro) in line 1.\n"},
      {"loop count past 16 bits", "$a[c]40000\n", ""},
      {"loop count too large", "$a[c]99999999999\n",
       "ERROR!  loop count too large (in macro) in line 1.\n"},
      {"sixteen nested loops of 32767", "$a" + std::string(16, '[') + "c" + repeat("]32767", 16),
       "ERROR!  loop repeats too often (in macro) in line 1.\n"},
      {"empty loops nested past any use", "$a[[[[]32767]32767]32767]32767\n",
       "ERROR!  loop repeats too often (in macro) in line 1.\n"},
  };
  for (const auto& t : cases) {
    ReaderRig rig(t.intermediate);
    // The whole message is compared, so the line number and the file name after it are checked
    // too.
    EXPECT_EQ(collect(rig), t.expected) << t.name;
  }
}

TEST(Macros, SlashExitWarnsAndTheDefinitionGoesOn) {
  ReaderRig rig("\n$a[c/d]2\n");
  ASSERT_EQ(collect(rig), "");
  EXPECT_EQ(text_of(rig, 0), "cdc");
  // Comparing the entire console shows that the warning comes once, although the loop has two
  // passes.
  EXPECT_EQ(rig.console.str(),
            "Warning: loop out '/' is obsolete (please use ':' instead) in line 2.\n");
}

TEST(Macros, TrackTextGetsTheLastDefinitionWhereverItStands) {
  ReaderRig rig("A $a e $1a\n$a [c]3\n$1a g\nB $a\n$a d\n");
  ASSERT_EQ(collect(rig), "");
  // Keeps the pass of letter A from indexing the lines first, so both passes read line by line.
  rig.ctx.reader.state.prescan_done = true;
  EXPECT_EQ(rig.drain(0, 0), "deg");
  EXPECT_EQ(rig.drain(1, 0), "d");
}

TEST(Macros, FreeingLeavesEverySlotUndefined) {
  // Fills the first and the last slot, 0 and 259, so that freeing is checked at both ends of the
  // table.
  ReaderRig rig("$a c\n$9z d\n");
  ASSERT_EQ(collect(rig), "");
  kantel::free_macros(rig.ctx.reader);
  EXPECT_FALSE(rig.ctx.reader.state.macros_allocated);
  for (const auto& slot : rig.ctx.reader.state.macro_table)
    EXPECT_FALSE(slot);
}

}  // namespace
}  // namespace kantel_test
