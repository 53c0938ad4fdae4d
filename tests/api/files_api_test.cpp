// The library reads files in memory as the program reads them on disk:
// include files beside the file that includes them, and UTF-8 files without
// a switch.
#include <gtest/gtest.h>

#include "kantel/compile.h"
#include "support/compile.h"

namespace kantel_test {
namespace {

using kantel::CompileOptions;
using kantel::CompileResult;
using kantel::SourceFile;

TEST(FilesApi, IncludesAreFoundBesideTheirIncluderInMemory) {
  const std::vector<SourceFile> files = {{"score/song.mml", "#include \"parts/b.mml\"\nA c\n"},
                                         {"score/parts/b.mml", "#include \"c.mml\"\nB d\n"},
                                         {"score/parts/c.mml", "C e\n"},
                                         {"c.mml", "C f\n"}};
  CompileResult r = kantel::compile("score/song.mml", files);
  ASSERT_EQ(r.status, kantel::Status::ok) << r.console;
  EXPECT_EQ(r.files,
            (std::vector<std::string>{"score/song.mml", "score/parts/b.mml", "score/parts/c.mml"}));
  DecodedMidi midi = decode_midi(r.midi);
  ASSERT_EQ(midi.tracks.size(), 4u);
  EXPECT_EQ(midi.tracks[3].events[0], "0: 90 40 64");  // e from parts/c.mml, not f
}

TEST(FilesApi, AUtf8LyricNeedsNoSwitch) {
  const std::string lyric = "\xE3\x81\x82";  // "あ": as Shift-JIS it would swallow the quote
  CompileResult r = kantel::compile("song.mml", {{"song.mml", "A WL\"" + lyric + "\"c\n"}});
  ASSERT_EQ(r.status, kantel::Status::ok) << r.console;
  DecodedMidi midi = decode_midi(r.midi);
  ASSERT_EQ(midi.tracks.size(), 2u);
  EXPECT_EQ(midi.tracks[1].events[0], "0: FF 05 03 E3 81 82");
}

// Seventeen small files, each including the next four times, would
// multiply into 4^16 copies of the last: the includes and the text they make
// are bounded as they grow, for files in memory as on disk.
TEST(FilesApi, IncludesThatMultiplyEndWithAMessage) {
  std::vector<SourceFile> files;
  for (int i = 0; i < 17; ++i) {
    std::string text = i == 16 ? "A c\n" : "";
    for (int k = 0; k < 4 && i < 16; ++k)
      text += "#include \"f" + std::to_string(i + 1) + ".mml\"\n";
    files.push_back({"f" + std::to_string(i) + ".mml", text});
  }
  CompileResult r = kantel::compile("f0.mml", files);
  EXPECT_EQ(r.status, kantel::Status::failed);
  ASSERT_EQ(r.diagnostics.size(), 1u) << r.console;
  EXPECT_EQ(r.diagnostics[0].code, kantel::Code::include_files_too_many);
  EXPECT_EQ(r.console,
            "ERROR! include files read too often (over 65536 in a run) in line 3. <f15.mml>\n");
}

}  // namespace
}  // namespace kantel_test
