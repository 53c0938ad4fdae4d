// The piano roll: its size rule, the notes per track, the bar lines, and a
// picture that a real SVG renderer draws at the size announced.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "dump_support.h"
#include "support/temp_dir.h"

namespace dump_test {
namespace {

// All the values of one attribute of the elements that match `element`.
std::vector<std::string> attributes(const std::string& svg, const std::string& element,
                                    const std::string& name) {
  std::vector<std::string> values;
  std::regex tag("<" + element + "[^>]*>");
  std::regex attr(" " + name + "=\"([^\"]*)\"");
  for (std::sregex_iterator it(svg.begin(), svg.end(), tag), end; it != end; ++it) {
    std::smatch m;
    std::string t = it->str();
    if (std::regex_search(t, m, attr)) values.push_back(m[1]);
  }
  return values;
}

std::string svg_size(const std::string& svg) {
  return attributes(svg, "svg", "width").at(0) + "x" + attributes(svg, "svg", "height").at(0);
}

// The tooltip of every note, in drawing order.
std::vector<std::string> note_titles(const std::string& svg) {
  std::vector<std::string> titles;
  std::regex title("<title>([^<]*)</title>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), title), end; it != end; ++it)
    titles.push_back((*it)[1]);
  return titles;
}

const std::string end = "00 FF 2F 00";
const std::string eot = "FF 2F 00";  // an end of track after a delta of its own

struct SizeCase {
  const char* what;
  std::vector<uint8_t> file;
  const char* size;
};

TEST(DumpPianoRoll, FollowsTheSizeRule) {
  const SizeCase cases[] = {
      {"8 quarters, keys 60 to 64: 192 wide, 5 keys high, one legend line",
       smf(0, 48, {"00 90 3C 64 00 40 64 83 00 80 3C 00 00 40 00 " + end}), "242x84"},
      {"1 quarter: the roll is at least 96 wide", smf(0, 48, {"00 90 3C 64 30 3C 00 " + end}),
       "146x52"},
      {"1000 quarters: the roll is at most 4000 wide",
       smf(0, 1, {"00 90 3C 64 87 68 3C 00 " + end}), "4050x52"},
      {"no notes: c4 to b4, no legend", smf(1, 48, {"81 40 " + eot}), "146x126"},
      {"two tracks with notes and one without: keys 36 to 84, two legend lines",
       smf(1, 48, {"10 " + eot, "00 90 24 64 30 24 00 " + end, "00 91 54 64 30 54 00 " + end}),
       "146x450"},
      {"SMPTE timing: 24 per second", smf(1, 0xE728, {"A7 08 " + eot}), "170x126"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    DumpResult r = dump(c.file, true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(svg_size(r.out), c.size);
  }
}

TEST(DumpPianoRoll, DrawsEachNoteOnceInItsTracksColour) {
  DumpResult r = dump(smf(1, 48,
                          {"00 FF 03 03 61 3C 62 00 90 3C 64 30 80 3C 00 " + end,
                           // two overlapping notes of one key share their pixels: one
                           // rectangle; a note still sounding ends with its track
                           "00 91 40 50 0A 40 51 0A 81 40 00 0A 91 40 00 00 43 60 30 " + eot}),
                      true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(note_titles(r.out), (std::vector<std::string>{
                                    "track 1 ch 1 c4 (60) velocity 100, steps 0-48",
                                    "track 2 ch 2 e4 (64) 2 notes, velocity 80-81, steps 0-30",
                                    "track 2 ch 2 g4 (67) velocity 96, steps 30-78",
                                }));
  std::vector<std::string> fills = attributes(r.out, "rect[^>]*stroke=\"#000000\"", "fill");
  EXPECT_EQ(fills, (std::vector<std::string>{"#1f77b4", "#ff7f0e", "#ff7f0e"}));
  // The merged rectangle spans both notes: steps 0 to 30 at 96/78 pixels a step.
  EXPECT_EQ(attributes(r.out, "rect[^>]*fill=\"#ff7f0e\" stroke", "width").at(0), "36.92");
  // The legend names the tracks; the name's "<" is escaped for XML.
  EXPECT_NE(r.out.find(">track 1 a&lt;b</text>"), std::string::npos);
  EXPECT_NE(r.out.find(">track 2</text>"), std::string::npos);
}

TEST(DumpPianoRoll, DrawsALineAtEveryBar) {
  // 3/4 for 576 steps (four bars) at 0.5 pixel per step.
  DumpResult r =
      dump(smf(1, 48, {"00 FF 58 04 03 02 18 08 " + end, "00 90 3C 64 84 40 3C 00 " + end}), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(attributes(r.out, "line[^>]*stroke=\"#999999\"", "x1"),
            (std::vector<std::string>{"40.00", "112.00", "184.00", "256.00", "328.00"}));
  // The bar numbers, all but the closing line's.
  std::regex number("<text x=\"[0-9.]+\" y=\"14\">([0-9]+)</text>");
  std::vector<std::string> numbers;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), number), e; it != e; ++it)
    numbers.push_back((*it)[1]);
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(DumpPianoRoll, KeepsTheBarLinesOfALongFileBounded) {
  // 2/64 bars are 6 steps long; 3000 quarters hold 24000 of them.
  DumpResult r = dump(
      smf(1, 48, {"00 FF 58 04 02 06 18 08 " + end, "00 90 3C 64 88 E5 40 3C 00 " + end}), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(svg_size(r.out), "4050x52");
  size_t lines = attributes(r.out, "line[^>]*stroke=\"#999999\"", "x1").size();
  EXPECT_GT(lines, 100u);
  EXPECT_LE(lines, 1001u);
}

// Notes whose pixels meet on one key row are drawn as one rectangle, so the
// picture of a long file is bounded by its pixels; notes a pixel apart stay
// apart, and each track keeps its own rectangles.
TEST(DumpPianoRoll, MergesNotesThatFallOnTheSamePixels) {
  // 20000 c4 of 24 steps, one every 48 steps; the roll's 4000 pixels hold
  // 240 steps each.
  std::string many = "00 90 3C 64 18 3C 00 ";
  for (int i = 1; i < 20000; ++i)
    many += "18 3C 64 18 3C 00 ";
  DumpResult r = dump(smf(1, 48, {many + end, many + end}), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(svg_size(r.out), "4050x66");
  EXPECT_EQ(
      note_titles(r.out),
      (std::vector<std::string>{"track 1 ch 1 c4 (60) 20000 notes, velocity 100, steps 0-959976",
                                "track 2 ch 1 c4 (60) 20000 notes, velocity 100, steps 0-959976"}));
  // The bar lines, one every 4 pixels at most, take most of the picture;
  // 40000 rectangles would take 5 MB.
  EXPECT_LT(r.out.size(), 100000u);

  // Two notes of one key in the same pixel column but apart in time, and
  // two with a pixel column between them (10 steps a pixel).
  DumpResult near = dump(smf(0, 240,
                             {"00 90 3C 64 01 3C 00 02 3C 64 01 3C 00 "  // steps 0-1, 3-4
                              "82 28 3C 64 01 3C 00 "                    // 300-301
                              "13 3C 64 01 3C 00 8D 0F " +               // 320-321, end 2000
                              eot}),
                         true);
  ASSERT_EQ(near.status, 0) << near.err;
  EXPECT_EQ(svg_size(near.out), "250x52");
  EXPECT_EQ(note_titles(near.out),
            (std::vector<std::string>{"track 1 ch 1 c4 (60) 2 notes, velocity 100, steps 0-4",
                                      "track 1 ch 1 c4 (60) velocity 100, steps 300-301",
                                      "track 1 ch 1 c4 (60) velocity 100, steps 320-321"}));
}

// Many tracks of the same separate notes: each track's notes lie on pixels
// apart, so grouping within a track merges nothing; the picture is bounded
// in total all the same, by its pixels, not by its number of tracks.
TEST(DumpPianoRoll, KeepsAPictureOfManyTracksBounded) {
  std::string notes = "00 90 3C 64 01 3C 00 ";  // ten c4 of one step, a quarter apart
  for (int i = 1; i < 10; ++i)
    notes += "2F 3C 64 01 3C 00 ";
  auto rectangles = [&](int tracks) {
    DumpResult r = dump(smf(1, 48, std::vector<std::string>(tracks, notes + end)), true);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> titles = note_titles(r.out);
    EXPECT_EQ(std::count_if(titles.begin(), titles.end(),
                            [](const std::string& t) { return t.rfind("track 1 ", 0) == 0; }),
              10);
    return titles.size();
  };
  const size_t some = rectangles(100), more = rectangles(400);
  EXPECT_GE(some, 100u) << "the first tracks are drawn whole";
  EXPECT_EQ(more, some);
}

// The legend names the first 128 tracks with notes and counts the others on
// one line, and the picture is as high as its lines.
TEST(DumpPianoRoll, KeepsTheLegendOfManyTracksBounded) {
  struct Case {
    int tracks;
    size_t named;
    std::string rest;  // the line that counts the others, or ""
  };
  const Case cases[] = {{3, 3, ""},
                        {128, 128, ""},
                        {129, 128, "and 1 more track with notes"},
                        {1000, 128, "and 872 more tracks with notes"}};
  static const std::regex named_line("<text x=\"54\" y=\"\\d+\">track \\d+</text>");
  static const std::regex rest_line("<text x=\"54\" y=\"\\d+\">(and \\d+ more tracks? with notes)</text>");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tracks) + " tracks");
    // A track without notes first: it has no line of the legend.
    std::vector<std::string> tracks(c.tracks + 1, "00 90 3C 64 30 80 3C 40 " + end);
    tracks[0] = end;
    DumpResult r = dump(smf(1, 48, tracks), true);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto begin = std::sregex_iterator(r.out.begin(), r.out.end(), named_line);
    EXPECT_EQ(static_cast<size_t>(std::distance(begin, std::sregex_iterator())), c.named);
    std::smatch rest;
    const bool counted = std::regex_search(r.out, rest, rest_line);
    EXPECT_EQ(counted ? rest[1].str() : "", c.rest);
    // 96 + 50 wide (the narrowest roll); 20 + 8 (one key) + 10 + 14 a line of the legend high.
    const size_t lines = c.named + (c.rest.empty() ? 0 : 1);
    EXPECT_EQ(svg_size(r.out), "146x" + std::to_string(38 + 14 * lines));
  }
}

TEST(DumpPianoRoll, RendersAtTheAnnouncedSize) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (Debian package librsvg2-bin) is not installed";
  // A track name with XML's special characters and bytes beyond ASCII.
  DumpResult r = dump(smf(0, 48,
                          {"00 FF 03 06 3C 26 3E 22 E3 81 00 90 3C 64 00 40 64 83 00 80 3C 00 "
                           "00 40 00 " +
                           end}),
                      true);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(svg_size(r.out), "242x84");
  const kantel_test::TempDir dir("kantel-roll");
  dir.write("roll.svg", r.out);
  std::string cmd = "rsvg-convert -o '" + (dir / "roll.png").string() + "' '" +
                    (dir / "roll.svg").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream png(dir / "roll.png", std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(png), {});
  ASSERT_EQ(status, 0);
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  auto be32 = [&](size_t at) {
    return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
  };
  EXPECT_EQ(be32(16), 242);  // the IHDR chunk: width, then height
  EXPECT_EQ(be32(20), 84);
}

}  // namespace
}  // namespace dump_test
