// Source maps read back: places turned into files, lines and columns, every
// map that is not sound refused with its reason, and the listing and the
// piano roll naming the place of each event of the file the map was written
// for, and of no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "dump/dump.h"
#include "dump/map_reader.h"
#include "dump_support.h"

namespace dump_test {
namespace {

using kantel::dump::SourceMapFile;

// song.mml is 16 bytes (lines of 6 and 10), inc.mml 7 (4 and 3): places 0
// to 15, then 16 to 22.
const std::map<std::string, std::string> members = {
    {"format", R"("kantel-source-map")"},
    {"version", "2"},
    {"files", R"([{"name":"song.mml","lines":[6,10]},{"name":"inc.mml","lines":[4,3]}])"},
};

// The conductor track: a tempo (song.mml:1:3) and its end.
const std::string conductor = R"({"name":"","steps":0,"events":[2,0],"unplaced":[1],"calls":[]})";

// Track A: a note from inc.mml:1:2 through the call at song.mml:2:3, its
// end, the end of the track. Places count from 0 again in each track.
const std::map<std::string, std::string> track_a = {
    {"name", R"("A")"},  {"steps", "48"},         {"events", "[17,0,0]"},
    {"unplaced", "[2]"}, {"calls", "[0,8, 1,0]"},
};

// An object of `members`, some of them replaced ("" leaves one out).
std::string object_text(const std::map<std::string, std::string>& members,
                        const std::map<std::string, std::string>& changed) {
  std::string text = "{";
  for (auto [name, value] : members) {
    auto it = changed.find(name);
    if (it != changed.end()) value = it->second;
    if (value.empty()) continue;
    text += (text.size() > 1 ? ",\"" : "\"") + name + "\":" + value;
  }
  return text + "}";
}

// The map above, with members of its own or of track A replaced.
std::string map_text(std::map<std::string, std::string> changed = {},
                     const std::map<std::string, std::string>& a_changed = {}) {
  if (!changed.count("tracks"))
    changed["tracks"] = "[\n" + conductor + ",\n" + object_text(track_a, a_changed) + "]";
  std::map<std::string, std::string> all = members;
  all["tracks"] = "";
  return object_text(all, changed) + "\n";
}

// The file the map above was written for.
std::vector<uint8_t> mapped_file() {
  return smf(1, 48, {"00 FF 51 03 07 A1 20 00 FF 2F 00", "00 90 3C 64 30 80 3C 40 00 FF 2F 00"});
}

std::string reason(const std::string& text) {
  SourceMapFile map;
  std::string why = kantel::dump::read_source_map(text, map);
  return std::regex_replace(why, std::regex(" at byte [0-9]+$"), " at byte N");
}

// "file:line:col < call" for every event, track after track, "|" between tracks.
std::vector<std::string> places(const SourceMapFile& map) {
  std::vector<std::string> out;
  for (size_t t = 0; t < map.tracks.size(); ++t) {
    if (t) out.push_back("|");
    for (size_t n = 0; n < map.tracks[t].count; ++n) {
      const kantel::dump::MapPlace p = map.place(t, n);
      const std::string call = map.text(p, true);
      out.push_back(map.text(p) + (call.empty() ? "" : " < " + call));
    }
  }
  return out;
}

TEST(SourceMapReader, TurnsPlacesIntoFilesLinesAndColumns) {
  SourceMapFile map;
  ASSERT_EQ(kantel::dump::read_source_map(map_text(), map), "");
  EXPECT_EQ(places(map),
            (std::vector<std::string>{"song.mml:1:3", "", "|", "inc.mml:1:2 < song.mml:2:3",
                                      "inc.mml:1:2 < song.mml:2:3", ""}));
  ASSERT_EQ(map.tracks.size(), 2u);
  EXPECT_EQ(map.tracks[1].name, "A");
  EXPECT_EQ(map.tracks[1].steps, 48u);
  EXPECT_EQ(map.tracks[1].count, 3u);
  // No place past a track's events or the tracks.
  EXPECT_EQ(map.text(map.place(0, 2)), "");
  EXPECT_EQ(map.text(map.place(2, 0)), "");
}

TEST(SourceMapReader, FindsTheLineOfEveryByte) {
  // Each place at the edges of lines and files; a line of one byte; a file
  // of no bytes between the others; a line feed counts as its line's byte.
  const char* files =
      R"([{"name":"a","lines":[3,1,2]},{"name":"empty","lines":[]},{"name":"b","lines":[2]}])";
  const int at[] = {0, 2, 3, 4, 5, 6, 7};
  const char* expected[] = {"a:1:1", "a:1:3", "a:2:1", "a:3:1", "a:3:2", "b:1:1", "b:1:2"};
  std::string events;
  for (size_t i = 0; i < std::size(at); ++i)
    events += (i ? "," : "[") + std::to_string(at[i] - (i ? at[i - 1] : 0));
  SourceMapFile map;
  ASSERT_EQ(kantel::dump::read_source_map(
                map_text({{"files", files},
                          {"tracks", R"([{"name":"","steps":0,"events":)" + events + "]}]"}}),
                map),
            "");
  EXPECT_EQ(places(map), std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST(SourceMapReader, TakesMembersInAnyOrderAndSkipsUnknownOnes) {
  const std::string text =
      R"({"tracks":[{"calls":[0,1],"steps":0,"x":[{}],"events":[1,0],"unplaced":[1],"name":""}],)"
      R"("note":{"a":[1,"\u0041",null,true,-2.5e3]},"files":[{"lines":[2],"name":"s\tq"}],)"
      R"("version":2,"format":"kantel-source-map"})";
  SourceMapFile map;
  ASSERT_EQ(kantel::dump::read_source_map(text, map), "");
  // A control character in a name is shown, not sent to the terminal.
  EXPECT_EQ(places(map), (std::vector<std::string>{"s\\tq:1:2 < s\\tq:1:2", ""}));
}

struct Refusal {
  const char* what;
  std::map<std::string, std::string> changed;    // of the map
  std::map<std::string, std::string> a_changed;  // of track A
  const char* reason;
};

TEST(SourceMapReader, RefusesEveryMapThatIsNotSound) {
  const Refusal cases[] = {
      {"version 1", {{"version", "1"}}, {}, "source map version 1 is not known"},
      {"version 3", {{"version", "3"}}, {}, "source map version 3 is not known"},
      {"no version", {{"version", ""}}, {}, "source map version 0 is not known"},
      {"another format", {{"format", R"("other")"}}, {}, "not a kantel source map"},
      {"no files", {{"files", ""}}, {}, "a map without \"files\""},
      {"no tracks", {{"tracks", ""}}, {}, "a map without \"tracks\""},
      {"a track without events",
       {},
       {{"events", ""}},
       "a track without \"name\", \"steps\" or \"events\" at byte N"},
      {"a track without steps",
       {},
       {{"steps", ""}},
       "a track without \"name\", \"steps\" or \"events\" at byte N"},
      {"a track's events twice",
       {},
       {{"events", "[17,0,0],\"events\":[1]"}},
       "\"events\" given twice at byte N"},
      {"a track's steps below 0", {}, {{"steps", "-1"}}, "a track's steps below 0 at byte N"},
      {"a place past the files", {}, {{"events", "[17,6,0]"}}, "a place out of range at byte N"},
      {"a place below 0", {}, {{"events", "[-1,0,0]"}}, "a place out of range at byte N"},
      {"an unplaced event with a place",
       {},
       {{"unplaced", "[0,2]"}},
       "an unplaced event with a place at byte N"},
      {"unplaced events not ascending",
       {},
       {{"unplaced", "[2,0]"}},
       "unplaced events not ascending at byte N"},
      {"an unplaced event twice",
       {},
       {{"unplaced", "[2,2]"}},
       "unplaced events not ascending at byte N"},
      {"an unplaced event past the track's events",
       {},
       {{"unplaced", "[2,3]"}},
       "an unplaced event out of range at byte N"},
      {"an unplaced event below 0",
       {},
       {{"unplaced", "[-1]"}},
       "an unplaced event out of range at byte N"},
      {"an odd count of call numbers",
       {},
       {{"calls", "[0,8,1]"}},
       "calls of an odd count of numbers at byte N"},
      {"a call past the track's events",
       {},
       {{"calls", "[0,8,3,0]"}},
       "a call out of range at byte N"},
      {"a call below 0", {}, {{"calls", "[-1,8]"}}, "a call out of range at byte N"},
      {"calls not ascending", {}, {{"calls", "[1,8,0,0]"}}, "calls not ascending at byte N"},
      {"a call place past the files",
       {},
       {{"calls", "[0,23]"}},
       "a call place out of range at byte N"},
      {"a line length below 0",
       {{"files", R"([{"name":"song.mml","lines":[6,-10,20]}])"}},
       {},
       "a line length below 0 at byte N"},
      {"files too large",
       {{"files", R"([{"name":"x","lines":[2147483648]}])"}},
       {},
       "files too large for a map at byte N"},
      {"a file without lines",
       {{"files", R"([{"name":"song.mml"}])"}},
       {},
       "a file without \"name\" or \"lines\" at byte N"},
      {"a file named twice",
       {{"files", R"([{"name":"a","name":"b","lines":[30]}])"}},
       {},
       "a member given twice at byte N"},
      {"a number too large", {{"version", "1234567890123"}}, {}, "a number too large at byte N"},
      {"files not a list", {{"files", R"({"name":"a"})"}}, {}, "a list expected at byte N"},
      {"tracks not objects", {{"tracks", "[1]"}}, {}, "an object expected at byte N"},
      {"events not integers", {}, {{"events", R"(["0"])"}}, "a number expected at byte N"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reason(map_text(c.changed, c.a_changed)), c.reason);
  }
}

TEST(SourceMapReader, RefusesTextThatIsNoMap) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "an object expected at byte N"},
      {"[]", "an object expected at byte N"},
      {map_text() + "x", "text after the map at byte N"},
      {map_text({{"version", "2,\"version\":2"}}), "\"version\" given twice at byte N"},
      {std::string(100, '[') + "]", "an object expected at byte N"},
      {"{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}",
       "values nested too deep at byte N"},
      // A map of the version before, which named places in full.
      {R"({"format":"kantel-source-map","version":1,"files":["song.mml"],)"
       R"("tracks":[{"name":"","steps":0}],"events":[[0,0,22,0,1,1],[0,0,26]]})",
       "source map version 1 is not known"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_EQ(reason(text), why);
  }
}

TEST(SourceMapReader, RefusesEveryCutOfASoundMap) {
  const std::string text = map_text();
  for (size_t n = 0; n < text.size(); ++n) {
    if (text.find_first_not_of(" \n", n) == std::string::npos) break;  // only white space is cut
    SCOPED_TRACE(text.substr(0, n));
    EXPECT_NE(reason(text.substr(0, n)), "");
  }
}

struct Dumped {
  int status;
  std::string out, err;
};

Dumped dump_with_map(const std::vector<uint8_t>& file, const std::string& map_json, bool svg) {
  SourceMapFile map;
  EXPECT_EQ(kantel::dump::read_source_map(map_json, map), "");
  std::ostringstream out, err;
  int status = kantel::dump::dump_bytes(
      file.data(), file.size(), out, err,
      svg ? kantel::dump::DumpMode::svg : kantel::dump::DumpMode::listing, &map);
  return {status, out.str(), err.str()};
}

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) found.push_back(line);
  return found;
}

TEST(SourceMapDump, TheListingNamesThePlaceOfEveryEvent) {
  Dumped d = dump_with_map(mapped_file(), map_text(), false);
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.err, "");
  EXPECT_EQ(lines_with(d.out, "0x"),
            (std::vector<std::string>{
                "track 1: \"MTrk\" at byte 0xe, 11 bytes",
                "    0x17          0  1:1:0              song.mml:1:3         tempo 120.00 BPM "
                "(500000 us per quarter)",
                "    0x1e          0  1:1:0                                   end of track",
                "track 2: \"MTrk\" at byte 0x21, 12 bytes",
                "    0x2a          0  1:1:0          1   inc.mml:1:2          note on c4 (60) "
                "velocity 100 (called at song.mml:2:3)",
                "    0x2e         48  1:2:0          1   inc.mml:1:2          note off c4 (60) "
                "velocity 64 (called at song.mml:2:3)",
                "    0x32         48  1:2:0                                   end of track",
            }));
}

TEST(SourceMapDump, TheTooltipsNameThePlaceOfTheirNotes) {
  Dumped d = dump_with_map(mapped_file(), map_text(), true);
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(lines_with(d.out, "<title>"),
            std::vector<std::string>{
                "<rect x=\"40.00\" y=\"20\" width=\"96.00\" height=\"8\" fill=\"#ff7f0e\" "
                "stroke=\"#000000\" stroke-width=\"0.3\"><title>track 2 ch 1 c4 (60) velocity "
                "100, steps 0-48, at inc.mml:1:2 (called at song.mml:2:3)</title></rect>"});
}

// A map is held against the file track by track: as many events, the same
// last step. Any other file is refused with the count of the map's events it
// does not hold (or of its own that the map does not name), and only the
// events of the tracks held get places.
TEST(SourceMapDump, AMapOfAnotherFileIsRefused) {
  const std::string tempo = "00 FF 51 03 07 A1 20 00 FF 2F 00";
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* err;
    std::vector<std::string> sources;  // the source column of each event that has one
  } cases[] = {
      {"track A ends a step later",
       smf(1, 48, {tempo, "00 90 3C 64 30 80 3C 40 01 FF 2F 00"}),
       "kantel-dump: the source map names 3 events the file does not hold: it was written for "
       "another file\n",
       {"song.mml:1:3"}},
      {"an event more in track A",
       smf(1, 48, {tempo, "00 B0 07 64 00 90 3C 64 30 80 3C 40 00 FF 2F 00"}),
       "kantel-dump: the source map names 3 events the file does not hold: it was written for "
       "another file\n",
       {"song.mml:1:3"}},
      {"another conductor track",
       smf(1, 48, {"00 FF 2F 00", "00 90 3C 64 30 80 3C 40 00 FF 2F 00"}),
       "kantel-dump: the source map names 2 events the file does not hold: it was written for "
       "another file\n",
       {"inc.mml:1:2", "inc.mml:1:2"}},
      {"no track A",
       smf(1, 48, {tempo}),
       "kantel-dump: the source map names 3 events the file does not hold: it was written for "
       "another file\n",
       {"song.mml:1:3"}},
      {"a track more",
       smf(1, 48, {tempo, "00 90 3C 64 30 80 3C 40 00 FF 2F 00", "00 C0 01 00 FF 2F 00"}),
       "kantel-dump: the file holds 2 events the source map does not name: it was written for "
       "another file\n",
       {"song.mml:1:3", "inc.mml:1:2", "inc.mml:1:2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dumped d = dump_with_map(c.file, map_text(), false);
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err, c.err);
    std::vector<std::string> sources;
    std::regex source(R"( ((song|inc)\.mml:[0-9]+:[0-9]+) )");
    for (std::sregex_iterator it(d.out.begin(), d.out.end(), source), end; it != end; ++it)
      sources.push_back((*it)[1]);
    EXPECT_EQ(sources, c.sources);
    // The picture is drawn as before, with the places of the tracks held,
    // and refused the same way.
    Dumped svg = dump_with_map(c.file, map_text(), true);
    EXPECT_EQ(svg.status, 1);
    EXPECT_EQ(svg.err, c.err);
    EXPECT_EQ(svg.out.find("inc.mml") != std::string::npos,
              std::find(c.sources.begin(), c.sources.end(), "inc.mml:1:2") != c.sources.end());
  }
}

}  // namespace
}  // namespace dump_test
