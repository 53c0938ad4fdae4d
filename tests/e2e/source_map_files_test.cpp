// The map file beside the output, through the real binary in a fresh
// directory: where it goes, and that a failed or refused run leaves no map
// and changes no file it read.
#include <gtest/gtest.h>

#include "driver/tuning.h"
#include "support/compile.h"

namespace kantel_test {
namespace {

struct MapFileCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  int status;
  std::vector<std::string> left;  // the files afterwards, by name
  const char* last_line;          // the console's last line; "" not checked
};

std::vector<std::string> names(const RunResult& r) {
  std::vector<std::string> out;
  for (const auto& [name, content] : r.files)
    out.push_back(name);
  return out;
}

TEST(SourceMapFiles, WhereTheMapGoesAndWhatAFailureLeaves) {
  const MapFileCase cases[] = {
      {"beside the output",
       {"--map", "song.mml"},
       {{"song.mml", "A c\n"}},
       0,
       {"song.map.json", "song.mid", "song.mml"},
       ""},
      {"named after a given output",
       {"--map", "song.mml", "out.mid"},
       {{"song.mml", "A c\n"}},
       0,
       {"out.map.json", "out.mid", "song.mml"},
       ""},
      {"a failed compilation leaves neither",
       {"--map", "song.mml"},
       {{"song.mml", "A c [d\n"}},
       1,
       {"song.mml"},
       "ERROR!  loop end ']' is missing in line 1."},
      {"a map name that is an include file is refused before anything is written",
       {"--map", "song.mml"},
       {{"song.mml", "A c\n#include \"song.map.json\"\n"}, {"song.map.json", "B d\n"}},
       1,
       {"song.map.json", "song.mml"},
       "ERROR! Map file song.map.json is an include file"},
      {"without --map no map",
       {"song.mml"},
       {{"song.mml", "A c\n"}},
       0,
       {"song.mid", "song.mml"},
       ""},
  };
  for (const MapFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run_binary(c.args, c.files);
    EXPECT_EQ(r.status, c.status) << r.console;
    EXPECT_EQ(names(r), c.left);
    if (*c.last_line) {
      EXPECT_EQ(last_line(r), c.last_line);
    }
    for (const auto& [name, content] : c.files)
      EXPECT_EQ(r.files[name], content) << name << " was changed";
  }
}

TEST(SourceMapFiles, WithTheOutputOnStandardOutputTheMapLiesBesideTheSource) {
  RunResult r = run_binary({"--map", "song.mml", "-"}, {{"song.mml", "A c\n"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(names(r), (std::vector<std::string>{"song.map.json", "song.mml"}));
}

}  // namespace
}  // namespace kantel_test

namespace kantel_test {
namespace {

// A score big enough that the real program writes its map on a second
// thread gives the map one thread writes, and the file that goes with it.
TEST(SourceMapFiles, ABigScoreGetsTheMapOneThreadWrites) {
  std::string big = "$m cdefgab>c<\n";
  for (const char* track : {"A", "B", "C", "D"}) {
    for (int line = 0; line < 600; ++line)
      big += std::string(track) + " l16 cdef gab>c< e<ag> $m [de]3 f+g\n";
  }
  ASSERT_GT(big.size(), kantel::Tuning{}.map_worker_from) << "a second thread writes the map";
  const RunResult threaded = run_binary({"--map", "song.mml"}, {{"song.mml", big}});
  kantel::Tuning one_thread;
  one_thread.map_worker_from = SIZE_MAX;
  const RunResult single = compile_source_tuned(one_thread, big, {"--map"});
  ASSERT_EQ(threaded.status, 0) << threaded.console;
  ASSERT_EQ(single.status, 0) << single.console;
  EXPECT_EQ(threaded.console, single.console);
  EXPECT_EQ(threaded.output, single.output);
  ASSERT_EQ(threaded.files.count("song.map.json"), 1u);
  ASSERT_EQ(single.files.count("song.map.json"), 1u);
  EXPECT_EQ(threaded.files.at("song.map.json"), single.files.at("song.map.json"));
}

}  // namespace
}  // namespace kantel_test

#include <sstream>

#include "dump/dump.h"
#include "dump/map_reader.h"
#include "preproc/utf8.h"

namespace kantel_test {
namespace {

// True when `text` is UTF-8 (or ASCII) with no control character but the
// line feed: what a JSON parser, an XML reader and a terminal all take.
bool plain_text(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
  for (unsigned char c : text)
    if (c >= 0x80) return kantel::is_utf8_text(bytes, text.size());
  return true;
}

// An include file named in another encoding, or with control bytes: the
// map is still JSON (UTF-8 throughout), and kantel-dump shows the name
// without letting a control byte or a stray byte out, in the listing as in
// the picture.
TEST(SourceMapFiles, FileNamesOfAnyBytesStayTextInTheMapAndInTheDump) {
  const struct {
    const char* what;
    std::string name;   // of the include file, as bytes
    std::string shown;  // as kantel-dump names it
    std::string svg;    // as the picture names it
  } cases[] = {
      {"UTF-8", "caf\xC3\xA9.mml", "caf\xC3\xA9.mml", "caf\xC3\xA9.mml"},
      {"Latin-1", "caf\xE9.mml", "caf\\xE9.mml", "caf\\xE9.mml"},
      {"Shift-JIS, with a backslash as its second byte", "\x83\x5C.mml", "\\x83\\\\.mml",
       "\\x83\\\\.mml"},
      {"a terminal's escape sequence", "a\x1B[2J.mml", "a\\x1B[2J.mml", "a\\x1B[2J.mml"},
      {"XML's own characters", "<a&b>.mml", "<a&b>.mml", "&lt;a&amp;b&gt;.mml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = compile_source("#include \"" + c.name + "\"\nA c\n", {"--map"},
                                 {{c.name, "B d\n"}});
    ASSERT_EQ(r.status, 0) << r.console;
    const std::string& map_text = r.files["song.map.json"];
    EXPECT_TRUE(plain_text(map_text)) << map_text;
    kantel::dump::SourceMapFile map;
    ASSERT_EQ(kantel::dump::read_source_map(map_text, map), "");
    ASSERT_EQ(map.files.size(), 2u);
    EXPECT_EQ(map.files[1].name, c.shown);
    for (auto mode : {kantel::dump::DumpMode::listing, kantel::dump::DumpMode::svg}) {
      std::ostringstream out, err;
      EXPECT_EQ(kantel::dump::dump_bytes(r.output.data(), r.output.size(), out, err, mode, &map),
                0)
          << err.str();
      EXPECT_TRUE(plain_text(out.str()));
      const std::string& name = mode == kantel::dump::DumpMode::svg ? c.svg : c.shown;
      EXPECT_NE(out.str().find(" " + name + ":1:3"), std::string::npos) << out.str();
    }
  }
}

}  // namespace
}  // namespace kantel_test
