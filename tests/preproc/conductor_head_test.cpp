// The settings of the directives as the output file shows them: the title
// and copyright texts head the conductor track, the timebase is the division.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel {
namespace {

using kantel_test::compile_source;

TEST(ConductorHead, TitleCopyrightAndTimebaseReachTheFile) {
  auto r = compile_source("#title \"My \\x53ong\"\n#copyright \"(c) me\"\n#timebase 96\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("title: \"My Song\"\ncopyright: \"(c) me\"\ntimebase: 96\n"),
            std::string::npos)
      << r.console;
  ASSERT_EQ(r.midi.error, "");
  EXPECT_EQ(r.midi.division, 96);
  ASSERT_GE(r.midi.tracks.size(), 1u);
  const auto& head = r.midi.tracks[0].events;
  ASSERT_GE(head.size(), 2u);
  EXPECT_EQ(head[0], "0: FF 03 07 4D 79 20 53 6F 6E 67");
  EXPECT_EQ(head[1], "0: FF 02 06 28 63 29 20 6D 65");
}

TEST(ConductorHead, AnErrorInAnIncludeFileLeavesNoOutput) {
  auto r = compile_source("#include \"part.inc\"\n", {}, {{"part.inc", "A c\n\"open\n"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("ERROR! string not closed or illegal '\\' escape, in line 2. "
                           "<part.inc>\n"),
            std::string::npos)
      << r.console;
  EXPECT_EQ(r.files.count("song.mid"), 0u);
}

}  // namespace
}  // namespace kantel
