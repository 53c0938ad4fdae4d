// Every event of a compiled file maps to the command that wrote it: file,
// physical line and byte column, through loops, macros, include files,
// continuation lines and the format 0 merge. The map is read back as
// kantel-dump reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dump/map_reader.h"
#include "support/compile.h"
#include "support/examples.h"

namespace kantel_test {
namespace {

// The map of a run with --map, read as kantel-dump reads it.
kantel::dump::SourceMapFile read_map(const RunResult& r, const std::string& name) {
  kantel::dump::SourceMapFile map;
  auto it = r.files.find(name);
  if (it == r.files.end()) {
    ADD_FAILURE() << "no " << name << "; console:\n" << r.console;
    return map;
  }
  EXPECT_EQ(kantel::dump::read_source_map(it->second, map), "");
  return map;
}

// The events of track `index` as "step: HEX @ file:line:col" (and "<" the
// macro call), "@ -" for an event no command wrote.
std::vector<std::string> placed_events(const std::string& source, size_t index,
                                       const std::vector<std::string>& switches = {},
                                       const std::map<std::string, std::string>& files = {}) {
  std::vector<std::string> args = switches;
  args.push_back("--map");
  RunResult r = compile_source(source, args, files);
  EXPECT_EQ(r.status, 0) << r.console;
  kantel::dump::SourceMapFile map = read_map(r, "song.map.json");
  // The map's track t is the file's track chunk t: as many events, the
  // same last step; its n-th event is the chunk's n-th.
  const auto& tracks = r.midi.tracks;
  EXPECT_EQ(map.tracks.size(), tracks.size()) << "every track of the file is in the map";
  for (size_t t = 0; t < std::min(map.tracks.size(), tracks.size()); ++t) {
    const std::vector<std::string>& events = tracks[t].events;
    EXPECT_EQ(map.tracks[t].count, events.size()) << "track " << t;
    if (!events.empty()) {
      EXPECT_EQ(map.tracks[t].steps, std::stoull(events.back().substr(0, events.back().find(':'))))
          << "track " << t;
    }
  }
  std::vector<std::string> listed;
  if (index >= tracks.size()) return listed;
  for (size_t n = 0; n < tracks[index].events.size(); ++n) {
    const kantel::dump::MapPlace place = map.place(index, n);
    std::string at = map.text(place);
    std::string call = map.text(place, true);
    listed.push_back(tracks[index].events[n] + " @ " + (at.empty() ? "-" : at) +
                     (call.empty() ? "" : " < " + call));
  }
  return listed;
}

struct PositionCase {
  const char* name;
  const char* source;
  size_t track;  // 0 the conductor track, 1 the first compiled track
  std::vector<std::string> expected;
  std::vector<std::string> switches = {};
  std::map<std::string, std::string> files = {};
};

TEST(SourcePositions, EveryEventMapsToItsCommand) {
  const PositionCase cases[] = {
      {"plain notes",
       "A c  d\n",
       1,
       {"0: 90 3C 64 @ song.mml:1:3", "47: 90 3C 00 @ song.mml:1:3", "48: 90 3E 64 @ song.mml:1:6",
        "95: 90 3E 00 @ song.mml:1:6", "96: FF 2F 00 @ -"}},
      // Each note of a chord ends where it was written.
      {"chord",
       "A c0e0g4\n",
       1,
       {"0: 90 3C 64 @ song.mml:1:3", "0: 90 40 64 @ song.mml:1:5", "0: 90 43 64 @ song.mml:1:7",
        "47: 90 43 00 @ song.mml:1:7", "47: 90 3C 00 @ song.mml:1:3", "47: 90 40 00 @ song.mml:1:5",
        "48: FF 2F 00 @ -"}},
      {"tie and continuation",
       "A c4&c4 d4&\\4\n",
       1,
       {"0: 90 3C 64 @ song.mml:1:3", "48: 90 3C 64 @ song.mml:1:6", "95: 90 3C 00 @ song.mml:1:6",
        "95: 90 3C 00 @ song.mml:1:3", "96: 90 3E 64 @ song.mml:1:9",
        "192: 90 3E 00 @ song.mml:1:9", "192: FF 2F 00 @ -"}},
      // The points of a sweep come from the sweep, written while the note sounds.
      {"sweep",
       "A v100 UV12,0,2,-24 c2\n",
       1,
       {"0: B0 07 64 @ song.mml:1:3", "0: 90 3C 64 @ song.mml:1:21", "12: B0 07 61 @ song.mml:1:8",
        "24: B0 07 5E @ song.mml:1:8", "36: B0 07 5B @ song.mml:1:8", "48: B0 07 58 @ song.mml:1:8",
        "60: B0 07 55 @ song.mml:1:8", "72: B0 07 52 @ song.mml:1:8", "84: B0 07 4F @ song.mml:1:8",
        "95: 90 3C 00 @ song.mml:1:21", "96: B0 07 4C @ song.mml:1:8", "96: FF 2F 00 @ -"}},
      // An envelope runs at every note; its points come from the envelope.
      {"envelope",
       "A FV12,0,2,-24 c4 d4\n",
       1,
       {"0: B0 07 64 @ song.mml:1:3", "0: 90 3C 64 @ song.mml:1:16", "12: B0 07 61 @ song.mml:1:3",
        "24: B0 07 5E @ song.mml:1:3", "36: B0 07 5B @ song.mml:1:3",
        "47: 90 3C 00 @ song.mml:1:16", "48: B0 07 64 @ song.mml:1:3",
        "48: 90 3E 64 @ song.mml:1:19", "60: B0 07 61 @ song.mml:1:3",
        "72: B0 07 5E @ song.mml:1:3", "84: B0 07 5B @ song.mml:1:3",
        "95: 90 3E 00 @ song.mml:1:19", "96: FF 2F 00 @ -"}},
      {"macro call",
       "$a c d\nA e $a\n",
       1,
       {"0: 90 40 64 @ song.mml:2:3", "47: 90 40 00 @ song.mml:2:3",
        "48: 90 3C 64 @ song.mml:1:4 < song.mml:2:5", "95: 90 3C 00 @ song.mml:1:4 < song.mml:2:5",
        "96: 90 3E 64 @ song.mml:1:6 < song.mml:2:5", "143: 90 3E 00 @ song.mml:1:6 < song.mml:2:5",
        "144: FF 2F 00 @ -"}},
      // The loop's second pass comes from the same text.
      {"loop",
       "A [c d]2\n",
       1,
       {"0: 90 3C 64 @ song.mml:1:4", "47: 90 3C 00 @ song.mml:1:4", "48: 90 3E 64 @ song.mml:1:6",
        "95: 90 3E 00 @ song.mml:1:6", "96: 90 3C 64 @ song.mml:1:4",
        "143: 90 3C 00 @ song.mml:1:4", "144: 90 3E 64 @ song.mml:1:6",
        "191: 90 3E 00 @ song.mml:1:6", "192: FF 2F 00 @ -"}},
      {"include file",
       "A c\n#include \"inc.mml\"\n",
       2,
       {"0: 90 3E 64 @ inc.mml:2:4", "47: 90 3E 00 @ inc.mml:2:4", "48: FF 2F 00 @ -"},
       {},
       {{"inc.mml", "; drums\nB  d\n"}}},
      // The map counts a line's bytes as written: its carriage return too.
      {"carriage returns",
       "A c\r\nA  d\r\n",
       1,
       {"0: 90 3C 64 @ song.mml:1:3", "47: 90 3C 00 @ song.mml:1:3", "48: 90 3E 64 @ song.mml:2:4",
        "95: 90 3E 00 @ song.mml:2:4", "96: FF 2F 00 @ -"}},
      // A file included twice is one file of the map, its lines counted once.
      {"an include file read twice",
       "#include \"inc.mml\"\nA c\n#include \"inc.mml\"\n",
       2,
       {"0: 90 3E 64 @ inc.mml:2:3", "47: 90 3E 00 @ inc.mml:2:3", "48: 90 3E 64 @ inc.mml:2:3",
        "95: 90 3E 00 @ inc.mml:2:3", "96: FF 2F 00 @ -"},
       {},
       {{"inc.mml", "; twice\nB d\n"}}},
      // The definition lies in the second file, the call in the first.
      {"a macro from an include file",
       "#include \"inc.mml\"\nA c $a\n",
       1,
       {"0: 90 3C 64 @ song.mml:2:3", "47: 90 3C 00 @ song.mml:2:3",
        "48: 90 40 64 @ inc.mml:1:4 < song.mml:2:5", "95: 90 40 00 @ inc.mml:1:4 < song.mml:2:5",
        "96: FF 2F 00 @ -"},
       {},
       {{"inc.mml", "$a e\n"}}},
      {"continued line",
       "A c \\\n   d\n",
       1,
       {"0: 90 3C 64 @ song.mml:1:3", "47: 90 3C 00 @ song.mml:1:3", "48: 90 3E 64 @ song.mml:2:4",
        "95: 90 3E 00 @ song.mml:2:4", "96: FF 2F 00 @ -"}},
      // The title comes from its directive, tempo and meter from their commands.
      {"conductor",
       "#title \"t\"\nA t100 BT3,4 c\n",
       0,
       {"0: FF 03 01 74 @ song.mml:1:1", "0: FF 02 00 @ -", "0: FF 51 03 09 27 C0 @ song.mml:2:3",
        "0: FF 58 04 03 02 18 08 @ song.mml:2:8", "0: FF 2F 00 @ -"}},
      {"texts, exclusive, controllers, program",
       "A WT\"x\" EX 0x7E,0xF7 y91,40 @3 c\n",
       1,
       {"0: FF 01 01 78 @ song.mml:1:3", "0: F0 02 7E F7 @ song.mml:1:9",
        "0: B0 5B 28 @ song.mml:1:22", "0: C0 03 @ song.mml:1:29", "0: 90 3C 64 @ song.mml:1:32",
        "47: 90 3C 00 @ song.mml:1:32", "48: FF 2F 00 @ -"}},
      // Format 0: one track, every event keeps its place through the merge.
      {"format 0",
       "#title \"t\"\nA t100 c\nB d\n",
       0,
       {"0: FF 03 01 74 @ song.mml:1:1", "0: FF 02 00 @ -", "0: FF 51 03 09 27 C0 @ song.mml:2:3",
        "0: 90 3C 64 @ song.mml:2:8", "0: 90 3E 64 @ song.mml:3:3", "47: 90 3C 00 @ song.mml:2:8",
        "47: 90 3E 00 @ song.mml:3:3", "47: FF 2F 00 @ -"},
       {"-f"}},
      // A sub-part line starts at its Master Part line's time; its notes keep their places.
      {"sub-part",
       "A c d\n1A  e\n",
       2,
       {"0: 90 40 64 @ song.mml:2:5", "47: 90 40 00 @ song.mml:2:5", "48: FF 2F 00 @ -"}},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placed_events(c.source, c.track, c.switches, c.files), c.expected);
  }
}

// The lengths of a text's physical lines, each with its line feed.
std::vector<uint64_t> line_lengths(const std::string& text) {
  std::vector<uint64_t> lengths;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    const size_t next = lf == std::string::npos ? text.size() : lf + 1;
    lengths.push_back(next - at);
    at = next;
  }
  return lengths;
}

// Places count every byte of the files one after another, so each file's
// lines in the map must be its lines as the file holds them, the bytes after
// a Ctrl-Z (which ends the text) and lines of carriage returns alone too;
// otherwise every place in a later file is shifted.
TEST(SourcePositions, EachFilesLinesAreTheLinesItHolds) {
  const PositionCase cases[] = {
      {"text after a Ctrl-Z in an include",
       "#include \"z.mml\"\n#include \"w.mml\"\n",
       1,
       {"0: 90 3E 64 @ w.mml:1:3", "47: 90 3E 00 @ w.mml:1:3", "48: FF 2F 00 @ -"},
       {},
       {{"z.mml", "B c\n\x1azzzz\nzz\n"}, {"w.mml", "A d\n"}}},
      {"a Ctrl-Z in the middle of a line",
       "#include \"z.mml\"\n#include \"w.mml\"\n",
       1,
       {"0: 90 3E 64 @ w.mml:1:3", "47: 90 3E 00 @ w.mml:1:3", "48: FF 2F 00 @ -"},
       {},
       {{"z.mml", "B c\x1a\r\nz"}, {"w.mml", "A d\n"}}},
      {"a main file that ends in a Ctrl-Z",
       "#include \"w.mml\"\nB c\n\x1a",
       1,
       {"0: 90 3E 64 @ w.mml:1:3", "47: 90 3E 00 @ w.mml:1:3", "48: FF 2F 00 @ -"},
       {},
       {{"w.mml", "A d\n"}}},
      {"a last line of a carriage return alone, and CRLF lines",
       "#include \"r.mml\"\r\n#include \"w.mml\"\r\n",
       1,
       {"0: 90 3E 64 @ w.mml:1:3", "47: 90 3E 00 @ w.mml:1:3", "48: FF 2F 00 @ -"},
       {},
       {{"r.mml", "B c\r\n\r"}, {"w.mml", "A d\n"}}},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placed_events(c.source, c.track, {}, c.files), c.expected);
    RunResult r = compile_source(c.source, {"--map"}, c.files);
    const kantel::dump::SourceMapFile map = read_map(r, "song.map.json");
    uint64_t start = 0;
    for (const kantel::dump::MapSource& file : map.files) {
      std::vector<uint64_t> lengths;
      for (uint64_t end : file.ends) {
        lengths.push_back(end - start);
        start = end;
      }
      EXPECT_EQ(lengths, line_lengths(r.files[file.name])) << file.name;
    }
  }
}

// The map changes nothing of the output: the same bytes and the same console
// text, for every bundled example, in both formats.
TEST(SourcePositions, TheMapChangesNoByteOfTheOutput) {
  const std::map<std::string, std::string> files = bundled_examples();
  size_t scores = 0;
  for (const auto& [name, text] : files) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".mml") continue;
    for (const std::vector<std::string>& sw : {std::vector<std::string>{}, {"-f"}}) {
      SCOPED_TRACE(name + (sw.empty() ? "" : " -f"));
      std::vector<std::string> with_map = sw;
      with_map.push_back("--map");
      RunResult plain = compile_source(text, sw, files);
      RunResult mapped = compile_source(text, with_map, files);
      EXPECT_EQ(plain.status, 0);
      EXPECT_EQ(mapped.status, 0);
      EXPECT_EQ(mapped.console, plain.console);
      EXPECT_EQ(mapped.output, plain.output);
      EXPECT_EQ(plain.files.count("song.map.json"), 0u);
      read_map(mapped, "song.map.json");
    }
    ++scores;
  }
  EXPECT_GE(scores, 5u) << "the examples were not found in " KANTEL_SOURCE_DIR "/examples";
}

}  // namespace
}  // namespace kantel_test
