// Source maps read back: places turned into files, lines and columns, every
// map that is not sound refused with its reason, and the listing and the
// piano roll naming the place of each event of the file the map was written
// for, and of no other.
#include <gtest/gtest.h>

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
    // A tempo (song.mml:1:3), the end of the conductor track; in track A a
    // note from inc.mml:1:2 through the call at song.mml:2:3, its end, the end.
    {"events", "[0,2, 0,0, 0,15, 48,0, 0,0]"},
    {"unplaced", "[1,4]"},
    {"calls", "[2,8, 1,0]"},
    {"tracks", R"([{"name":"","steps":0,"events":2},{"name":"A","steps":48,"events":3}])"},
};

// The map of `members`, with some replaced ("" leaves one out).
std::string map_text(const std::map<std::string, std::string>& changed = {}) {
  std::string text = "{";
  for (auto [name, value] : members) {
    auto it = changed.find(name);
    if (it != changed.end()) value = it->second;
    if (value.empty()) continue;
    text += (text.size() > 1 ? ",\n\"" : "\"") + name + "\":" + value;
  }
  return text + "}\n";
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

std::vector<std::string> places(const SourceMapFile& map) {
  std::vector<std::string> out;
  for (size_t n = 0; n < map.events.size(); ++n) {
    const kantel::dump::MapPlace p = map.place(n);
    const std::string call = map.text(p, true);
    out.push_back(map.text(p) + (call.empty() ? "" : " < " + call));
  }
  return out;
}

TEST(SourceMapReader, TurnsPlacesIntoFilesLinesAndColumns) {
  SourceMapFile map;
  ASSERT_EQ(kantel::dump::read_source_map(map_text(), map), "");
  EXPECT_EQ(places(map), (std::vector<std::string>{"song.mml:1:3", "", "inc.mml:1:2 < song.mml:2:3",
                                                   "inc.mml:1:2 < song.mml:2:3", ""}));
  // Event n lies in its track at its step, and nowhere else.
  EXPECT_TRUE(map.holds(0, 0, 0));
  EXPECT_TRUE(map.holds(2, 1, 0));
  EXPECT_TRUE(map.holds(4, 1, 48));
  EXPECT_FALSE(map.holds(4, 1, 47));
  EXPECT_FALSE(map.holds(2, 0, 0));
  EXPECT_FALSE(map.holds(5, 1, 48));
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
    events += (i ? ",0," : "[0,") + std::to_string(at[i] - (i ? at[i - 1] : 0));
  const std::string tracks = R"([{"name":"","steps":0,"events":7}])";
  SourceMapFile map;
  ASSERT_EQ(kantel::dump::read_source_map(map_text({{"files", files},
                                                    {"events", events + "]"},
                                                    {"unplaced", ""},
                                                    {"calls", "[]"},
                                                    {"tracks", tracks}}),
                                          map),
            "");
  EXPECT_EQ(places(map), std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST(SourceMapReader, TakesMembersInAnyOrderAndSkipsUnknownOnes) {
  const std::string text =
      R"({"tracks":[{"steps":0,"x":[{}],"events":1,"name":""}],"events":[0,1],)"
      R"("note":{"a":[1,"\u0041",null,true,-2.5e3]},"files":[{"lines":[2],"name":"s\tq"}],)"
      R"("version":2,"format":"kantel-source-map"})";
  SourceMapFile map;
  ASSERT_EQ(kantel::dump::read_source_map(text, map), "");
  EXPECT_EQ(places(map), std::vector<std::string>{"s\tq:1:2"});
}

struct Refusal {
  const char* what;
  std::map<std::string, std::string> changed;
  const char* reason;
};

TEST(SourceMapReader, RefusesEveryMapThatIsNotSound) {
  const Refusal cases[] = {
      {"version 1", {{"version", "1"}}, "source map version 1 is not known"},
      {"version 3", {{"version", "3"}}, "source map version 3 is not known"},
      {"no version", {{"version", ""}}, "source map version 0 is not known"},
      {"another format", {{"format", R"("other")"}}, "not a kantel source map"},
      {"no events", {{"events", ""}}, "a map without \"events\""},
      {"no files", {{"files", ""}}, "a map without \"files\""},
      {"no tracks", {{"tracks", ""}}, "a map without \"tracks\""},
      {"an odd count of event numbers",
       {{"events", "[0,2, 0,0, 0,15, 48,0, 0]"}},
       "events of an odd count of numbers at byte N"},
      {"an event too many",
       {{"events", "[0,2, 0,0, 0,15, 48,0, 0,0, 0,0]"}},
       "the tracks count 5 events, the map lists 6"},
      {"an event too few",
       {{"events", "[0,2, 0,0, 0,15, 48,0]"}, {"unplaced", "[1]"}},
       "the tracks count 5 events, the map lists 4"},
      {"a track's steps not its last step",
       {{"events", "[0,2, 0,0, 0,15, 48,0, 1,0]"}},
       "track 2 ends at step 49, not at its steps 48"},
      {"a step below 0", {{"events", "[0,2, 0,0, 0,15, -1,0, 0,0]"}}, "a step below 0 at byte N"},
      {"a step counted from the track's start",
       {{"events", "[5,2, -5,0, -5,15, 48,0, 0,0]"}},
       "a step below 0 at byte N"},
      {"a place past the files",
       {{"events", "[0,2, 0,0, 0,21, 48,0, 0,0]"}},
       "a place out of range at byte N"},
      {"a place below 0",
       {{"events", "[0,-1, 0,0, 0,15, 48,0, 0,0]"}},
       "a place out of range at byte N"},
      {"an unplaced event with a place",
       {{"unplaced", "[1,2]"}},
       "an unplaced event with a place at byte N"},
      {"unplaced events not ascending",
       {{"unplaced", "[4,1]"}},
       "unplaced events not ascending at byte N"},
      {"an unplaced event twice",
       {{"unplaced", "[1,1,4]"}},
       "unplaced events not ascending at byte N"},
      {"an unplaced event out of range",
       {{"unplaced", "[1,5]"}},
       "an unplaced event out of range at byte N"},
      {"an unplaced event below 0",
       {{"unplaced", "[-1]"}},
       "an unplaced event out of range at byte N"},
      {"an odd count of call numbers",
       {{"calls", "[2,8,1]"}},
       "calls of an odd count of numbers at byte N"},
      {"a call past the events", {{"calls", "[2,8,3,0]"}}, "a call out of range at byte N"},
      {"calls not ascending", {{"calls", "[2,8,0,0]"}}, "calls not ascending at byte N"},
      {"a call place past the files", {{"calls", "[2,23]"}}, "a call place out of range at byte N"},
      {"a line length below 0",
       {{"files", R"([{"name":"song.mml","lines":[6,-10,20]}])"}},
       "a line length below 0 at byte N"},
      {"files too large",
       {{"files", R"([{"name":"x","lines":[2147483648]}])"}},
       "files too large for a map at byte N"},
      {"a file without lines",
       {{"files", R"([{"name":"song.mml"}])"}},
       "a file without \"name\" or \"lines\" at byte N"},
      {"a file named twice",
       {{"files", R"([{"name":"a","name":"b","lines":[30]}])"}},
       "a member given twice at byte N"},
      {"a track without steps",
       {{"tracks", R"([{"name":"","events":2},{"name":"A","steps":48,"events":3}])"}},
       "a track without \"name\", \"steps\" or \"events\" at byte N"},
      {"a track of events below 0",
       {{"tracks", R"([{"name":"","steps":0,"events":-2},{"name":"A","steps":48,"events":7}])"}},
       "a track's steps or events below 0 at byte N"},
      {"a track of more events than any map lists",
       {{"tracks", R"([{"name":"","steps":0,"events":999999999999}])"}},
       "the tracks count more events than a map can list at byte N"},
      {"a number too large", {{"version", "1234567890123"}}, "a number too large at byte N"},
      {"files not a list", {{"files", R"({"name":"a"})"}}, "a list expected at byte N"},
      {"events not integers", {{"events", R"(["0"])"}}, "a number expected at byte N"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reason(map_text(c.changed)), c.reason);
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

// A map is matched event by event: the same number in the same track at the
// same step. Any other file is refused with the count of the map's events it
// does not hold, and no place is given to an event that is not the map's.
TEST(SourceMapDump, AMapOfAnotherFileIsRefused) {
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* err;
  } cases[] = {
      {"a note a step later",
       smf(1, 48, {"00 FF 51 03 07 A1 20 00 FF 2F 00", "01 90 3C 64 2F 80 3C 40 00 FF 2F 00"}),
       "kantel-dump: the source map names 1 events the file does not hold: it was written for "
       "another file\n"},
      {"the events of track 2 in track 1",
       smf(1, 48, {"00 FF 51 03 07 A1 20 00 90 3C 64 30 80 3C 40 00 FF 2F 00"}),
       "kantel-dump: the source map names 3 events the file does not hold: it was written for "
       "another file\n"},
      {"one track fewer", smf(1, 48, {"00 FF 51 03 07 A1 20 00 FF 2F 00"}),
       "kantel-dump: the source map names 3 events the file does not hold: it was written for "
       "another file\n"},
      {"an event fewer",
       smf(1, 48, {"00 FF 51 03 07 A1 20 00 FF 2F 00", "30 80 3C 40 00 FF 2F 00"}),
       "kantel-dump: the source map names 2 events the file does not hold: it was written for "
       "another file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dumped d = dump_with_map(c.file, map_text(), false);
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err, c.err);
    for (const std::string& line : lines_with(d.out, "note on"))
      EXPECT_EQ(line.find("inc.mml"), std::string::npos) << line;
    Dumped svg = dump_with_map(c.file, map_text(), true);
    EXPECT_EQ(svg.out.find("inc.mml"), std::string::npos);
  }
}

}  // namespace
}  // namespace dump_test
