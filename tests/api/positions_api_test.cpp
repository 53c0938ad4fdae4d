// Source positions through the library: with positions asked for, every
// event of the file comes with its track, step, offset and the place of the
// command that wrote it; without, nothing is collected and the bytes are the
// same.
#include <gtest/gtest.h>

#include "kantel/compile.h"

namespace kantel_test {
namespace {

using kantel::CompileOptions;
using kantel::CompileResult;
using kantel::EventSource;

// "track/step@offset file:line:col" with "<file:line:col" for a macro call.
std::string describe(const CompileResult& r, const EventSource& e) {
  auto place = [&](const kantel::SourcePosition& p) {
    if (p.file < 0) return std::string("-");
    return r.files.at(static_cast<size_t>(p.file)) + ":" + std::to_string(p.line) + ":" +
           std::to_string(p.column);
  };
  std::string s = std::to_string(e.track) + "/" + std::to_string(e.step) + " " + place(e.pos);
  if (e.call.file >= 0) s += "<" + place(e.call);
  return s;
}

TEST(PositionsApi, EveryEventWithItsPlaceThroughIncludesAndMacros) {
  const std::string song = "$a e\n#include \"drums.mml\"\nA c $a\n";
  const std::string drums = "\n  B  d\n";
  CompileOptions options;
  options.positions = true;
  CompileResult r =
      kantel::compile("song.mml", {{"song.mml", song}, {"drums.mml", drums}}, options);
  ASSERT_EQ(r.status, kantel::Status::ok) << r.console;
  EXPECT_EQ(r.files, (std::vector<std::string>{"song.mml", "drums.mml"}));
  std::vector<std::string> listed;
  uint32_t last = 0;
  for (const EventSource& e : r.events) {
    EXPECT_GT(e.offset, last) << "offsets in file order";
    EXPECT_LT(e.offset, r.midi.size());
    last = e.offset;
    listed.push_back(describe(r, e));
  }
  // The offset names the event's first byte: the note-on of c, then the
  // note-off under running status.
  ASSERT_GE(r.events.size(), 5u);
  EXPECT_EQ(r.midi.at(r.events[3].offset), 0x90);
  EXPECT_EQ(r.midi.at(r.events[3].offset + 1), 0x3C);
  EXPECT_EQ(r.midi.at(r.events[4].offset), 0x3C);
  EXPECT_EQ(listed,
            (std::vector<std::string>{"0/0 -", "0/0 -", "0/0 -",  // copyright, tempo, end
                                      "1/0 song.mml:3:3", "1/47 song.mml:3:3",  // c
                                      "1/48 song.mml:1:4<song.mml:3:5",         // e from $a
                                      "1/95 song.mml:1:4<song.mml:3:5", "1/96 -",
                                      "2/0 drums.mml:2:6", "2/47 drums.mml:2:6", "2/48 -"}));
}

TEST(PositionsApi, NothingCollectedWhenNotAskedAndTheSameBytesEither) {
  const std::string song = "A t100 [c d]2 e0g4\n";
  CompileOptions with;
  with.positions = true;
  CompileResult plain = kantel::compile("song.mml", {{"song.mml", song}});
  CompileResult placed = kantel::compile("song.mml", {{"song.mml", song}}, with);
  EXPECT_TRUE(plain.events.empty());
  EXPECT_FALSE(placed.events.empty());
  EXPECT_EQ(plain.midi, placed.midi);
  EXPECT_EQ(plain.console, placed.console);
}

TEST(PositionsApi, AFailedRunHasNoEvents) {
  CompileOptions options;
  options.positions = true;
  CompileResult r = kantel::compile("song.mml", {{"song.mml", "A c [d\n"}}, options);
  EXPECT_EQ(r.status, kantel::Status::failed);
  EXPECT_TRUE(r.events.empty());
}

}  // namespace
}  // namespace kantel_test
