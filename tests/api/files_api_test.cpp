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

}  // namespace
}  // namespace kantel_test
