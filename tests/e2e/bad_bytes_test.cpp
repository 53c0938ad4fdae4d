// Bytes that do not belong in a score: each gives a result or a clear
// message, never a crash, and does what the README says.
#include <gtest/gtest.h>

#include "support/compile.h"

namespace kantel_test {
namespace {

// A case with a non-zero `status` leaves `track` empty, since only its message is compared. Unlike
// the lists of expect_events, `track` includes the closing FF 2F 00.
struct BadBytesCase {
  const char* name;
  std::string score;
  std::vector<std::string> switches;
  int status;
  std::string last_line;           // the console's last line
  std::vector<std::string> track;  // events of the first compiled track, when it compiles
};

TEST(BadBytes, EachEndsWithAResultOrAMessage) {
  // The NUL case gives its length, 12, or the literal would end after "A c". In the CR case the
  // second "A" is read as a command on the same line: its d becomes key pressure, A0 3E 64, at
  // step 48 and takes no time, so the track stays 48 steps long. In the last case 95 5C is one
  // character, so the quote after it closes the string and c is still played.
  const std::vector<BadBytesCase> cases = {
      {"a NUL byte ends its line",
       std::string("A c\0d e\nA f\n", 12),
       {},
       0,
       "trk 0A:      96 steps \"\"",
       {"0: 90 3C 64", "47: 90 3C 00", "48: 90 41 64", "95: 90 41 00", "96: FF 2F 00"}},
      {"CR-only line ends make one line",
       "A c\rA d\r",
       {},
       0,
       "trk 0A:      48 steps \"\"",
       {"0: 90 3C 64", "47: 90 3C 00", "48: A0 3E 64", "48: FF 2F 00"}},
      {"a lead byte ends a string",
       "A WT\"ab\x81\"\n",
       {},
       1,
       "ERROR! string not closed or illegal '\\' escape, in line 1.",
       {}},
      {"a lead byte ends a line",
       "A c \x81\n",
       {},
       1,
       "trk 0A: ERROR!  cannot interpret '\x81' in line 1.",
       {}},
      {"UTF-8 whose second byte would pair with the quote as Shift-JIS",
       "A WL\"\xE3\x81\x82\"c\n",
       {},
       0,
       "trk 0A:      48 steps \"\"",
       {"0: FF 05 03 E3 81 82", "0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
      {"UTF-8 with -m",
       "A WL\"\xE3\x81\x82\"c\n",
       {"-m"},
       0,
       "trk 0A:      48 steps \"\"",
       {"0: FF 05 03 E3 81 82", "0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
      {"UTF-8 title without a quote byte",
       "A C1\"\xE6\x97\xA5\"c\n",
       {},
       0,
       "trk 0A:      48 steps \"\xE6\x97\xA5\"",
       {"0: FF 03 03 E6 97 A5", "0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
      {"Shift-JIS second byte 0x5C escapes nothing",
       "A WT\"\x95\\\"c\n",
       {},
       0,
       "trk 0A:      48 steps \"\"",
       {"0: FF 01 02 95 5C", "0: 90 3C 64", "47: 90 3C 00", "48: FF 2F 00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = compile_source(c.score, c.switches);
    EXPECT_EQ(r.status, c.status);
    // The last line is checked for both outcomes: the track's step count on success, the error on
    // failure.
    EXPECT_EQ(last_line(r), c.last_line);
    // A failed run has no events to compare, so it stops here. Index 1 below is the first track of
    // the score, as the conductor track comes before it.
    if (c.status != 0) continue;
    EXPECT_EQ(track_events(r, 1), c.track);
  }
}

}  // namespace
}  // namespace kantel_test
