// The README's language reference is true: every example in its tables and
// every score block ("```mml") is compiled here, and the effect the README
// describes is checked in the events it writes. A README example without an
// entry here, or an entry whose example the README no longer shows, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "support/compile.h"

namespace kantel_test {
namespace {

namespace fs = std::filesystem;

using Events = std::vector<std::string>;

// Rows in examples() fill these fields by position, so the order of the fields is part of the
// table: adding or moving one shifts the values of the rows. The fields with defaults let a row
// stop early; a row that needs a late field such as check must spell out the ones before it, as
// the "#timebase 96" row does with "", false, {}, {}.
struct ReadmeExample {
  std::string example;           // as the README shows it; " ... " stands for any text
  std::string score;             // a score that holds the example
  // The key is the position of the track in the written file, not a letter of the score: with only
  // A and 1A in use, 1A is track 2. An empty map checks no events, which the "kr10" row uses
  // because its velocities are random.
  std::map<int, Events> tracks;  // events each track must hold in this order (0 conductor)
  // Left empty, this passes with any console text, since an empty string is found in every string.
  std::string console = "";      // text the console must hold
  // Applies to the tracks the row lists; a track that is not in the map is not looked at either
  // way.
  bool exact = false;            // the tracks hold these events and no others
  std::vector<std::string> switches = {};
  // File name to file text, handed to the compilation beside the score; the "#include" row
  // supplies its drums.mml here.
  std::map<std::string, std::string> files = {};
  std::function<void(const RunResult&)> check = nullptr;  // further checks
};

// The part of the README from "## The language" to the next "## " heading.
std::string language_reference() {
  // Binary mode keeps the line ends as stored. The searches below and the line comparisons in
  // readme_examples() expect a bare "\n".
  std::ifstream in(fs::path(KANTEL_SOURCE_DIR) / "README.md", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // The newlines on both sides tie the match to a whole line, so the same words inside a sentence
  // or a longer heading do not count.
  size_t begin = text.find("\n## The language\n");
  // Searching from begin + 1 steps over the newline of the heading just found, which would
  // otherwise match itself. A "### " heading does not end the part, because the pattern wants a
  // space after the second "#".
  size_t end = text.find("\n## ", begin + 1);
  // If this is the last "## " part, end is npos and the count is larger than what is left, so
  // substr takes everything to the end of the file. A missing heading gives an empty text, which
  // the first test turns into a failure by its count of examples.
  return begin == std::string::npos ? "" : text.substr(begin, end - begin);
}

// Splits a table row at its bars. The leading bar is dropped first, so "| a | b |" gives " a " and
// " b " with index 0 for the first column; the blanks stay, and nothing is added after the closing
// bar. The row must not be empty, which the caller has tested. Every bar splits, even one inside a
// code span.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream s(row.substr(1));
  std::string cell;
  while (std::getline(s, cell, '|'))
    out.push_back(cell);
  return out;
}

// Every code span of the "example" column of every table, and every block
// of score text.
std::vector<std::string> readme_examples() {
  std::vector<std::string> found;
  std::stringstream text(language_reference());
  std::string line;
  // Three states: -1 outside a table, so that the next row is read as a header; an index from the
  // header on; and 1000 in a table that has no such column.
  int column = -1;  // the example column of the table being read
  bool in_score = false;
  std::string score;
  while (std::getline(text, line)) {
    // Tested before anything else, so that a blank line or a line starting with a bar inside a
    // score block is kept as score text and not taken for table markup.
    if (in_score) {
      if (line == "```") {
        found.push_back(score);
        in_score = false;
      } else {
        // getline removed the line end; it is put back so that the block equals the table's
        // strings, which end in "\n" too.
        score += line + "\n";
      }
      continue;
    }
    if (line == "```mml") {
      in_score = true;
      score.clear();
      continue;
    }
    // Any line that is not a table row closes the table, and the next row met is a header again.
    if (line.empty() || line[0] != '|') {
      column = -1;
      continue;
    }
    std::vector<std::string> row = cells(line);
    if (column < 0) {
      // The header cell must read "example" with exactly one blank on each side, because cells()
      // does not trim.
      for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == " example ") column = static_cast<int>(i);
      // The value lies beyond the size of any real row, so the size test below skips the body
      // rows. Left at -1, each body row would be searched as if it were a header.
      if (column < 0) column = 1000;  // a table without examples
      continue;
    }
    // Skips rows too short to have the column, and the dashed row under the header.
    if (static_cast<size_t>(column) >= row.size() || row[column].find("---") != std::string::npos)
      continue;
    // Group 1 is the text between the backquotes. One cell may hold several spans, and each counts
    // as an example of its own.
    static const std::regex span("`([^`]+)`");
    const std::string& cell = row[column];
    for (std::sregex_iterator m(cell.begin(), cell.end(), span), end; m != end; ++m)
      found.push_back((*m)[1]);
  }
  return found;
}

// The events of a track in order, as "step: HEX".
bool holds_in_order(const Events& have, const Events& want) {
  // i counts the wanted events matched so far, and one event of the track can match only one of
  // them. The "s" row wants "0: B0 07 64" twice, so a track that wrote it once leaves i at 1 and
  // fails. An empty list is held by every track.
  size_t i = 0;
  for (const std::string& e : have)
    if (i < want.size() && e == want[i]) ++i;
  return i == want.size();
}

// The example's pieces (split at " ... ") stand in the score in this order.
bool score_holds(const std::string& score, const std::string& example) {
  // at walks through the score while from walks through the example. For "t(90 ... t)" in "A t120
  // t(90 c t) c", the first piece is found at 7 and moves at to 11; the search for "t)" starts
  // there and finds it at 14.
  size_t at = 0;
  size_t from = 0;
  for (;;) {
    size_t gap = example.find(" ... ", from);
    std::string piece = example.substr(from, gap == std::string::npos ? gap : gap - from);
    at = score.find(piece, at);
    if (at == std::string::npos) return false;
    // Moving past the piece keeps the next one from overlapping it or matching earlier text.
    at += piece.size();
    if (gap == std::string::npos) return true;
    // 5 is the length of " ... ", blanks included.
    from = gap + 5;
  }
}

// Check for "kr10": the notes have velocity 100 without it, so each must lie from 90 to 110. The
// exact values are left open, which is why the row lists no events and this function reads them
// from the result.
void check_velocity_spread(const RunResult& r) {
  std::set<int> velocities;
  for (const std::string& e : track_events(r, 1)) {
    // Keeps only the note-ons of key 3C; a velocity of 00 ends a note and would fall below the
    // lower bound.
    if (e.find(": 90 3C ") == std::string::npos || e.substr(e.size() - 2) == "00") continue;
    int v = std::stoi(e.substr(e.size() - 2), nullptr, 16);
    EXPECT_GE(v, 90) << e;
    EXPECT_LE(v, 110) << e;
    velocities.insert(v);
  }
  // The bounds alone would also hold if every note kept 100 or if no note was found; asking for
  // more than two different values rules out both.
  EXPECT_GT(velocities.size(), 2u) << "the velocities do not spread";
}

// The table is built on the first call and shared by both tests. To work out a row's events: a
// quarter note, the default length, is 48 steps and ends one step early, so "c" starts at 0 and
// ends at 47; c is key 3C and the default velocity is 64, both in hex. Tempo events hold
// microseconds per quarter: t120 is 60000000 / 120 = 500000, or 07 A1 20.
const std::vector<ReadmeExample>& examples() {
  static const std::vector<ReadmeExample> table = {
      // A score and its channels.
      {"#title \"Two voices\"\nA t120 o4 l8 cdefgab>c\nB C2 o3 l4 c e g e\n",
       "#title \"Two voices\"\nA t120 o4 l8 cdefgab>c\nB C2 o3 l4 c e g e\n",
       {{0, {"0: FF 03 0A 54 77 6F 20 76 6F 69 63 65 73", "0: FF 51 03 07 A1 20"}},
        {1, {"0: 90 3C 64", "24: 90 3E 64", "168: 90 48 64"}},
        {2, {"0: 91 30 64", "48: 91 34 64", "144: 91 34 64"}}}},
      // Comments and the end of a track's text.
      {"c ; d", "A c ; d\n", {{1, {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}}}, "", true},
      {"c /* d */ e",
       "A c /* d */ e\n",
       {{1, {"0: 90 3C 64", "48: 90 40 64"}}},
       "trk 0A:      96 steps"},
      {"c d ! e",
       "A c d ! e\nA f\n",
       {{1, {"0: 90 3C 64", "48: 90 3E 64"}}},
       "trk 0A:      96 steps"},
      // What a track starts with.
      {"c", "A c\n", {{1, {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}}}, "", true},
      {"@0", "A @0\n", {{1, {"0: C0 00"}}}},
      {"v+10", "A v+10\n", {{1, {"0: B0 07 6E"}}}},
      {"p+1", "A p+1\n", {{1, {"0: B0 0A 41"}}}},
      {"E-7", "A E-7\n", {{1, {"0: B0 0B 78"}}}},
      {"BS+1", "A BS+1\n", {{1, {"0: E0 00 41"}}}},
      // Tracks and sub-parts.
      {"A cde",
       "A cde\n",
       {{1, {"0: 90 3C 64", "48: 90 3E 64", "96: 90 40 64"}}},
       "trk 0A:     144 steps"},
      {"AB c4 e4",
       "AB c4 e4\n",
       {{1, {"0: 90 3C 64", "48: 90 40 64"}}, {2, {"0: 90 3C 64", "48: 90 40 64"}}}},
      // The sub-part's line starts where the Master Part line before it does.
      {"1A e4 g4",
       "A c2\nA d2\n1A e4 g4\n",
       {{2, {"96: 90 40 64", "144: 90 43 64"}}},
       "trk 1A:     192 steps"},
      {"? r1",
       "A c4\n? r1\n",
       {{26, {"192: FF 2F 00"}}},
       "trk 0Z:     192 steps",
       false,
       {},
       {},
       [](const RunResult& r) { EXPECT_EQ(r.midi.ntracks, 27); }},
      {"=0 v100",
       "=0 v100\nA c\nB d\n",
       {{1, {"0: B0 07 64", "0: 90 3C 64"}}, {2, {"0: B0 07 64", "0: 90 3E 64"}}}},
      // Notes, rests and lengths.
      {"c+ e- f*",
       "A KJg c+ e- f* f\n",
       {{1, {"0: 90 3D 64", "48: 90 3F 64", "96: 90 41 64", "144: 90 42 64"}}}},
      {"c4. d%30 e2^8",
       "A c4. d%30 e2^8 c\n",
       {{1,
         {"0: 90 3C 64", "71: 90 3C 00", "72: 90 3E 64", "101: 90 3E 00", "102: 90 40 64",
          "221: 90 40 00", "222: 90 3C 64"}}}},
      {"r4", "A r4 c\n", {{1, {"48: 90 3C 64", "95: 90 3C 00", "96: FF 2F 00"}}}, "", true},
      {"c4,90,-12",
       "A c4,90,-12 d\n",
       {{1, {"0: 90 3C 5A", "48: 90 3E 64", "60: 90 3C 00", "95: 90 3E 00"}}}},
      {"c4&c4",
       "A c4&c4\n",
       {{1, {"0: 90 3C 64", "48: 90 3C 64", "95: 90 3C 00", "95: 90 3C 00", "96: FF 2F 00"}}},
       "",
       true},
      {"c4&\\4 d4",
       "A c4&\\4 d4\n",
       {{1, {"0: 90 3C 64", "96: 90 3E 64", "143: 90 3E 00", "143: 90 3C 00", "144: FF 2F 00"}}},
       "",
       true},
      {"c0e0g4",
       "A c0e0g4\n",
       {{1,
         {"0: 90 3C 64", "0: 90 40 64", "0: 90 43 64", "47: 90 43 00", "47: 90 3C 00",
          "47: 90 40 00", "48: FF 2F 00"}}},
       "",
       true},
      {"Kc", "A Kc r\n", {{1, {"0: 90 3C 64", "48: FF 2F 00"}}}, "", true},
      {"Ac,40", "A Ac,40\n", {{1, {"0: A0 3C 28", "0: FF 2F 00"}}}, "", true},
      {"l8", "A l8 c c\n", {{1, {"0: 90 3C 64", "23: 90 3C 00", "24: 90 3C 64"}}}},
      {"o5", "A o5 c\n", {{1, {"0: 90 48 64"}}}},
      {"c>c<c", "A c>c<c\n", {{1, {"0: 90 3C 64", "48: 90 48 64", "96: 90 3C 64"}}}},
      {"h", "#german\nA h b\n", {{1, {"0: 90 47 64", "48: 90 46 64"}}}},
      {"^4",
       "A ^4 c\n",
       {{1, {"48: 90 3C 64"}}},
       "Warning: using '^' instead of 'r' is obsolete (use 'r') in line 1."},
      // Gate, key and transposition.
      {"Q6", "A Q6 c\n", {{1, {"0: 90 3C 64", "35: 90 3C 00"}}}},
      {"q2,12",
       "A q2,12 c c%12\n",
       {{1, {"0: 90 3C 64", "46: 90 3C 00", "48: 90 3C 64", "60: 90 3C 00"}}}},
      {"RT", "A RT c\n", {{1, {"0: 90 3C 64", "0: 90 3C 00"}}}, "", false, {"-t2"}},
      {"J36", "A J36 c e\n", {{1, {"0: 90 24 64", "48: 90 24 64"}}}},
      {"_-2 __1", "A _-2 __1 c\n", {{1, {"0: 90 3B 64"}}}},
      {"*2", "#bc525\nA *2 c\n", {{1, {"0: 90 3E 64"}}}},
      {"KJb-", "A KJb- b e a\n", {{1, {"0: 90 46 64", "48: 90 3F 64", "96: 90 45 64"}}}},
      {"KIe", "A KIe f c\n", {{1, {"0: 90 42 64", "48: 90 3C 64"}}}},
      // Numbers.
      {"Z{z0=60,z1=z0+7}", "A Z{z0=60,z1=z0+7} Jz1 c\n", {{1, {"0: 90 43 64"}}}},
      {"k10-3-2", "A k10-3-2 c\n", {{1, {"0: 90 3C 09"}}}},
      {"y91,&8", "A y91,&8\n", {{1, {"0: B0 5B 18"}}}},
      // Loops and macros.
      {"[c d e]3",
       "A [c d e]3\n",
       {{1, {"0: 90 3C 64", "384: 90 40 64"}}},
       "trk 0A:     432 steps"},
      {"[c d : e]3",
       "A [c d : e]3\n",
       {{1, {"288: 90 3C 64", "336: 90 3E 64"}}},
       "trk 0A:     384 steps"},
      {"[c / d]",
       "A [c / d]\n",
       {{1, {"0: 90 3C 64", "48: 90 3E 64", "96: 90 3C 64"}}},
       "Warning: loop out '/' is obsolete (please use ':' instead) in line 1.\n    144 steps"},
      {"$a cdef", "$a cdef\nA $a\n", {{1, {"0: 90 3C 64", "144: 90 41 64"}}}},
      {"A $a $a",
       "$a cdef\nA $a $a\n",
       {{1, {"144: 90 41 64", "336: 90 41 64"}}},
       "trk 0A:     384 steps"},
      // Channel, sound and controllers.
      {"C10\"Drums\"",
       "A C10\"Drums\" c\n",
       {{1, {"0: FF 03 05 44 72 75 6D 73", "0: 99 3C 64"}}},
       "steps \"Drums\""},
      {"@40", "A @40 c\n", {{1, {"0: C0 28", "0: 90 3C 64"}}}},
      {"H0,8", "A H0,8\n", {{1, {"0: B0 00 00", "0: B0 20 08"}}}},
      {"v100 v-10", "A v100 v-10\n", {{1, {"0: B0 07 64", "0: B0 07 5A"}}}},
      {"E120", "A E120\n", {{1, {"0: B0 0B 78"}}}},
      {"p64", "A p64\n", {{1, {"0: B0 0A 40"}}}},
      {"p20,8,1",
       "A p20,8,1 c c\n",
       {{1, {"0: B0 0A 14", "0: B0 0A 1C", "0: 90 3C 64", "48: B0 0A 24", "48: 90 3C 64"}}}},
      {"k90", "A k90 c\n", {{1, {"0: 90 3C 5A"}}}},
      {"kr10", "A kr10 [c]16\n", {}, "", false, {"--seed", "1"}, {}, check_velocity_spread},
      {")", "A ) c\n", {{1, {"0: 90 3C 68"}}}},
      {"(8", "A (8 c\n", {{1, {"0: 90 3C 5C"}}}},
      {"V10", "A V10 ) c\n", {{1, {"0: 90 3C 6E"}}}},
      {"w64", "A w64 c\n", {{1, {"0: 90 3C 64", "47: 80 3C 40"}}}},
      {"G40", "A G40\n", {{1, {"0: D0 28"}}}},
      {"y91,40", "A y91,40\n", {{1, {"0: B0 5B 28"}}}},
      {"P c2 X",
       "A P c2 X\n",
       {{1, {"0: B0 40 7F", "0: 90 3C 64", "95: 90 3C 00", "96: B0 40 00"}}}},
      {"s", "A v100 s v100\n", {{1, {"0: B0 07 64", "0: B0 07 64"}}}},
      // A muted stretch writes nothing and takes no time; the unmute restores the volume.
      {"=1 ... =0",
       "A v90 =1 c v80 =0 d\n",
       {{1, {"0: B0 07 5A", "0: B0 07 50", "0: 90 3E 64", "47: 90 3E 00", "48: FF 2F 00"}}},
       "",
       true},
      // Pitch bend, parameters, filter and modulation.
      {"BS64,0", "A BS64,0\n", {{1, {"0: E0 00 40"}}}},
      {"~66", "A ~66\n", {{1, {"0: E0 00 42"}}}},
      {"BW8192", "A BW8192\n", {{1, {"0: E0 00 40"}}}},
      {"BB-2", "A BB-2\n", {{1, {"0: E0 00 3E"}}}},
      {"BR2", "A BR2\n", {{1, {"0: B0 65 00", "0: B0 64 00", "0: B0 06 02"}}}},
      {"D-10", "A D-10\n", {{1, {"0: B0 65 00", "0: B0 64 01", "0: B0 06 36"}}}},
      {"N1,8,64", "A N1,8,64\n", {{1, {"0: B0 63 01", "0: B0 62 08", "0: B0 06 40"}}}},
      {"TC80", "A TC80\n", {{1, {"0: B0 63 01", "0: B0 62 20", "0: B0 06 50"}}}},
      {"MON40", "A MON40\n", {{1, {"0: B0 01 28"}}}},
      {"M24,50", "A M24,50 c2\n", {{1, {"0: B0 01 00", "0: 90 3C 64", "24: B0 01 32"}}}},
      // Tempo and meter: the conductor track.
      {"t120", "A t120\n", {{0, {"0: FF 51 03 07 A1 20"}}}},
      {"t(90 ... t)",
       "A t120 t(90 c t) c\n",
       {{0, {"0: FF 51 03 07 A1 20", "0: FF 51 03 0A 2C 2B", "48: FF 51 03 07 A1 20"}}}},
      {"BT3,4", "A BT3,4\n", {{0, {"0: FF 58 04 03 02 18 08"}}}},
      // Texts and exclusive messages.
      {"WL\"la\"", "A WL\"la\"\n", {{1, {"0: FF 05 02 6C 61"}}}},
      {"EX 0x7E,0x7F,0x09,0x01,0xF7",
       "A EX 0x7E,0x7F,0x09,0x01,0xF7\n",
       {{1, {"0: F0 05 7E 7F 09 01 F7"}}}},
      {"EE 0xB0,7,100", "A EE 0xB0,7,100\n", {{1, {"0: B0 07 64", "0: FF 2F 00"}}}, "", true},
      {"EX 0x41,0x10,0x42,0x12,{0x40,0,0x7F,0},0xF7",
       "A EX 0x41,0x10,0x42,0x12,{0x40,0,0x7F,0},0xF7\n",
       {{1, {"0: F0 0A 41 10 42 12 40 00 7F 00 41 F7"}}}},
      {"EX 1,{N 0xAB}", "A EX 1,{N 0xAB}\n", {{1, {"0: F0 03 01 0A 0B"}}}},
      {"EX 1,{T B4_1,B4_2}", "A EX 1,{T B4_1,B4_2}\n", {{1, {"0: F0 03 01 00 12"}}}},
      {"EX 0x43,\"ab\"", "A EX 0x43,\"ab\"\n", {{1, {"0: F0 03 43 61 62"}}}},
      {"A WT\"ab\" + \"cd\"\n",
       "A WT\"ab\" + \"cd\"\n",
       {{1, {"0: FF 01 04 61 62 63 64", "0: FF 2F 00"}}},
       "",
       true},
      // Sweeps, envelopes and LFOs.
      {"UV4,0,1,-100",
       "A v100 UV4,0,1,-100 c1\n",
       {{1, {"0: B0 07 64", "4: B0 07 61", "8: B0 07 5F", "188: B0 07 02", "192: B0 07 00"}}}},
      {"FV4,0,4,-100",
       "A v100 FV4,0,4,-100 c c\n",
       {{1, {"0: B0 07 64", "4: B0 07 5B", "44: B0 07 08", "48: B0 07 64", "52: B0 07 5B"}}}},
      {"IP16,6,0,24",
       "A IP16,6,0,24 c\n",
       {{1, {"0: B0 0A 40", "6: B0 0A 50", "12: B0 0A 40", "18: B0 0A 30", "24: B0 0A 40"}}}},
      // The state line.
      {"S",
       "A S c\n",
       {{1, {"0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}}},
       "trk 0A: \n --- H0,0 @-1 o4 v-1 k100 E-1 p-1 BS0(BW-1) q1,0 Q8 l4 (0 step)\n"
       "             48 steps \"\"\n",
       true},
      // Directives.
      {"#include \"drums.mml\"",
       "#include \"drums.mml\"\nA c\n",
       {{2, {"0: 90 3E 64"}}},
       "",
       false,
       {},
       {{"drums.mml", "B d\n"}}},
      {"#title \"Overture\"",
       "#title \"Overture\"\n",
       {{0, {"0: FF 03 08 4F 76 65 72 74 75 72 65"}}},
       "title: \"Overture\"\n"},
      {"#copyright \"(c) me\"",
       "#copyright \"(c) me\"\n",
       {{0, {"0: FF 02 06 28 63 29 20 6D 65"}}}},
      {"#timebase 96",
       "#timebase 96\nA c\n",
       {{1, {"0: 90 3C 64", "95: 90 3C 00"}}},
       "timebase: 96\n",
       false,
       {},
       {},
       [](const RunResult& r) { EXPECT_EQ(r.midi.division, 96); }},
      {"#xtempo 50", "#xtempo 50\nA t120\n", {{0, {"0: FF 51 03 0F 42 40"}}}},
      {"#swap <>", "#swap <>\nA >c\n", {{1, {"0: 90 30 64"}}}},
      {"#german", "#german\nA b h\n", {{1, {"0: 90 46 64", "48: 90 47 64"}}}},
      // Only one "-" is a flat: the second subtracts a length, leaving a chord note.
      {"#bc525",
       "#bc525\nA c--4 e\n",
       {{1, {"0: 90 3B 64", "0: 90 40 64", "47: 90 40 00", "47: 90 3B 00"}}}},
  };
  return table;
}

// Compares the README with the table in both directions, by exact text. Changing so much as a
// blank in a README example means changing the example field of its row as well.
TEST(ReadmeExamples, EveryExampleOfTheLanguageReferenceHasItsCheck) {
  std::vector<std::string> shown = readme_examples();
  // Stops here when the reference could not be read: with an empty list the first loop below would
  // pass without comparing anything, and the second would report every row.
  ASSERT_GT(shown.size(), 50u) << "the README's language reference was not found";
  // A set, because the README may show the same example in more than one place and one row answers
  // for all of them.
  std::set<std::string> checked;
  for (const ReadmeExample& e : examples())
    checked.insert(e.example);
  for (const std::string& s : shown)
    EXPECT_TRUE(checked.count(s)) << "the README shows an example without a check: " << s;
  for (const std::string& c : checked)
    EXPECT_NE(std::find(shown.begin(), shown.end(), c), shown.end())
        << "a check of an example the README no longer shows: " << c;
}

// The ASSERT lines end the whole test, so rows after such a failure are not run; the EXPECT lines
// let the remaining checks and rows go on.
TEST(ReadmeExamples, EachExampleDoesWhatTheReadmeSays) {
  for (const ReadmeExample& e : examples()) {
    SCOPED_TRACE(e.example);
    // Ties the row to its example: without this, a score edited later could pass while no longer
    // containing what the README shows.
    ASSERT_TRUE(score_holds(e.score, e.example)) << "the score does not hold the example";
    RunResult r = compile_source(e.score, e.switches, e.files);
    // Warnings do not change the status: the "^4" row expects one on the console and still needs 0
    // here.
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_TRUE(r.midi.error.empty()) << r.midi.error;
    EXPECT_NE(r.console.find(e.console), std::string::npos) << r.console;
    for (const auto& [track, want] : e.tracks) {
      // Must come before the lookup below, which does not check its index.
      ASSERT_LT(static_cast<size_t>(track), r.midi.tracks.size()) << r.console;
      const Events& have = r.midi.tracks[track].events;
      if (e.exact)
        EXPECT_EQ(have, want) << "track " << track;
      else
        EXPECT_TRUE(holds_in_order(have, want))
            << "track " << track << " lacks some of the events; it holds:\n"
            << ::testing::PrintToString(have);
    }
    // Runs last, when the compilation is known to have succeeded and the file to have decoded.
    if (e.check) e.check(r);
  }
}

// A claim of the README that an example alone does not show: the text after
// a comment that spans lines is a line of its own.
TEST(ReadmeExamples, ACommentAcrossLinesEndsTheLineItBeginsOn) {
  RunResult bare = compile_source("A c /* d\ne */ f\n");
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(last_line(bare), "trk 0A: ERROR!  track name illegal in line 2.");
  RunResult named = compile_source("A c /* d\ne */A f\n");
  ASSERT_EQ(named.status, 0) << named.console;
  // The whole track is compared: f follows c at step 48, and the d and e inside the comment leave
  // no events.
  EXPECT_EQ(track_events(named, 1), (Events{"0: 90 3C 64", "47: 90 3C 00", "48: 90 41 64",
                                            "95: 90 41 00", "96: FF 2F 00"}));
}

}  // namespace
}  // namespace kantel_test
