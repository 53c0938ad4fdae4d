// Where include files are found: beside the file that includes them, then in
// the working directory, then in each -I directory in order. The real binary
// in a fresh directory; each candidate file announces itself with its title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/compile.h"

namespace kantel_test {
namespace {

namespace fs = std::filesystem;

std::string titled(const char* title) {
  return std::string("#title \"") + title + "\"\n";
}

struct IncludeCase {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  const char* env;
  int status;
  std::string expected;  // the title echo of the file found, or the last line
};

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
       "<sub/a.mml>"},
  };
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

std::string example(const char* name) {
  std::ifstream in(fs::path(KANTEL_SOURCE_DIR) / "examples" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bundled overture includes its drums by a bare name: from the
// repository root it compiles to the same bytes as inside examples/.
TEST(IncludeSearch, TheOvertureCompilesFromAboveItsDirectory) {
  const std::map<std::string, std::string> files = {
      {"examples/overture.mml", example("overture.mml")},
      {"examples/overture-drums.mml", example("overture-drums.mml")},
      {"overture.mml", example("overture.mml")},
      {"overture-drums.mml", example("overture-drums.mml")}};
  RunResult above = run_binary({"examples/overture.mml"}, files);
  RunResult inside = run_binary({"overture.mml"}, files);
  ASSERT_EQ(above.status, 0) << above.console;
  ASSERT_EQ(inside.status, 0) << inside.console;
  ASSERT_TRUE(above.files.count("examples/overture.mid"));
  EXPECT_EQ(above.files.at("examples/overture.mid"), inside.files.at("overture.mid"));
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
