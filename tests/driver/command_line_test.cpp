/*
 * Checks how a command line is taken apart: words from an option string are merged into the
 * arguments, groups of switch letters change the options of a Context, and a typed path gives its
 * base name and output name. Every switch case runs on a new Context, so groups add up within a
 * case but not between cases. The path tests mix separators with double-byte characters, whose
 * second byte can look like a backslash.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kantel {
namespace {

// The tokens land before the typed arguments, and blanks at either end make no empty tokens.
TEST(MergeEnvOptions, TokensGoBetweenProgramNameAndArguments) {
  std::vector<std::string> args{"kantel", "song"};
  merge_env_options("  -f\t-x \n", args);
  EXPECT_EQ(args, (std::vector<std::string>{"kantel", "-f", "-x", "song"}));
}

// 0xA0 is a no-break space in some character sets, so a locale-dependent blank test could split
// there. The literals are broken after it because a hex escape would swallow the "b" as another
// digit.
TEST(MergeEnvOptions, HighBytesNeverSeparate) {
  std::vector<std::string> args{"kantel"};
  merge_env_options(
      "a\xA0"
      "b c",
      args);
  EXPECT_EQ(args, (std::vector<std::string>{"kantel",
                                            "a\xA0"
                                            "b",
                                            "c"}));
  std::vector<std::string> unchanged{"kantel", "x"};
  // A null pointer, as getenv gives for an unset variable, adds nothing.
  merge_env_options(nullptr, unchanged);
  EXPECT_EQ(unchanged.size(), 2u);
}

struct SwitchCase {
  std::vector<std::string> groups;  // switch groups without their "-"
  Options expected;
  size_t consumed;  // arguments taken after the last group
};

// Starts from the defaults, so a case names only the fields it expects to differ.
Options with(void (*change)(Options&)) {
  Options o;
  change(o);
  return o;
}

TEST(ParseSwitches, EachLetterFlipsAndTakesItsArgument) {
  // Letters flip the current value, so "f" given twice is back at the default. A number for "t"
  // ends its group: in "t5f" the "f" changes nothing. It wraps at 16 bits, so 65537 gives 1.
  const std::vector<SwitchCase> cases = {
      {{"fx"}, with([](Options& o) { o.opt_format1 = 0, o.opt_swap_octave = 1; }), 0},
      {{"f", "f"}, Options{}, 0},
      {{"mvw"},
       with([](Options& o) { o.opt_kanji = 0, o.opt_swap_velocity = 1, o.opt_warn_only = 1; }),
       0},
      {{"cf"}, with([](Options& o) { o.opt_classic = 1; }), 0},
      {{"t-2"}, with([](Options& o) { o.opt_transpose = -2; }), 0},
      {{"t5f"}, with([](Options& o) { o.opt_transpose = 5; }), 0},
      {{"t"}, with([](Options& o) { o.opt_transpose = 5; }), 1},
      {{"t65537"}, with([](Options& o) { o.opt_transpose = 1; }), 0},
      {{"tx"}, Options{}, 0},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    MemoryStore store;
    Context ctx(out, store);
    // Only a bare "t" takes the "5" from here, which moves next to 1.
    std::vector<std::string> args{"5", "song"};
    size_t next = 0;
    for (const auto& g : c.groups)
      parse_switches(ctx, g, args, next);
    const Options& o = ctx.opt;
    SCOPED_TRACE(c.groups[0]);
    EXPECT_EQ(o.opt_format1, c.expected.opt_format1);
    EXPECT_EQ(o.opt_transpose, c.expected.opt_transpose);
    EXPECT_EQ(o.opt_swap_octave, c.expected.opt_swap_octave);
    EXPECT_EQ(o.opt_swap_velocity, c.expected.opt_swap_velocity);
    EXPECT_EQ(o.opt_kanji, c.expected.opt_kanji);
    EXPECT_EQ(o.opt_warn_only, c.expected.opt_warn_only);
    EXPECT_EQ(o.opt_classic, c.expected.opt_classic);
    EXPECT_EQ(next, c.consumed);
  }
}

TEST(FileNames, BaseNameSkipsShiftJisSecondBytes) {
  // The offset is that of the last separator itself, not of the character after it: 7 is the
  // second slash of "dir/sub/song.mml". Without a separator it is 0.
  EXPECT_EQ(base_name_offset("song"), 0u);
  EXPECT_EQ(base_name_offset("dir/sub/song.mml"), 7u);
  EXPECT_EQ(base_name_offset("a:b\\c"), 3u);
  // 0x95 0x5C is one double-byte character: its second byte is no separator.
  EXPECT_EQ(base_name_offset("d.x\x95\x5Csong"), 0u);
  // A byte that can never stand second ("/", ":", a control byte) ends no
  // pair: the lead byte before it is a byte of its own.
  EXPECT_EQ(base_name_offset("v1.\xE3\x81\x82/song"), 6u);  // UTF-8 "\u3042"
  EXPECT_EQ(base_name_offset("a\x82:b"), 2u);
  EXPECT_EQ(base_name_offset("a\x82\x3F\\b"), 3u);
  EXPECT_EQ(base_name_offset("a\x82\\b"), 0u);
}

// Only a dot after the last separator starts an extension. In "d.x\x95\x5Csong" the 0x5C belongs
// to a character, so everything from the dot on is replaced.
TEST(FileNames, OutputNameIsDerivedFromThePathAsTyped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"song", "song.mid"},
      {"song.mml", "song.mid"},
      {"tune.old.mml", "tune.old.mid"},
      {"dir.x\\song", "dir.x\\song.mid"},
      {"dir.x/song", "dir.x/song.mid"},
      {"d.x\x95\x5Csong", "d.mid"},
      {"v1.\xE3\x81\x82/song", "v1.\xE3\x81\x82/song.mid"},
  };
  for (const auto& [path, out] : cases)
    EXPECT_EQ(derive_output_name(path), out) << path;
}

}  // namespace
}  // namespace kantel
