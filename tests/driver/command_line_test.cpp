#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "cli/usage.h"
#include "support/compile.h"

namespace kantel {
namespace {

TEST(MergeEnvOptions, TokensGoBeforeTheArguments) {
  std::vector<std::string> args{"song"};
  merge_env_options("  -f\t-x \n", args);
  EXPECT_EQ(args, (std::vector<std::string>{"-f", "-x", "song"}));
}

TEST(MergeEnvOptions, HighBytesNeverSeparate) {
  std::vector<std::string> args;
  merge_env_options(
      "a\xA0"
      "b c",
      args);
  EXPECT_EQ(args, (std::vector<std::string>{"a\xA0"
                                            "b",
                                            "c"}));
  std::vector<std::string> unchanged{"x"};
  merge_env_options("", unchanged);
  EXPECT_EQ(unchanged.size(), 1u);
}

CompileOptions with(void (*change)(CompileOptions&)) {
  CompileOptions o;
  change(o);
  return o;
}

void expect_same_options(const CompileOptions& got, const CompileOptions& want) {
  EXPECT_EQ(got.format0, want.format0);
  EXPECT_EQ(got.transpose, want.transpose);
  EXPECT_EQ(got.swap_octave, want.swap_octave);
  EXPECT_EQ(got.swap_velocity, want.swap_velocity);
  EXPECT_EQ(got.shift_jis, want.shift_jis);
  EXPECT_EQ(got.warn_only, want.warn_only);
  EXPECT_EQ(got.classic, want.classic);
  EXPECT_EQ(got.lint, want.lint);
  EXPECT_EQ(got.message_format, want.message_format);
  EXPECT_EQ(got.include_dirs, want.include_dirs);
  EXPECT_EQ(got.seed, want.seed);
}

// Every switch, and every malformed form of one, through the function the
// program reads its command line with: the options it sets, the names it
// leaves, and for a refusal the diagnostic and the console text the program
// shows before its usage text.
TEST(ParseSwitches, EachSwitchAndEachMalformedForm) {
  struct Case {
    std::vector<std::string> args;
    CompileOptions options;
    std::vector<std::string> names;
    Code code;            // of the last diagnostic; none: no diagnostic
    std::string console;  // the messages as the console shows them
  } cases[] = {
      {{"-f"}, with([](CompileOptions& o) { o.format0 = true; }), {}, Code::none, ""},
      {{"-f", "-f"}, {}, {}, Code::none, ""},
      {{"-fx"}, with([](CompileOptions& o) { o.format0 = o.swap_octave = true; }), {}, Code::none,
       ""},
      {{"-mvw"},
       with([](CompileOptions& o) {
         o.shift_jis = false;
         o.swap_velocity = o.warn_only = true;
       }),
       {},
       Code::none,
       ""},
      {{"-cf"}, with([](CompileOptions& o) { o.classic = true; }), {}, Code::none, ""},
      {{"-t-2"}, with([](CompileOptions& o) { o.transpose = -2; }), {}, Code::none, ""},
      {{"-t5f"}, with([](CompileOptions& o) { o.transpose = 5; }), {}, Code::none, ""},
      {{"-t", "5", "song"}, with([](CompileOptions& o) { o.transpose = 5; }), {"song"},
       Code::none, ""},
      {{"-t65537"}, with([](CompileOptions& o) { o.transpose = 1; }), {}, Code::none, ""},
      {{"-tx"}, {}, {}, Code::none, ""},
      {{"-t", "--", "song"}, {}, {"song"}, Code::none, ""},
      {{"-Ilib", "-I", "-inc"}, with([](CompileOptions& o) { o.include_dirs = {"lib", "-inc"}; }),
       {}, Code::none, ""},
      {{"--seed", "7"}, with([](CompileOptions& o) { o.seed = 7; }), {}, Code::none, ""},
      {{"--seed=1", "--seed=4294967295"}, with([](CompileOptions& o) { o.seed = 4294967295u; }),
       {}, Code::none, ""},
      {{"--lint"}, with([](CompileOptions& o) { o.lint = true; }), {}, Code::none, ""},
      {{"--message-format=gnu"},
       with([](CompileOptions& o) { o.message_format = MessageFormat::gnu; }), {}, Code::none,
       ""},
      {{"--message-format", "console", "s"}, {}, {"s"}, Code::none, ""},
      {{"-x", "--", "-v", "out"}, with([](CompileOptions& o) { o.swap_octave = true; }),
       {"-v", "out"}, Code::none, ""},
      {{"-on", "s"}, {}, {"s"}, Code::obsolete_switch,
       "option switch 'o' is obsolete. Ignored. The output file is the name after the source: "
       "kantel song.mml out.mid\noption switch 'n' is obsolete. Ignored.\n"},
      {{"-o", "a", "b"}, {}, {"a", "b"}, Code::obsolete_output_switch,
       "option switch 'o' is obsolete. Ignored. The output file is the name after the source: "
       "kantel song.mml out.mid\n"},
      // Malformed: the parse stops there, keeping what came before.
      {{"-F"}, {}, {}, Code::unknown_switch, "ERROR! unknown switch 'F'\n"},
      {{"-fq", "a"}, with([](CompileOptions& o) { o.format0 = true; }), {},
       Code::unknown_switch, "ERROR! unknown switch 'q'\n"},
      {{"--frob", "song"}, {}, {}, Code::unknown_switch, "ERROR! unknown switch '--frob'\n"},
      {{"--map"}, {}, {}, Code::unknown_switch, "ERROR! unknown switch '--map'\n"},
      {{"--map=x"}, {}, {}, Code::switch_takes_no_argument,
       "ERROR! switch '--map' takes no argument\n"},
      {{"--version=2"}, {}, {}, Code::switch_takes_no_argument,
       "ERROR! switch '--version' takes no argument\n"},
      {{"song", "-t"}, {}, {"song"}, Code::switch_needs_argument,
       "ERROR!  switch 't' needs an argument\n"},
      {{"-I"}, {}, {}, Code::switch_needs_argument, "ERROR!  switch 'I' needs an argument\n"},
      {{"--seed"}, {}, {}, Code::switch_needs_argument,
       "ERROR!  switch '--seed' needs an argument\n"},
      {{"--lint=x"}, {}, {}, Code::switch_takes_no_argument,
       "ERROR! switch '--lint' takes no argument\n"},
      {{"--seed=4294967296"}, {}, {}, Code::seed_wrong,
       "ERROR! --seed takes a number from 0 to 4294967295, not '4294967296'\n"},
      {{"--seed", "-1"}, {}, {}, Code::seed_wrong,
       "ERROR! --seed takes a number from 0 to 4294967295, not '-1'\n"},
      {{"--seed="}, {}, {}, Code::seed_wrong,
       "ERROR! --seed takes a number from 0 to 4294967295, not ''\n"},
      {{"--message-format=xml"}, {}, {}, Code::message_format_wrong,
       "ERROR! --message-format takes gnu or console, not 'xml'\n"},
      {{"-n", "a", "b", "c"}, {}, {"a", "b"}, Code::too_many_file_names,
       "option switch 'n' is obsolete. Ignored.\nERROR! too many file names: 'c'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ParsedSwitches p = parse_switches(c.args);
    expect_same_options(p.options, c.options);
    EXPECT_EQ(p.names, c.names);
    EXPECT_EQ(p.console, c.console);
    const bool refused = c.console.find("ERROR!") != std::string::npos;
    EXPECT_EQ(p.status, refused ? Status::failed : Status::ok);
    if (c.code == Code::none) {
      EXPECT_TRUE(p.diagnostics.empty());
      continue;
    }
    ASSERT_FALSE(p.diagnostics.empty());
    const Diagnostic& d = p.diagnostics.back();
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.severity, refused ? Severity::error : Severity::warning);
    // The words without the console's "ERROR! " and line feed; no place.
    EXPECT_NE(c.console.find(d.message), std::string::npos) << d.message;
    EXPECT_EQ(d.file, "");
    EXPECT_EQ(d.line, 0);
  }
}

// KANTEL_OPTIONS is read before the command line, so a letter given in both
// cancels out and the command line's seed wins; the message format it asks
// for holds for the command line's errors too.
TEST(ParseSwitches, EnvironmentComesFirst) {
  ParsedSwitches p = parse_switches({"-f", "--seed", "2", "song"}, " -f -x --seed 1 -I inc");
  EXPECT_EQ(p.status, Status::ok);
  EXPECT_FALSE(p.options.format0);
  EXPECT_TRUE(p.options.swap_octave);
  EXPECT_EQ(p.options.seed, 2u);
  EXPECT_EQ(p.options.include_dirs, std::vector<std::string>{"inc"});
  EXPECT_EQ(p.names, std::vector<std::string>{"song"});
  ParsedSwitches gnu = parse_switches({"-q"}, "--message-format=gnu");
  EXPECT_EQ(gnu.status, Status::failed);
  EXPECT_EQ(gnu.options.message_format, MessageFormat::gnu);
}

// The program's own long switches are read from its command line alone: in
// KANTEL_OPTIONS they are named as such, not as unknown.
TEST(ParseSwitches, TheProgramsOwnSwitchesInTheEnvironment) {
  for (const char* own : {"--map", "--help", "--version"}) {
    SCOPED_TRACE(own);
    ParsedSwitches p = parse_switches({"song"}, std::string("-f ") + own);
    EXPECT_EQ(p.status, Status::failed);
    ASSERT_EQ(p.diagnostics.size(), 1u);
    EXPECT_EQ(p.diagnostics[0].code, Code::switch_only_on_command_line);
    EXPECT_EQ(p.console, std::string("ERROR! switch '") + own +
                             "' is only on the command line, not in KANTEL_OPTIONS\n");
  }
}

// The messages of a parse as the GNU form writes them to standard error.
std::string gnu_text(const ParsedSwitches& p) {
  std::string text;
  for (const Diagnostic& d : p.diagnostics)
    text += std::string("kantel: ") + (d.severity == Severity::error ? "error: " : "warning: ") +
            d.message + "\n";
  return text;
}

// What parse_switches says of a command line is what the program does with
// it: a refusal is the program's messages before its usage, and the options
// it gives compile the score to the program's bytes, console and messages.
TEST(ParseSwitches, AgreesWithTheProgram) {
  const std::string score = "#title \"T\"\nA o4 l8 c d > e y10,200\n1A r c\nB kr30 g Y\n";
  // Each line starts with a seed, so that the velocity spread is the same
  // in both; a later one wins.
  const std::vector<std::vector<std::string>> lines = {
      {"--seed=1"},
      {"--seed=1", "-f"},
      {"--seed=1", "-t", "-14", "-x"},
      {"--seed=1", "-vm", "-w"},
      {"--seed=1", "-w", "--lint", "--seed=9"},
      {"--seed=1", "-w", "--message-format=gnu", "-c"},
      {"--seed=1", "-no", "-w", "--seed", "3"},
      {"--seed=1", "-no", "-w", "--message-format=gnu"},
      {"--seed=1", "-fz"},
      {"--seed", "x"},
      {"--seed=1", "-w", "--message-format=gnu", "-t"},  // -t takes the name
      {"--seed=1", "--message-format=gnu", "--seed"},
  };
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    // The program is given the switches and then the score's name.
    std::vector<std::string> args = line;
    args.push_back("song.mml");
    const ParsedSwitches p = parse_switches(args);
    const kantel_test::RunResult program = kantel_test::compile_source(score, line);
    const bool gnu = p.options.message_format == MessageFormat::gnu;
    const std::string shown = gnu ? "" : p.console;
    if (p.status != Status::ok || p.names.empty()) {
      EXPECT_EQ(program.status, 1);
      EXPECT_EQ(program.console, kBanner + shown + kUsage);
      EXPECT_EQ(program.errors, gnu ? gnu_text(p) : "");
      continue;
    }
    const CompileResult r = compile("song.mml", {{"song.mml", score}}, p.options);
    EXPECT_EQ(p.names, std::vector<std::string>{"song.mml"});
    EXPECT_EQ(static_cast<int>(r.status), program.status);
    EXPECT_EQ(r.midi, program.output);
    EXPECT_EQ(kBanner + shown + r.console, program.console);
    EXPECT_EQ((gnu ? gnu_text(p) : "") + r.errors, program.errors);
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
