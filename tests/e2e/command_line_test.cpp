// The command line end to end: the real binary in a fresh directory.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

// Expected at the head of the console in each table row, failing or not, since a row's own text is
// appended to it. A row with an empty console, such as --version, therefore expects these bytes
// and nothing more.
const std::string kBanner = "Kantel Compiler Ver5.29 (DOS version)\n";
// Starts with a line break, so a blank line parts it from the banner or from the error line before
// it. Rows append it when the words of the command line are wrong (unknown switch, lacking
// argument, one name too many), but not when a file is the trouble, as with "Unable to open". The
// text is compared byte for byte, so a change to the help has to be made here too.
const std::string kUsage =
    "\nUsage: kantel [switches] filename[.mml] [filename.mid]\n"
    "  (switches) -f  : Output format 0 file\n"
    "             -tn : Transpose\n"
    "             -x  : Swap >,<\n"
    "             -v  : Swap ),(\n"
    "             -m  : Not assume MS-kanji code in strings (toggle)\n"
    "             -w  : Only warning on unrecognized symbols\n"
    "             -c  : Classic undocumented behavior\n"
    "             -Idir : Look for include files in dir too\n"
    "             --seed n : Seed of the random velocity spread\n"
    "             --lint : Warn about probable mistakes\n"
    "             --map : Also write the source map (filename.map.json)\n"
    "             --message-format=gnu : Messages as file:line:col: on stderr\n"
    "             --  : The names that follow are file names\n"
    "             --help, --version\n";
// The smallest score that compiles: it adds nothing to the console and gives the fixed bytes of
// kEmptyMidi. It does not begin like a MIDI file, so it also serves as the score that a swapped
// pair of names must not overwrite.
const std::string kEmptyScore = "; no tracks\n";
// The switch is reported and then ignored, so the names around it keep their places: the first is
// the source, the second the output. It ends in a line break because an error line may follow it
// directly.
const std::string kOutputNotice =
    "option switch 'o' is obsolete. Ignored. The output file is the name after the source: "
    "kantel song.mml out.mid\n";
// Header (format 1, one track, division 48) and the conductor track of an empty score.
const std::string kEmptyMidi =
    "4D 54 68 64 00 00 00 06 00 01 00 01 00 30 4D 54 72 6B 00 00 00 0C "
    "00 FF 03 00 00 FF 02 00 00 FF 2F 00";

// One run and all it must leave behind. The rows fill the members by position, so a new member
// belongs at the end with a default value, as posix_names has; put in between, it would shift the
// values of each row.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  // The value of KANTEL_OPTIONS, or nullptr where a row does without it. Its words come before
  // those of the command line: "  env  " with the argument out.mid reads as "env out.mid", so
  // env.mml is the source and out.mid the output.
  const char* env;
  int status;
  std::string console;                   // after the banner
  // Must be listed in byte order, because it is compared with names taken from a sorted map: "$$$"
  // before "song.mid", and "v1.mid" before a folder name that goes on with 0xE3. A file in a
  // folder is listed with its path.
  std::vector<std::string> files_after;  // every file left in the directory
  bool posix_names = false;              // "\\" in a file's name, which Windows takes for a folder
};

// Runs the binary once for each row and compares the status, the whole console text, the names of
// the files left and the contents of the files that were there before. The checks do not stop the
// test, so one failing row does not hide the next.
TEST(CommandLine, MessagesStatusAndFilesLeft) {
  // Some rows plant a file that a wrong reading of the names would use. "a.txt" already has an
  // extension, so a.txt.mml must not be tried. In the UTF-8 folder row, taking 0x82 together with
  // the slash would leave the folder's dot as the start of the extension and send the output to
  // v1.mid, whose content must therefore stay the same.
  const std::vector<Case> cases = {
      {"no arguments", {}, {}, nullptr, 1, kUsage, {}},
      {"only switches", {"-f"}, {}, nullptr, 1, kUsage, {}},
      {"unknown switch",
       {"-F", "song"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! unknown switch 'F'\n" + kUsage,
       {"song.mml"}},
      {"-t without number",
       {"-t"},
       {},
       nullptr,
       1,
       "ERROR!  switch 't' needs an argument\n" + kUsage,
       {}},
      {"missing source",
       {"a.txt"},
       {{"a.txt.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! Unable to open a.txt\n",
       {"a.txt.mml"}},
      {"missing source without extension",
       {"nosuch"},
       {},
       nullptr,
       1,
       "ERROR! Unable to open nosuch\n",
       {}},
      {".mml is tried", {"a"}, {{"a.mml", kEmptyScore}}, nullptr, 0, "", {"a.mid", "a.mml"}},
      {"backslash path",
       {"x.y\\a"},
       {{"x.y\\a.mml", kEmptyScore}},
       nullptr,
       0,
       "",
       {"x.y\\a.mid", "x.y\\a.mml"},
       true},
      {"UTF-8 folder name: its last byte is no lead byte before the slash",
       {"-m", "v1.\xE3\x81\x82/song"},
       {{"v1.\xE3\x81\x82/song.mml", kEmptyScore}, {"v1.mid", "not a score's output"}},
       nullptr,
       0,
       "",
       {"v1.mid", "v1.\xE3\x81\x82/song.mid", "v1.\xE3\x81\x82/song.mml"}},
      {"output name given",
       {"song.mml", "out.mid"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       0,
       "",
       {"out.mid", "song.mml"}},
      {"third plain word",
       {"song.mml", "out.mid", "more"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! too many file names: 'more'\n" + kUsage,
       {"song.mml"}},
      {"lone dash after names",
       {"song.mml", "out.mid", "-"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! too many file names: '-'\n" + kUsage,
       {"song.mml"}},
      {"obsolete switch",
       {"-n", "song"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       0,
       "option switch 'n' is obsolete. Ignored.\n",
       {"song.mid", "song.mml"}},
      {"environment name is the source",
       {"out.mid"},
       {{"env.mml", kEmptyScore}},
       "  env  ",
       0,
       "",
       {"env.mml", "out.mid"}},
      {"a file name in the environment: the score named on the command line is not written over",
       {"song.mml"},
       {{"env.mml", kEmptyScore}, {"song.mml", kEmptyScore}},
       "env.mml",
       1,
       "ERROR! Output file song.mml is not a MIDI file; with a file name in KANTEL_OPTIONS it is "
       "not written over\n",
       {"env.mml", "song.mml"}},
      {"output is the source",
       {"song.mml", "song.mml"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! Output file song.mml is the source file\n",
       {"song.mml"}},
      {"output is the source through another path",
       {"song.mml", "./song.mml"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! Output file ./song.mml is the source file\n",
       {"song.mml"}},
      {"output cannot be created",
       {"song.mml", "nodir/out.mid"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! Unable to open nodir/out.mid\n",
       {"song.mml"}},
      {"help", {"--help"}, {}, nullptr, 0, kUsage, {}},
      {"help among other words",
       {"-f", "song", "--help"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       0,
       kUsage,
       {"song.mml"}},
      {"version", {"--version"}, {}, nullptr, 0, "", {}},
      {"help only from the command line",
       {},
       {},
       "--help",
       1,
       "ERROR! switch '--help' is only on the command line, not in KANTEL_OPTIONS\n" + kUsage,
       {}},
      {"help with a value",
       {"--help=x"},
       {},
       nullptr,
       1,
       "ERROR! switch '--help' takes no argument\n" + kUsage,
       {}},
      {"--map only from the command line",
       {"song"},
       {{"song.mml", kEmptyScore}},
       "--map",
       1,
       "ERROR! switch '--map' is only on the command line, not in KANTEL_OPTIONS\n" + kUsage,
       {"song.mml"}},
      {"-o before the names: the score named second is not written over",
       {"-o", "out.mid", "song.mml"},
       {{"song.mml", kEmptyScore}, {"out.mid", kEmptyScore}},
       nullptr,
       1,
       kOutputNotice + "ERROR! Output file song.mml is not a MIDI file; with -o given it is not "
                       "written over\n",
       {"out.mid", "song.mml"}},
      {"-o before the names, from KANTEL_OPTIONS",
       {"out.mid", "song.mml"},
       {{"song.mml", kEmptyScore}},
       "-o",
       1,
       kOutputNotice + "ERROR! Output file song.mml is not a MIDI file; with -o given it is not "
                       "written over\n",
       {"song.mml"}},
      {"-o between the names is the output name's own place",
       {"song.mml", "-o", "out.mid"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       0,
       kOutputNotice,
       {"out.mid", "song.mml"}},

      {"-- makes a name of what looks like a switch",
       {"--", "-f.mml"},
       {{"-f.mml", kEmptyScore}},
       nullptr,
       0,
       "",
       {"-f.mid", "-f.mml"}},
      {"-- before the output name",
       {"-f", "song", "--", "-out.mid"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       0,
       "",
       {"-out.mid", "song.mml"}},
      {"--help after -- is a name",
       {"song", "--", "--help"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       0,
       "",
       {"--help", "song.mml"}},
      {"a third name after --",
       {"--", "song", "out.mid", "-f"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! too many file names: '-f'\n" + kUsage,
       {"song.mml"}},
      {"-I without a directory",
       {"song", "-I"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR!  switch 'I' needs an argument\n" + kUsage,
       {"song.mml"}},
      {"--seed without a number",
       {"song", "--seed"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR!  switch '--seed' needs an argument\n" + kUsage,
       {"song.mml"}},
      {"--seed beyond 32 bits",
       {"--seed=4294967296", "song"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! --seed takes a number from 0 to 4294967295, not '4294967296'\n" + kUsage,
       {"song.mml"}},
      {"--seed with a sign",
       {"--seed", "-1", "song"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! --seed takes a number from 0 to 4294967295, not '-1'\n" + kUsage,
       {"song.mml"}},
      {"--seed in KANTEL_OPTIONS",
       {"song"},
       {{"song.mml", kEmptyScore}},
       "--seed 7",
       0,
       "",
       {"song.mid", "song.mml"}},
      {"an unknown long option",
       {"--frobnicate", "song"},
       {{"song.mml", kEmptyScore}},
       nullptr,
       1,
       "ERROR! unknown switch '--frobnicate'\n" + kUsage,
       {"song.mml"}},
      {"a user's $$$ survives",
       {"song"},
       {{"song.mml", kEmptyScore}, {"$$$", "mine"}},
       nullptr,
       0,
       "",
       {"$$$", "song.mid", "song.mml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves out this row alone; the rows after it still run.
    if (c.posix_names && testing_windows_build()) continue;
    RunResult r = run_binary(c.args, c.files, c.env);
    EXPECT_EQ(r.status, c.status);
    // Compares the full text rather than searching in it, so an extra warning or a repeated
    // message fails the row as well.
    EXPECT_EQ(r.console, kBanner + c.console);
    // Walking the map gives the names already sorted, the order files_after is written in.
    std::vector<std::string> left;
    for (const auto& [name, content] : r.files)
      left.push_back(name);
    EXPECT_EQ(left, c.files_after);
    // Holds each file given to the run to its old content, so a row whose output replaces one of
    // its own files cannot stand in this table; ExistingOutputIsReplaced and
    // OutputSwitchReplacesAnOldMidiFile cover that.
    for (const auto& [name, content] : c.files) {
      // A file that is gone has already been reported by the comparison of names, and at() would
      // throw for it.
      if (!r.files.count(name)) continue;
      EXPECT_EQ(r.files.at(name), content) << name << " was changed";
    }
  }
}

// Compares the output byte for byte. The track length 0C is three meta events of four bytes, each
// with its delta time: FF 03 and FF 02 with empty texts, then the end of track FF 2F.
TEST(CommandLine, EmptyScoreGivesHeaderAndConductorTrackOnly) {
  RunResult r = run_binary({"song"}, {{"song.mml", kEmptyScore}});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(hex(r.output), kEmptyMidi);
}

// The two -f come from different places, one from KANTEL_OPTIONS and one from the command line,
// and still cancel: the file is in format 1, as without the switch. A user can thus undo for one
// run what the environment sets.
TEST(CommandLine, SwitchGivenTwiceCancels) {
  RunResult r = run_binary({"-f", "song"}, {{"song.mml", kEmptyScore}}, "-f");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.midi.format, 1);
}

// The old file is no MIDI file and is replaced all the same, because neither -o nor a file name in
// KANTEL_OPTIONS is in play; only those two bring the refusal seen in the table.
TEST(CommandLine, ExistingOutputIsReplaced) {
  RunResult r = run_binary({"song"}, {{"song.mml", kEmptyScore}, {"song.mid", "old content"}});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(hex(r.output), kEmptyMidi);
}

// Only a file that is not a MIDI file is kept from -o's order: an output
// written before, one wrapped as RMID, or an empty file is replaced as ever.
TEST(CommandLine, OutputSwitchReplacesAnOldMidiFile) {
  // None of these is a complete MIDI file: the first four bytes, or having no bytes at all, are
  // enough for the file to be replaced.
  for (const char* old : {"MThd old", "RIFF old", ""}) {
    SCOPED_TRACE(old);
    RunResult r =
        run_binary({"-o", "in.mml", "song.mid"}, {{"in.mml", kEmptyScore}, {"song.mid", old}});
    ASSERT_EQ(r.status, 0) << r.console;
    // The run succeeds, but the notice about -o is still printed.
    EXPECT_EQ(r.console, kBanner + kOutputNotice);
    EXPECT_EQ(hex(r.output), kEmptyMidi);
  }
}

// The run with -x has to come first, as the second one is there to meet whatever it left. Both
// must give the same bytes, since a score without tracks has no > or < to swap.
TEST(CommandLine, TwoCompilationsInOneProcessLeaveNothingBehind) {
  RunResult first = compile_source(kEmptyScore, {"-x"});
  RunResult second = compile_source(kEmptyScore);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.output, second.output);
  // The source and its output, with no file from the first run among them.
  EXPECT_EQ(second.files.size(), 2u);
}

}  // namespace
}  // namespace kantel_test
