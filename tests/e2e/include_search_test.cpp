// Where include files are found: beside the file that includes them, then in
// the working directory, then in each -I directory in order. The real binary
// in a fresh directory; each candidate file announces itself with its title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dump/map_reader.h"
#include "support/compile.h"
#include "support/examples.h"
#include "support/temp_dir.h"

namespace kantel_test {
namespace {

namespace fs = std::filesystem;

// Builds a whole score of one line. The compiler echoes a title on the console, so titled("cwd")
// shows up there as title: "cwd", and that echo tells which of several files of the same name was
// read.
std::string titled(const char* title) {
  return std::string("#title \"") + title + "\"\n";
}

// One run of the binary. The keys of files are paths relative to the run's directory, and
// directories come from the keys: "score/inc.mml/x" makes score/inc.mml a directory, which the
// search must step over. The order of args matters, since cases put options before, after and
// between the source name.
struct IncludeCase {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  // The text for KANTEL_OPTIONS, such as "-I lib1", or nullptr in the cases that do not use it.
  const char* env;
  // Also picks how expected is compared: 0 looks for it anywhere in the console, while other
  // values require it to be the whole last line.
  int status;
  std::string expected;  // the title echo of the file found, or the last line
};

void check_include_cases(const std::vector<IncludeCase>& cases) {
  for (const IncludeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run_binary(c.args, c.files, c.env);
    EXPECT_EQ(r.status, c.status) << r.console;
    if (c.status == 0)
      EXPECT_NE(r.console.find(c.expected + "\n"), std::string::npos) << r.console;
    else
      EXPECT_EQ(last_line(r), c.expected);
  }
}

TEST(IncludeSearch, BesideTheIncluderThenWorkingDirectoryThenEachDirectory) {
  const std::string includes = "#include \"inc.mml\"\nA c\n";
  const std::vector<IncludeCase> cases = {
      {"beside the including source first",
       {"score/song.mml"},
       {{"score/song.mml", includes},
        {"score/inc.mml", titled("beside")},
        {"inc.mml", titled("cwd")}},
       nullptr,
       0,
       "title: \"beside\""},
      {"a nested include beside its own parent",
       {"score/song.mml"},
       {{"score/song.mml", "#include \"sub/a.mml\"\n"},
        {"score/sub/a.mml", "#include \"b.mml\"\n"},
        {"score/sub/b.mml", titled("nested")},
        {"score/b.mml", titled("beside the source")},
        {"b.mml", titled("cwd")}},
       nullptr,
       0,
       "title: \"nested\""},
      {"the working directory when nothing is beside",
       {"score/song.mml", "-I", "lib"},
       {{"score/song.mml", includes}, {"inc.mml", titled("cwd")}, {"lib/inc.mml", titled("lib")}},
       nullptr,
       0,
       "title: \"cwd\""},
      {"a directory of the name beside the includer is passed over",
       {"score/song.mml"},
       {{"score/song.mml", includes}, {"score/inc.mml/x", ""}, {"inc.mml", titled("cwd")}},
       nullptr,
       0,
       "title: \"cwd\""},
      {"a directory of the name in every place is named, not looked for",
       {"score/song.mml"},
       {{"score/song.mml", includes}, {"score/inc.mml/x", ""}, {"inc.mml/x", ""}},
       nullptr,
       1,
       "ERROR! include file 'score/inc.mml' is not a regular file in line 1."},
      {"-I directories in the order given",
       {"-I", "lib2", "-Ilib1", "score/song.mml"},
       {{"score/song.mml", includes},
        {"lib1/inc.mml", titled("lib1")},
        {"lib2/inc.mml", titled("lib2")}},
       nullptr,
       0,
       "title: \"lib2\""},
      {"KANTEL_OPTIONS directories before those of the command line",
       {"-I", "lib2", "score/song.mml"},
       {{"score/song.mml", includes},
        {"lib1/inc.mml", titled("lib1")},
        {"lib2/inc.mml", titled("lib2")}},
       "-I lib1",
       0,
       "title: \"lib1\""},
      {"a directory written with its slash",
       {"song.mml", "-I", "lib/"},
       {{"song.mml", includes}, {"lib/inc.mml", titled("lib")}},
       nullptr,
       0,
       "title: \"lib\""},
      {"a missing file names every place tried",
       {"-Ilib", "score/song.mml", "-I", "more"},
       {{"score/song.mml", includes}},
       nullptr,
       1,
       "ERROR! cannot find include file 'inc.mml' (tried 'score/inc.mml', 'inc.mml', "
       "'lib/inc.mml', 'more/inc.mml') in line 1."},
      {"a missing file tried in one place only keeps its short message",
       {"song.mml"},
       {{"song.mml", includes}},
       nullptr,
       1,
       "ERROR! cannot find include file 'inc.mml' in line 1."},
      {"a name from the root is tried only as it is",
       {"-I", "lib", "song.mml"},
       {{"song.mml", "#include \"/nonexistent-kantel-dir/inc.mml\"\n"}},
       nullptr,
       1,
       "ERROR! cannot find include file '/nonexistent-kantel-dir/inc.mml' in line 1."},
      {"a missing nested file names its parent's places and its parent",
       {"score/song.mml"},
       {{"score/song.mml", "#include \"sub/a.mml\"\n"},
        {"score/sub/a.mml", "\n#include \"b.mml\"\n"}},
       nullptr,
       1,
       "ERROR! cannot find include file 'b.mml' (tried 'score/sub/b.mml', 'b.mml') in line 2. "
       "<score/sub/a.mml>"},
  };
  check_include_cases(cases);
}

// On Windows "\\" separates folders as "/" does, in the score's name and in
// -I; an include's name from a drive is tried only as it is. (In a score's
// text "\\" starts an escape: an include's name is written with "/".)
TEST(IncludeSearch, WindowsFolderNames) {
  if (!testing_windows_build()) GTEST_SKIP() << "the Windows build's cases, run under Wine";
  const std::string includes = "#include \"inc.mml\"\nA c\n";
  const std::vector<IncludeCase> cases = {
      {"beside a score named with backslashes",
       {"score\\song.mml"},
       {{"score/song.mml", includes},
        {"score/inc.mml", titled("beside")},
        {"inc.mml", titled("cwd")}},
       nullptr,
       0,
       "title: \"beside\""},
      {"a -I folder with a backslash",
       {"-I", "lib\\sub", "song.mml"},
       {{"song.mml", includes}, {"lib/sub/inc.mml", titled("lib")}},
       nullptr,
       0,
       "title: \"lib\""},
      {"a drive path is tried only as it is",
       {"-I", "lib", "song.mml"},
       {{"song.mml", "#include \"Q:/none/inc.mml\"\n"}, {"lib/inc.mml", titled("lib")}},
       nullptr,
       1,
       "ERROR! cannot find include file 'Q:/none/inc.mml' in line 1."},
  };
  check_include_cases(cases);
}

// An editor opens a message's file from the working directory: messages
// name an include file by the path where it was found, relative to the
// working directory when it lies below it, in both message forms.
struct FoundCase {
  const char* what;
  std::vector<std::string> args;  // before the source and its GNU switch
  std::map<std::string, std::string> files;
  std::string console;  // the console's last line
  std::string gnu;      // the GNU form's line
};

TEST(IncludeSearch, MessagesNameAnIncludeWhereItWasFound) {
  const TempDir elsewhere_dir("kantel-elsewhere");
  const fs::path& elsewhere = elsewhere_dir.path();
  elsewhere_dir.write("e.mml", "A c\nA c4-2\n");
  const std::string bad = "A c\nA c4-2\n";
  const std::string negative = "ERROR!  length parameter is negative in line 2. <";
  const std::vector<FoundCase> cases = {
      {"beside the file that includes it",
       {},
       {{"song.mml", "#include \"lib/a.mml\"\n"}, {"lib/a.mml", "#include \"b.mml\"\n"},
        {"lib/b.mml", bad}},
       "trk 0A: " + negative + "lib/b.mml>",
       "lib/b.mml:2:3: error: length parameter is negative"},
      {"the includer itself after the include",
       {},
       {{"song.mml", "#include \"lib/a.mml\"\n"}, {"lib/a.mml", "#include \"b.mml\"\nA c4-2\n"},
        {"lib/b.mml", "A c\n"}},
       "trk 0A: ERROR!  length parameter is negative in line 2. <lib/a.mml>",
       "lib/a.mml:2:3: error: length parameter is negative"},
      {"in a -I directory",
       {"-I", "lib"},
       {{"song.mml", "#include \"b.mml\"\n"}, {"lib/b.mml", bad}},
       "trk 0A: " + negative + "lib/b.mml>",
       "lib/b.mml:2:3: error: length parameter is negative"},
      {"through .. back below the working directory",
       {},
       {{"song/song.mml", "#include \"../lib/b.mml\"\n"}, {"lib/b.mml", bad}},
       "trk 0A: " + negative + "lib/b.mml>",
       "lib/b.mml:2:3: error: length parameter is negative"},
      {"with ./ in its name",
       {},
       {{"song.mml", "#include \"./lib/./b.mml\"\n"}, {"lib/b.mml", bad}},
       "trk 0A: " + negative + "lib/b.mml>",
       "lib/b.mml:2:3: error: length parameter is negative"},
      {"outside the working directory, as found",
       {"-I", elsewhere.string()},
       {{"song.mml", "#include \"e.mml\"\n"}},
       "trk 0A: " + negative + (elsewhere / "e.mml").string() + ">",
       (elsewhere / "e.mml").string() + ":2:3: error: length parameter is negative"},
      {"an error of the preprocessor",
       {"-I", "lib"},
       {{"song.mml", "#include \"b.mml\"\n"}, {"lib/b.mml", "A c\n\"open\n"}},
       "ERROR! string not closed or illegal '\\' escape, in line 2. <lib/b.mml>",
       "lib/b.mml:2:1: error: string not closed or illegal '\\' escape"},
  };
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.push_back(c.files.count("song.mml") ? "song.mml" : "song/song.mml");
    RunResult r = run_binary(args, c.files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(last_line(r), c.console);
    args.push_back("--message-format=gnu");
    RunResult gnu = run_binary_split(args, c.files);
    EXPECT_EQ(gnu.errors, c.gnu + "\n");
  }
}

// One file is one entry of the map's files whatever spelling reached it,
// named where it was first found, and every event of it points at that one.
TEST(IncludeSearch, OneFileUnderSeveralSpellingsIsOneFileOfTheMap) {
  const std::map<std::string, std::string> files = {
      {"song.mml",
       "#include \"x.mml\"\n#include \"./x.mml\"\n#include \"lib/../x.mml\"\n"
       "#include \"c.mml\"\n#include \"lib/c.mml\"\n#include \"lib//c.mml\"\n"},
      {"x.mml", "A c\n"},
      {"lib/c.mml", "B d\n"}};
  RunResult r = run_binary({"-I", "lib", "--map", "song.mml"}, files);
  ASSERT_EQ(r.status, 0) << r.console;
  kantel::dump::SourceMapFile map;
  ASSERT_EQ(kantel::dump::read_source_map(r.files["song.map.json"], map), "");
  std::vector<std::string> names;
  for (const kantel::dump::MapSource& f : map.files)
    names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"song.mml", "x.mml", "lib/c.mml"}));
  // Each track: three note-ons and three note ends from the one file.
  const std::vector<std::string> where = {"x.mml:1:3", "lib/c.mml:1:3"};
  for (size_t t = 1; t <= 2; ++t) {
    ASSERT_LT(t, map.tracks.size());
    for (size_t n = 0; n + 1 < map.tracks[t].count; ++n)
      EXPECT_EQ(map.text(map.place(t, n)), where[t - 1]) << "track " << t << " event " << n;
  }
}

std::string example(const char* name) {
  return bundled_example(name);
}

// The bundled overture includes its drums by a bare name: from the
// repository root it compiles to the same bytes as inside examples/.
TEST(IncludeSearch, TheOvertureCompilesFromAboveItsDirectory) {
  // Both places hold the same text, so the two runs differ only in the path on the command line.
  const std::map<std::string, std::string> files = {
      {"examples/overture.mml", example("overture.mml")},
      {"examples/overture-drums.mml", example("overture-drums.mml")},
      {"overture.mml", example("overture.mml")},
      {"overture-drums.mml", example("overture-drums.mml")}};
  // No output name is given, so the result is expected beside the source, with .mid in place of
  // .mml.
  RunResult above = run_binary({"examples/overture.mml"}, files);
  RunResult inside = run_binary({"overture.mml"}, files);
  ASSERT_EQ(above.status, 0) << above.console;
  ASSERT_EQ(inside.status, 0) << inside.console;
  // Checked first because at() throws on a missing key; this way the test stops with a plain
  // failure.
  ASSERT_TRUE(above.files.count("examples/overture.mid"));
  EXPECT_EQ(above.files.at("examples/overture.mid"), inside.files.at("overture.mid"));
  // The messages must match too, so nothing printed may depend on the directory part of the
  // source's path.
  EXPECT_EQ(above.console, inside.console);
}

// Files that include each other over and over end the run at once, before
// the text they multiply into could take the machine's memory.
TEST(IncludeSearch, FilesThatMultiplyEndTheRunWithAMessage) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 17; ++i) {
    std::string& text = files["f" + std::to_string(i) + ".mml"];
    for (int k = 0; k < 4 && i < 16; ++k)
      text += "#include \"f" + std::to_string(i + 1) + ".mml\"\n";
  }
  RunResult r = run_binary({"f0.mml"}, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(last_line(r),
            "ERROR! include files read too often (over 65536 in a run) in line 3. <f15.mml>");
  EXPECT_EQ(r.files.count("f0.mid"), 0u);
}

}  // namespace
}  // namespace kantel_test
