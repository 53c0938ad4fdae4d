// A note's accidental, length, parameters and tie may stand on the track's
// next line, past the lines of other tracks: the readers that pass on what
// their last peek found must still see the next line's characters.
#include "notes_helpers.h"

namespace kantel_test {
namespace {

struct AcrossCase {
  const char* score;
  Events events;
};

TEST(NotesAcrossLines, TheRestOfANoteOnTheTracksNextLine) {
  const std::vector<AcrossCase> cases = {
      {"A c\nB d\nA +4\n", {"0: 90 3D 64", "47: 90 3D 00", "48: FF 2F 00"}},
      {"A c\nB d\nA +\nA +d\n",
       {"0: 90 3E 64", "47: 90 3E 00", "48: 90 3E 64", "95: 90 3E 00", "96: FF 2F 00"}},
      {"A c4\nB d\nA ,80\n", {"0: 90 3C 50", "47: 90 3C 00", "48: FF 2F 00"}},
      {"A c4\nB d\nA &\nA c4\n",
       {"0: 90 3C 64", "48: 90 3C 64", "95: 90 3C 00", "95: 90 3C 00", "96: FF 2F 00"}},
      {"A c4\nB d\nA ^8\n", {"0: 90 3C 64", "71: 90 3C 00", "72: FF 2F 00"}},
      {"A l8 c\nB d\nA .\n", {"0: 90 3C 64", "35: 90 3C 00", "36: FF 2F 00"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(track1(c.score), c.events) << c.score;
}

}  // namespace
}  // namespace kantel_test
