// The key of a note: letters, accidentals, key signatures, octave,
// transposition, the fixed key and the "-t" switch.
#include "notes_helpers.h"

namespace kantel_test {
namespace {

struct KeyCase {
  const char* score;  // a track whose last element is the note looked at
  int key;
};

// The key of the first note-on of the track.
int first_key(const std::string& score, const std::vector<std::string>& switches = {}) {
  Events ev = track1(score, switches);
  if (ev.empty()) return -1;
  // "0: 90 KK VV"
  return std::stoi(ev[0].substr(ev[0].find(':') + 5, 2), nullptr, 16);
}

TEST(NoteKeys, LettersAccidentalsAndSignatures) {
  const std::vector<KeyCase> cases = {
      {"A c\n", 60},         {"A o4c+\n", 61},     {"A o4d-\n", 61},       {"A c++\n", 62},
      {"A c--\n", 58},       {"A b\n", 71},        {"A KJg f\n", 66},      {"A KJg f*\n", 65},
      {"A KJg c\n", 60},     {"A KJf+ e\n", 65},   {"A KJb- e\n", 63},     {"A KJb- a\n", 69},
      {"A KIe f\n", 66},     {"A KIc a\n", 68},    {"A KIa g\n", 67},      {"A KJc++ c\n", 62},
      {"A KJc-- b\n", 69},   {"A KJg f-\n", 64},   {"A o5 c\n", 72},       {"A o5 o+1 c\n", 84},
      {"A o-7 o+2 c\n", 0},  {"A o10 g\n", 127},   {"A o0 < c\n", 0},      {"A o4 >> c\n", 84},
      {"A _3 c\n", 63},      {"A _3 _-2 c\n", 58}, {"A _3 __-2 c\n", 61},  {"A J36 c\n", 36},
      {"A J36 J c\n", 36},   {"A J36 J0 c\n", 60}, {"A J36 KJg f+\n", 36}, {"A J200 c\n", 127},
      {"A o9 _20 c\n", 127},
  };
  for (const auto& c : cases)
    EXPECT_EQ(first_key(c.score), c.key) << c.score;
}

TEST(NoteKeys, GermanNoteNames) {
  const std::vector<KeyCase> cases = {
      {"#german\nA b\n", 70},     {"#german\nA h\n", 71},     {"#german\nA KJg b\n", 70},
      {"#german\nA KJb e\n", 63}, {"#german\nA KJh a\n", 70}, {"#german\nA KJh- a\n", 69},
      {"#german\nA KJb a\n", 69}, {"#german\nA KJf h\n", 70},
  };
  for (const auto& c : cases)
    EXPECT_EQ(first_key(c.score), c.key) << c.score;
}

TEST(NoteKeys, TransposeSwitchAndRhythmMode) {
  EXPECT_EQ(first_key("A c\n", {"-t2"}), 62);
  EXPECT_EQ(first_key("A c\n", {"-t-3"}), 57);
  // Rhythm mode keeps the keys as written: drum sounds must not move.
  EXPECT_EQ(first_key("A RT c\n", {"-t2"}), 60);
  EXPECT_EQ(first_key("A RT q1,0 c\n", {"-t2"}), 62);
  // The octave swap turns "<" and ">" round.
  EXPECT_EQ(first_key("A o4 > c\n", {"-x"}), 48);
  EXPECT_EQ(first_key("A o4 < c\n", {"-x"}), 72);
}

TEST(NoteKeys, OldDialectReadsOneFlatAndLeavesTheStar) {
  EXPECT_EQ(track1("#bc525\nA c*2 c\n"), (Events{"0: 90 3C 64", "47: 90 3C 00", "48: 90 3E 64",
                                                 "95: 90 3E 00", "96: FF 2F 00"}));
  // The second "-" stays and is read as a tie of lengths: 48 - 24 steps.
  EXPECT_EQ(track1("#bc525\nA d--8\n"), (Events{"0: 90 3D 64", "23: 90 3D 00", "24: FF 2F 00"}));
  EXPECT_EQ(track1("A d--8\n"), (Events{"0: 90 3C 64", "23: 90 3C 00", "24: FF 2F 00"}));
  // Outside the old dialect "*" is no command.
  EXPECT_EQ(failure_of("A *2 c\n"), "trk 0A: ERROR!  cannot interpret '*' in line 1.\n");
}

struct ErrorCase {
  const char* score;
  const char* console;
};

TEST(NoteKeys, Errors) {
  const std::vector<ErrorCase> cases = {
      {"A KJh c\n", "trk 0A: ERROR!  command 'KJ?' or 'KI?' is wrong in line 1.\n"},
      {"A KJi c\n", "trk 0A: ERROR!  command 'KJ?' or 'KI?' is wrong in line 1.\n"},
      // German "b" is already flat: no accidental follows it.
      {"#german\nA KJb- e\n", "trk 0A: ERROR!  cannot interpret '-' in line 2.\n"},
      {"A h\n", "trk 0A: ERROR!  cannot interpret 'h' in line 1.\n"},
      {"A o c\n", "trk 0A: ERROR!  octave 'o?' is wrong in line 1.\n"},
      {"A _ c\n", "trk 0A: ERROR!  transfer '_?' s wrong in line 1.\n"},
      {"A __ c\n", "trk 0A: ERROR!  relative transfer '__?' or '*?' is wrong in line 1.\n"},
      {"#bc525\nA * c\n", "trk 0A: ERROR!  relative transfer '__?' or '*?' is wrong in line 2.\n"},
      {"A J-1 c\n", "trk 0A: ERROR!  command 'J?' is wrong in line 1.\n"},
      {"A KKc\n", "trk 0A: ERROR!  command 'K?' is wrong in line 1.\n"},
      {"A Kr\n", "trk 0A: ERROR!  command 'K?' is wrong in line 1.\n"},
      {"A Ar\n", "trk 0A: ERROR!  command 'K?' is wrong in line 1.\n"},
      {"A K4\n", "trk 0A: ERROR!  command 'K?' is wrong in line 1.\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of(c.score), c.console) << c.score;
}

}  // namespace
}  // namespace kantel_test
