// Sub-part lines that follow each other with no Master Part line between
// them: the later line cannot go back in time, so it goes on where the
// sub-part is, rests and all; a Master Part line further on still moves the
// sub-part forward to it.
#include "notes_helpers.h"

namespace kantel_test {
namespace {

struct SubPartCase {
  const char* score;
  Events events;  // of track 1A
};

TEST(SubPartTime, ALineThatWouldGoBackKeepsThePendingRests) {
  const std::vector<SubPartCase> cases = {
      {"A c1\n1A e4 r4\n1A g2\n",
       {"0: 90 40 64", "47: 90 40 00", "96: 90 43 64", "191: 90 43 00", "192: FF 2F 00"}},
      {"A c1\n1A e2\n1A g2\n",
       {"0: 90 40 64", "95: 90 40 00", "96: 90 43 64", "191: 90 43 00", "192: FF 2F 00"}},
      {"A c1\n1A e4 r4\nA d4\n1A g4\n",
       {"0: 90 40 64", "47: 90 40 00", "192: 90 43 64", "239: 90 43 00", "240: FF 2F 00"}},
      {"A c4\n1A e2 r4\nA d4\n1A g4\n",
       {"0: 90 40 64", "95: 90 40 00", "144: 90 43 64", "191: 90 43 00", "192: FF 2F 00"}},
  };
  for (const auto& c : cases) {
    RunResult r = compile_source(c.score);
    ASSERT_EQ(r.status, 0) << c.score << r.console;
    EXPECT_EQ(track_events(r, 2), c.events) << c.score;
  }
}

}  // namespace
}  // namespace kantel_test
