// A big score's source map is written on a second thread while the tracks
// are compiled, from finished pieces of each track. It must be the map one
// thread writes after the last track, byte for byte, also while the blocks
// the pieces are copied from grow and move: the compiled tracks (loops write
// far more than their text), the marks and the table of macro commands. The
// library's tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/compile_run.h"
#include "driver/tuning.h"
#include "kantel/outputs.h"

namespace kantel_test {
namespace {

struct KeepingSink : kantel::OutputSink {
  std::vector<uint8_t> bytes;
  bool open() override { return true; }
  bool write(const uint8_t* head, size_t head_size, const uint8_t* tail,
             size_t tail_size) override {
    bytes.assign(head, head + head_size);
    bytes.insert(bytes.end(), tail, tail + tail_size);
    return true;
  }
};

struct Written {
  kantel::Status status;
  std::string console;
  std::vector<uint8_t> midi, map;
};

Written compile_with_map(const std::string& source, size_t worker_from,
                         const std::vector<std::string>& switches = {}) {
  KeepingSink midi, map;
  const kantel::CompileOptions options = kantel::parse_switches(switches).options;
  kantel::Outputs to;
  to.output_name = "song.mid";
  to.midi_sink = &midi;
  to.map_name = "song.map.json";
  to.map_sink = &map;
  kantel::Tuning tuning;
  tuning.map_worker_from = worker_from;
  kantel::CompileResult r =
      kantel::compile_run("song.mml", {{"song.mml", source}}, options, to, nullptr, tuning);
  return {r.status, r.console, midi.bytes, map.bytes};
}

// Tracks of plain notes, of loops and of macro calls, one after another.
std::string big_score(int tracks) {
  std::string s = "$m cdefgab>c<\n$n [$m e]3\n";
  for (int t = 0; t < tracks; ++t) {
    const char letter = static_cast<char>('A' + t);
    s += std::string(1, letter) + " o4 l16 ";
    for (int bar = 0; bar < 40; ++bar)
      s += "cdef gab>c< ";
    s += "\n" + std::string(1, letter) + " [cdefgab]" + std::to_string(400 + 100 * t) + "\n";
    s += std::string(1, letter) + " [$n $m]" + std::to_string(50 + 10 * t) + "\n";
  }
  return s;
}

// One track whose events fill many of the pieces handed to the second thread.
std::string one_long_track() {
  return "$t c8&c8 r16 r16 e\nA o4 l16 [cdef r8 r8 $t g^8 a8. q4 b>c<]8000 q8 [$t r4 e]2000\n";
}

TEST(MapThread, WritesTheMapOneThreadWrites) {
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> switches;
  } cases[] = {
      {"many tracks that outgrow every block", big_score(6), {}},
      {"one track", big_score(1), {}},
      {"sub-parts", big_score(2) + "1A e f\n2A g a\n1B c\n", {}},
      {"format 0, written after the merge", big_score(3), {"-f"}},
      // Pieces end where a command begins: after rests that lengthen the
      // pending delta, inside ties, notes still sounding and macro calls.
      {"one track of many pieces", one_long_track(), {}},
  };
  for (const auto& c : cases) {
    const Written one = compile_with_map(c.source, SIZE_MAX, c.switches);
    const Written two = compile_with_map(c.source, 0, c.switches);
    ASSERT_EQ(one.status, kantel::Status::ok) << c.name << "\n" << one.console;
    ASSERT_EQ(two.status, kantel::Status::ok) << c.name << "\n" << two.console;
    EXPECT_GT(one.map.size(), 1000u) << c.name;
    if (c.source == one_long_track()) {
      EXPECT_GT(one.midi.size(), 8u << 16) << "many pieces";
    }
    EXPECT_EQ(two.midi, one.midi) << c.name;
    EXPECT_EQ(std::string(two.map.begin(), two.map.end()),
              std::string(one.map.begin(), one.map.end()))
        << c.name;
  }
}

// A run that fails while the second thread works leaves neither file and
// stops the thread (the test would hang or crash otherwise).
TEST(MapThread, AFailedRunStopsTheThread) {
  const Written failed = compile_with_map(big_score(4) + "E [c\n", 0);
  EXPECT_NE(failed.status, kantel::Status::ok);
  EXPECT_TRUE(failed.map.empty());
  EXPECT_TRUE(failed.midi.empty());
}

}  // namespace
}  // namespace kantel_test
