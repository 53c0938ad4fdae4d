// Properties over many randomly generated valid scores: every output is a
// well-formed Standard MIDI File, every data byte of every channel message
// below 0x80; the format 0 file holds exactly the events
// of the format 1 file at the same times, in merge order; the console's step
// counts match the decoded tracks; and compiling twice gives the same bytes.
// KANTEL_PROPERTY_SEED=n runs the scores of another seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>

#include "dump/map_reader.h"
#include "kantel/compile.h"
#include "support/compile.h"

namespace kantel_test {
namespace {

class ScoreGenerator {
 public:
  explicit ScoreGenerator(uint32_t seed) : rng_(seed) {}

  std::string score() {
    std::ostringstream s;
    macros_ = false;  // a macro may call only macros defined before it
    s << "$a " << phrase(2) << "\n$b [" << phrase(1) << "]2\n";
    macros_ = true;
    int lines = pick(4, 12);
    for (int i = 0; i < lines; ++i) {
      char letter = static_cast<char>('A' + pick(0, 3));
      s << letter << ' ' << phrase(3) << '\n';
      if (pick(0, 2) == 0) s << pick(1, 3) << letter << ' ' << phrase(2) << '\n';
    }
    return s.str();
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <typename T>
  const T& one_of(const std::vector<T>& v) {
    return v[static_cast<size_t>(pick(0, static_cast<int>(v.size()) - 1))];
  }

  std::string length() {
    static const std::vector<std::string> lengths = {"",   "4",  "8",   "16", "2",
                                                     "4.", "8.", "%12", "4^8"};
    return one_of(lengths);
  }
  std::string note() {
    static const std::vector<std::string> letters = {"c", "d", "e", "f", "g", "a", "b"};
    static const std::vector<std::string> accidentals = {"", "", "", "+", "-"};
    return one_of(letters) + one_of(accidentals) + length();
  }
  std::string command() {
    static const std::vector<std::string> commands = {
        "v90",
        "v+5",
        "p20",
        "p64,8,1",
        "E100",
        "y91,40",
        "BS64,10",
        "BW8192",
        "BB1",
        "k80",
        "k100,4,1",
        "@5",
        "o3",
        "o5",
        "<",
        ">",
        "q2",
        "Q6",
        "t120",
        "t+4",
        "BT3,4",
        "BR2",
        "D-3",
        "N1,8,64",
        "TC70",
        "MON20",
        "MOF",
        "M12,30",
        "w40",
        "w0",
        "G30",
        "P",
        "X",
        "s",
        "H1,2",
        "_2",
        "__-1",
        "KJg",
        "l8",
        "WT\"t\"",
        "EX 0x41,0x10,{0x40,0x00,0x7F},0xF7",
        "UV4,0,4,-20",
        "FP6,0,%24,20",
        "FP0",
        "IV8,6,0,24",
        "IV0",
        "Z{z1=60}",
        "C2",
        "C1",
        // Numbers outside the range of a data byte, which are clamped.
        "@200",
        "@-3",
        "y128,1",
        "y7,200",
        "H200,0",
        "N200,1,1",
        "BR200",
        "MON200",
        "M12,300",
        "w-5",
        "Ac,400",
    };
    return one_of(commands);
  }
  std::string element() {
    switch (pick(0, 9)) {
      case 0:
        return "r" + length();
      case 1:
        return note() + "&" + note();
      case 2:
        return "c0e0" + note();
      case 3:
        return note() + ",90," + std::to_string(pick(-6, 6));
      case 4:
      case 5:
        return command();
      case 6:
        if (macros_) return pick(0, 1) ? "$a" : "$b";
        return note();
      default:
        return note();
    }
  }
  std::string phrase(int depth) {
    std::string out;
    int n = pick(2, 6);
    for (int i = 0; i < n; ++i) {
      if (depth > 1 && pick(0, 4) == 0) {
        out += "[" + phrase(depth - 1) + (pick(0, 1) ? " : " + note() : "") + "]" +
               std::to_string(pick(0, 3)) + " ";
      } else {
        out += element() + " ";
      }
    }
    return out;
  }

  std::mt19937 rng_;
  bool macros_ = true;
};

struct Event {
  int32_t step;
  size_t track;
  size_t order;
  std::string bytes;
};

int32_t step_of(const std::string& event) {
  return std::stoi(event.substr(0, event.find(':')));
}
std::string bytes_of(const std::string& event) {
  return event.substr(event.find(':') + 2);
}

// The format 1 events in the order the merge writes them: by step, then by
// track, then as they stand in their track; the end-of-track events dropped.
std::vector<std::string> merged_events(const DecodedMidi& f1) {
  std::vector<Event> all;
  for (size_t t = 0; t < f1.tracks.size(); ++t)
    for (size_t i = 0; i < f1.tracks[t].events.size(); ++i) {
      const std::string& e = f1.tracks[t].events[i];
      if (bytes_of(e) != "FF 2F 00") all.push_back({step_of(e), t, i, e});
    }
  std::stable_sort(all.begin(), all.end(), [](const Event& a, const Event& b) {
    return a.step != b.step ? a.step < b.step : a.track < b.track;
  });
  std::vector<std::string> out;
  for (const Event& e : all)
    out.push_back(e.bytes);
  return out;
}

std::vector<std::string> without_end(const DecodedTrack& t) {
  std::vector<std::string> out;
  for (const std::string& e : t.events)
    if (bytes_of(e) != "FF 2F 00") out.push_back(e);
  return out;
}

std::vector<int32_t> console_steps(const std::string& console) {
  std::vector<int32_t> steps;
  static const std::regex line(R"((\d+) step[s ] ")");
  for (std::sregex_iterator it(console.begin(), console.end(), line), end; it != end; ++it)
    steps.push_back(std::stoi((*it)[1]));
  return steps;
}

// A channel message ("step: 9n kk vv"): every byte after the status below
// 0x80. Meta and exclusive events carry bytes of any value.
void expect_data_bytes_below_0x80(const std::string& event) {
  std::vector<uint8_t> bytes = unhex(bytes_of(event));
  if (bytes.empty() || bytes[0] >= 0xF0) return;
  for (size_t i = 1; i < bytes.size(); ++i)
    EXPECT_LT(bytes[i], 0x80) << event;
}

// The seed of a property test: its own, or KANTEL_PROPERTY_SEED.
uint32_t property_seed(uint32_t own) {
  if (const char* s = std::getenv("KANTEL_PROPERTY_SEED"))
    return static_cast<uint32_t>(std::stoul(s));
  return own;
}

TEST(Properties, RandomScoresKeepTheirInvariants) {
  const uint32_t seed = property_seed(20261220);
  ScoreGenerator gen(seed);
  for (int i = 0; i < 150; ++i) {
    std::string score = gen.score();
    SCOPED_TRACE("seed " + std::to_string(seed) + " score " + std::to_string(i) + ":\n" + score);
    RunResult f1 = compile_source(score);
    ASSERT_EQ(f1.status, 0) << f1.console;
    ASSERT_EQ(f1.midi.error, "");
    ASSERT_EQ(f1.midi.format, 1);
    ASSERT_EQ(static_cast<size_t>(f1.midi.ntracks), f1.midi.tracks.size());

    RunResult again = compile_source(score);
    EXPECT_EQ(again.output, f1.output) << "a second compilation gave other bytes";

    for (const DecodedTrack& t : f1.midi.tracks)
      for (const std::string& e : t.events)
        expect_data_bytes_below_0x80(e);

    std::vector<int32_t> steps = console_steps(f1.console);
    ASSERT_EQ(steps.size() + 1, f1.midi.tracks.size()) << f1.console;
    for (size_t t = 0; t < steps.size(); ++t)
      EXPECT_EQ(steps[t], f1.midi.tracks[t + 1].end_step) << "track " << t + 1;

    RunResult f0 = compile_source(score, {"-f"});
    ASSERT_EQ(f0.status, 0) << f0.console;
    ASSERT_EQ(f0.midi.error, "");
    ASSERT_EQ(f0.midi.format, 0);
    ASSERT_EQ(f0.midi.tracks.size(), 1u);
    EXPECT_EQ(f0.midi.division, f1.midi.division);
    std::vector<std::string> merged = merged_events(f1.midi);
    EXPECT_GT(merged.size(), 2u);  // more than the conductor's title and copyright
    EXPECT_EQ(without_end(f0.midi.tracks[0]), merged);
  }
}

// Half the separators dropped at random, so that notes stand next to each
// other and to the commands around them.
std::string packed(const std::string& score, std::mt19937& rng) {
  std::string out;
  for (char c : score)
    if (c != ' ' || rng() % 2 == 0) out += c;
  return out;
}

// Plain notes take a shortcut past the general note compiler; the two must
// agree on every byte, message and status, whatever stands around the notes,
// and where positions are kept on every place: the source map's bytes and
// the messages that name a line and column.
TEST(Properties, PlainNoteShortcutWritesWhatTheGeneralPathWrites) {
  const uint32_t seed = property_seed(20261221);
  ScoreGenerator gen(seed);
  std::mt19937 rng(seed);
  kantel::Tuning general;
  general.shortcuts = false;
  const std::vector<std::vector<std::string>> switch_sets = {
      {}, {"-t3"}, {"-w"}, {"--map"}, {"--map", "-f", "-w"}, {"--message-format=gnu", "-t3"}};
  for (int i = 0; i < 300; ++i) {
    std::string score = i % 2 ? packed(gen.score(), rng) : gen.score();
    // Each set takes packed scores and others alike.
    const auto& switches = switch_sets[static_cast<size_t>(i / 2) % switch_sets.size()];
    SCOPED_TRACE("seed " + std::to_string(seed) + " score " + std::to_string(i) + ":\n" + score);
    RunResult fast = compile_source(score, switches);
    RunResult slow = compile_source_tuned(general, score, switches);
    EXPECT_EQ(fast.status, slow.status);
    EXPECT_EQ(fast.console, slow.console);
    EXPECT_EQ(fast.output, slow.output);
    EXPECT_EQ(fast.files, slow.files);
  }
}

// "song.mml:3:5" for a place the library reports; "" for none.
std::string library_place(const kantel::CompileResult& r, const kantel::SourcePosition& p) {
  if (p.file < 0) return "";
  return r.files[static_cast<size_t>(p.file)] + ":" + std::to_string(p.line) + ":" +
         std::to_string(p.column);
}

// Keeping positions changes no byte, message or status; and the map the
// program writes, read back as a reader of the file would, gives each event
// (and its macro call) the place the library reports for it.
TEST(Properties, PositionsChangeNothingAndTheMapAgreesWithTheLibrary) {
  const uint32_t seed = property_seed(20270103);
  ScoreGenerator gen(seed);
  const std::vector<std::vector<std::string>> switch_sets = {{}, {"-f"}};
  for (int i = 0; i < 100; ++i) {
    std::string score = gen.score();
    const auto& switches = switch_sets[static_cast<size_t>(i) % switch_sets.size()];
    SCOPED_TRACE("seed " + std::to_string(seed) + " score " + std::to_string(i) + ":\n" + score);
    RunResult plain = compile_source(score, switches);
    std::vector<std::string> with_map = switches;
    with_map.push_back("--map");
    RunResult mapped = compile_source(score, with_map);
    ASSERT_EQ(mapped.status, plain.status);
    EXPECT_EQ(mapped.console, plain.console);
    EXPECT_EQ(mapped.output, plain.output);
    if (plain.status != 0) continue;
    ASSERT_EQ(mapped.files.count("song.map.json"), 1u);
    kantel::dump::SourceMapFile map;
    ASSERT_EQ(kantel::dump::read_source_map(mapped.files["song.map.json"], map), "");

    kantel::CompileOptions options;
    options.format0 = !switches.empty();
    options.seed = 1;
    options.positions = true;
    kantel::CompileResult lib = kantel::compile("song.mml", {{"song.mml", score}}, options);
    ASSERT_EQ(lib.midi, plain.output);
    ASSERT_EQ(map.events.size(), lib.events.size());
    std::vector<size_t> numbered(map.tracks.size(), 0);  // events seen per track
    for (const kantel::EventSource& e : lib.events) {
      ASSERT_LT(static_cast<size_t>(e.track), map.tracks.size());
      const kantel::dump::MapPlace p = map.place(static_cast<size_t>(e.track), numbered[e.track]++);
      ASSERT_EQ(map.text(p), library_place(lib, e.pos)) << "event at byte " << e.offset;
      ASSERT_EQ(map.text(p, true), library_place(lib, e.call)) << "event at byte " << e.offset;
    }
  }
}

}  // namespace
}  // namespace kantel_test
