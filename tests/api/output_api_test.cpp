// A caller that writes the result itself: the MIDI file handed to its sink
// straight from the compilation, the console text handed as it is printed,
// and an output name that no file the compilation reads can be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kantel/outputs.h"

namespace kantel_test {
namespace {

using kantel::CompileOptions;
using kantel::CompileResult;
using kantel::SourceFile;

// Keeps what it is handed; can be told to refuse the open or the write.
struct RecordingSink : kantel::OutputSink {
  bool accept_open = true;
  bool accept_write = true;
  int opens = 0;
  int writes = 0;
  int discards = 0;
  std::vector<uint8_t> bytes;

  bool open() override {
    ++opens;
    return accept_open;
  }
  bool write(const uint8_t* head, size_t head_size, const uint8_t* tail,
             size_t tail_size) override {
    ++writes;
    bytes.assign(head, head + head_size);
    bytes.insert(bytes.end(), tail, tail + tail_size);
    return accept_write;
  }
  void discard() override { ++discards; }
};

const std::vector<SourceFile> kSong = {{"song.mml", "#include \"inc.mml\"\nA c d\nB e\n"},
                                       {"inc.mml", "C g\n"}};

TEST(OutputApi, TheSinkGetsTheBytesTheResultWouldHold) {
  for (const std::vector<std::string>& switches :
       std::vector<std::vector<std::string>>{{}, {"-f"}}) {
    const CompileOptions options = kantel::parse_switches(switches).options;
    CompileResult kept = kantel::compile("song.mml", kSong, options);
    RecordingSink sink;
    kantel::Outputs to;
    to.output_name = "song.mid";
    to.midi_sink = &sink;
    CompileResult handed = kantel::compile("song.mml", kSong, options, to);
    ASSERT_EQ(handed.status, kantel::Status::ok) << handed.console;
    EXPECT_TRUE(handed.midi.empty());
    EXPECT_EQ(sink.opens, 1);
    EXPECT_EQ(sink.writes, 1);
    EXPECT_EQ(sink.bytes, kept.midi);
    EXPECT_EQ(sink.discards, 0);
    EXPECT_EQ(handed.console, kept.console);
  }
}

TEST(OutputApi, AnOutputTheSinkRefusesFailsTheRun) {
  struct Case {
    const char* what;
    bool accept_open;
    bool accept_write;
    std::string console_end;
    kantel::Code code;
    int writes;
  } cases[] = {
      {"cannot open", false, true, "ERROR! Unable to open out.mid\n", kantel::Code::output_not_opened, 0},
      {"cannot write", true, false, "ERROR! Unable to write out.mid\n", kantel::Code::output_not_written, 1},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    sink.accept_open = c.accept_open;
    sink.accept_write = c.accept_write;
    kantel::Outputs to;
    to.output_name = "out.mid";
    to.midi_sink = &sink;
    CompileResult r = kantel::compile("song.mml", kSong, {}, to);
    EXPECT_EQ(r.status, kantel::Status::failed) << c.what;
    EXPECT_EQ(sink.writes, c.writes) << c.what;
    ASSERT_GE(r.console.size(), c.console_end.size()) << c.what;
    EXPECT_EQ(r.console.substr(r.console.size() - c.console_end.size()), c.console_end)
        << c.what << "\n"
        << r.console;
    ASSERT_FALSE(r.diagnostics.empty()) << c.what;
    EXPECT_EQ(r.diagnostics.back().code, c.code) << c.what;
  }
}

TEST(OutputApi, AFailedRunDiscardsWhatItOpened) {
  RecordingSink sink;
  kantel::Outputs to;
  to.output_name = "song.mid";
  to.midi_sink = &sink;
  CompileResult r = kantel::compile("song.mml", {{"song.mml", "A c [d\n"}}, {}, to);
  EXPECT_EQ(r.status, kantel::Status::failed);
  EXPECT_EQ(sink.opens, 1);
  EXPECT_EQ(sink.writes, 0);
  EXPECT_EQ(sink.discards, 1);
}

TEST(OutputApi, NoFileReadIsTheOutput) {
  const std::pair<std::string, std::string> cases[] = {
      {"song.mml", "ERROR! Output file song.mml is the source file\n"},
      {"inc.mml", "ERROR! Output file inc.mml is an include file\n"},
  };
  for (const auto& [name, console] : cases) {
    RecordingSink sink;
    kantel::Outputs to;
    to.output_name = name;
    to.midi_sink = &sink;
    CompileResult r = kantel::compile("song.mml", kSong, {}, to);
    EXPECT_EQ(r.status, kantel::Status::failed) << name;
    EXPECT_EQ(r.console, console) << name;
    EXPECT_EQ(sink.writes, 0) << name;
    // Refused before a track is compiled: no track line was printed.
    EXPECT_TRUE(r.tracks.empty()) << name;
  }
}

// The console text arrives in pieces as the compilation prints it: each
// track's line as that track ends, not all of it at the end.
TEST(OutputApi, ConsoleTextArrivesAsItIsPrinted) {
  std::vector<std::string> pieces;
  kantel::Outputs to;
  to.console_sink = [&pieces](std::string_view text) { pieces.emplace_back(text); };
  CompileResult r = kantel::compile("song.mml", kSong, {}, to);
  ASSERT_EQ(r.status, kantel::Status::ok);
  EXPECT_TRUE(r.console.empty());
  CompileResult whole = kantel::compile("song.mml", kSong, {});
  std::string joined;
  for (const std::string& p : pieces)
    joined += p;
  EXPECT_EQ(joined, whole.console);
  ASSERT_EQ(pieces.size(), 3u) << joined;  // tracks A, B, C
  EXPECT_EQ(pieces[0].find("trk 0A"), 0u) << pieces[0];
  EXPECT_EQ(pieces[1].find("trk 0B"), 0u) << pieces[1];
}

}  // namespace
}  // namespace kantel_test
