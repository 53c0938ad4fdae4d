#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace kantel {
namespace {

TEST(MergeEnvOptions, TokensGoBetweenProgramNameAndArguments) {
  std::vector<std::string> args{"kantel", "song"};
  merge_env_options("  -f\t-x \n", args);
  EXPECT_EQ(args, (std::vector<std::string>{"kantel", "-f", "-x", "song"}));
}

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
  merge_env_options(nullptr, unchanged);
  EXPECT_EQ(unchanged.size(), 2u);
}

struct SwitchCase {
  std::vector<std::string> groups;  // switch groups without their "-"
  Options expected;
  size_t consumed;  // arguments taken after the last group
};

Options with(void (*change)(Options&)) {
  Options o;
  change(o);
  return o;
}

TEST(ParseSwitches, EachLetterFlipsAndTakesItsArgument) {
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
    ParsedArguments p;
    std::vector<std::string> args{"5", "song"};
    size_t next = 0;
    for (const auto& g : c.groups)
      parse_switches(p, g, args, next);
    const Options& o = p.opt;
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

std::string console_text(const ParsedArguments& p) {
  std::string text;
  for (const ArgumentMessage& m : p.messages)
    text += m.console_text;
  return text;
}

// The program's arguments and the library's switch list go through the same
// parser: the switches the program hands on mean to the library what they
// meant on the command line, values and all.
TEST(ParseArguments, TheProgramHandsOnWhatTheLibraryReadsTheSame) {
  struct Case {
    std::vector<std::string> args;  // after the program name
    std::vector<std::string> names;
    std::vector<std::string> switches;
    std::string console;  // the messages' console text
  } cases[] = {
      {{"-f", "song", "-t", "-3", "out.mid"}, {"song", "out.mid"}, {"-f", "-t", "-3"}, ""},
      {{"--seed", "7", "-I", "-lib", "song"}, {"song"}, {"--seed", "7", "-I", "-lib"}, ""},
      {{"-x", "--", "-v", "out"}, {"-v", "out"}, {"-x"}, ""},
      {{"-t", "--", "song"}, {"song"}, {"-t", "--"}, ""},
      {{"-n", "a", "b", "c"},
       {"a", "b"},
       {"-n"},
       "option switch 'n' is obsolete. Ignored.\nERROR! too many file names: 'c'\n"},
      {{"-q", "a", "b", "c"}, {}, {"-q"}, "ERROR! unknown switch 'q'\n"},
      {{"song", "-t"}, {"song"}, {"-t"}, "ERROR!  switch 't' needs an argument\n"},
      {{"--frob", "song"}, {}, {"--frob"}, "ERROR! unknown switch '--frob'\n"},
      {{"--lint=x", "song"}, {}, {"--lint=x"}, "ERROR! switch '--lint' takes no argument\n"},
      {{"--lint", "--message-format", "gnu", "s"},
       {"s"},
       {"--lint", "--message-format", "gnu"},
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"kantel"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ParsedArguments program = parse_arguments(args, 1, true);
    SCOPED_TRACE(args[1]);
    EXPECT_EQ(program.names, c.names);
    EXPECT_EQ(program.switches, c.switches);
    EXPECT_EQ(program.refused, c.console.find("ERROR!") != std::string::npos);
    EXPECT_EQ(console_text(program), c.console);
    if (program.refused) continue;
    ParsedArguments library = parse_arguments(program.switches, 0, false);
    EXPECT_FALSE(library.refused);
    EXPECT_TRUE(library.names.empty());
    EXPECT_EQ(library.opt.opt_format1, program.opt.opt_format1);
    EXPECT_EQ(library.opt.opt_transpose, program.opt.opt_transpose);
    EXPECT_EQ(library.opt.opt_swap_octave, program.opt.opt_swap_octave);
    EXPECT_EQ(library.opt.include_dirs, program.opt.include_dirs);
    EXPECT_EQ(library.opt.seed, program.opt.seed);
    EXPECT_EQ(library.opt.opt_lint, program.opt.opt_lint);
    EXPECT_EQ(library.opt.message_format, program.opt.message_format);
    EXPECT_EQ(console_text(library), console_text(program));
  }
}

TEST(ParseArguments, TheLibraryTakesNoNamesAndNotesObsoleteSwitches) {
  ParsedArguments named = parse_arguments({"-f", "song.mml"}, 0, false);
  EXPECT_TRUE(named.refused);
  ASSERT_EQ(named.messages.size(), 1u);
  EXPECT_EQ(named.messages[0].code, "unexpected_argument");
  ParsedArguments obsolete = parse_arguments({"-on"}, 0, false);
  EXPECT_FALSE(obsolete.refused);
  EXPECT_EQ(console_text(obsolete),
            "option switch 'o' is obsolete. Ignored.\noption switch 'n' is obsolete. Ignored.\n");
  ASSERT_EQ(obsolete.messages.size(), 2u);
  EXPECT_TRUE(obsolete.messages[0].warning);
  EXPECT_EQ(obsolete.messages[0].message, "option switch 'o' is obsolete");
}

TEST(FileNames, BaseNameSkipsShiftJisSecondBytes) {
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
