// bar:beat:step from the time signatures of the file, in whatever track they
// stand, and per track in format 2.
#include <gtest/gtest.h>

#include <cstdio>

#include "dump_support.h"

namespace dump_test {
namespace {

// Events given at absolute steps are encoded as track bodies, dumped, and the positions printed
// for them compared with expected ones. timed_track turns steps into delta times through vlq_hex,
// and meter writes the time signatures. Empty text events mark the steps of interest, and the
// tests pick them out of the listing by their text, so signatures and ends of track never enter
// the comparison.
struct Timed {
  uint64_t step;
  std::string event;  // hex bytes after the delta time
};

// Builds the quantity from its last byte to its first: seven bits at a time, with the high bit set
// on all but the last. For 144 the low bits give 10, then the remaining 1 gives 81 in front: "81
// 10". Zero still yields one byte, 00.
std::string vlq_hex(uint64_t v) {
  std::string out;
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(v & 0x7F));
  out = buf;
  while (v >>= 7) {
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned>((v & 0x7F) | 0x80));
    out = buf + out;
  }
  return out;
}

// A track body of the events in step order, closed by an end of track.
std::string timed_track(const std::vector<Timed>& events) {
  std::string body;
  uint64_t at = 0;
  for (const Timed& e : events) {
    // Steps must not descend: the difference is unsigned, so an earlier step would wrap to a huge
    // delta. Equal steps are fine and give 00.
    body += vlq_hex(e.step - at) + " " + e.event + " ";
    at = e.step;
  }
  return body + "00 FF 2F 00";
}

// The denominator is passed as its power of two: meter(6, 3) is 6/8.
std::string meter(int num, int den_pow) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "FF 58 04 %02X %02X 18 08", num, den_pow);
  return buf;
}

constexpr const char* mark = "FF 01 00";  // an empty text event marks a step to look at

struct PositionCase {
  const char* what;
  int division;
  std::vector<Timed> meters;    // in track 1
  std::vector<Timed> others;    // meters in track 3
  // In ascending order, as they become one track body; positions holds one entry for each, in the
  // same order.
  std::vector<uint64_t> steps;  // marked in track 2
  std::vector<std::string> positions;
};

// A whole note is four times the division, and a beat is that over the denominator. At 48, 7/64
// has beats of 192 / 64 = 3 steps, so step 10 is three beats and one step in: 1:4:1. At division 2
// a 2/32 bar lasts half a step, so step 1 already opens bar 3.
const PositionCase position_cases[] = {
    {"no signature: 4/4",
     48,
     {},
     {},
     {0, 47, 48, 191, 192, 1000},
     {"1:1:0", "1:1:47", "1:2:0", "1:4:47", "2:1:0", "6:1:40"}},
    {"3/4", 48, {{0, meter(3, 2)}}, {}, {143, 144, 300}, {"1:3:47", "2:1:0", "3:1:12"}},
    {"6/8 counts eighths",
     48,
     {{0, meter(6, 3)}},
     {},
     {30, 143, 144},
     {"1:2:6", "1:6:23", "2:1:0"}},
    {"a change on a bar line",
     48,
     {{0, meter(3, 2)}, {288, meter(4, 2)}},
     {},
     {287, 288, 480},
     {"2:3:47", "3:1:0", "4:1:0"}},
    {"a change within a bar starts a new bar",
     48,
     {{72, meter(2, 2)}},
     {},
     {71, 72, 168, 169},
     {"1:2:23", "2:1:0", "3:1:0", "3:1:1"}},
    {"the last of two signatures at one step wins",
     48,
     {{0, meter(3, 2)}, {0, meter(2, 2)}},
     {},
     {96},
     {"2:1:0"}},
    {"a signature in a later track counts", 48, {}, {{0, meter(3, 2)}}, {144}, {"2:1:0"}},
    {"signatures of two tracks merge by step",
     48,
     {{0, meter(3, 2)}},
     {{144, meter(2, 2)}},
     {240, 288},
     {"3:1:0", "3:2:0"}},
    {"a beat of three steps (7/64)", 48, {{0, meter(7, 6)}}, {}, {10, 21}, {"1:4:1", "2:1:0"}},
    {"beats shorter than a step (2/32 at division 2)",
     2,
     {{0, meter(2, 5)}},
     {},
     {1, 2},
     {"3:1:0", "5:1:0"}},
    {"a zero numerator is ignored", 48, {{0, meter(0, 2)}}, {}, {192}, {"2:1:0"}},
};

TEST(DumpPositions, FollowTheTimeSignatures) {
  for (const PositionCase& c : position_cases) {
    SCOPED_TRACE(c.what);
    std::vector<Timed> marks;
    for (uint64_t s : c.steps)
      marks.push_back({s, mark});
    // The marks stand between the two tracks of signatures, so a signature from track 3 must
    // already count while track 2 is listed.
    DumpResult r = dump(
        smf(1, c.division, {timed_track(c.meters), timed_track(marks), timed_track(c.others)}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got;
    for (const ListedEvent& e : listed_events(r.out))
      if (e.text == "text \"\"") got.push_back(e.position);
    EXPECT_EQ(got, c.positions);
  }
}

TEST(DumpPositions, EachTrackOfAFormat2FileKeepsItsOwnMeter) {
  // Step 144 is a full 3/4 bar in the first track but only three beats of the default 4/4 in the
  // second, hence 2:1:0 and 1:4:0.
  DumpResult r =
      dump(smf(2, 48, {timed_track({{0, meter(3, 2)}, {144, mark}}), timed_track({{144, mark}})}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> got;
  for (const ListedEvent& e : listed_events(r.out))
    if (e.text == "text \"\"") got.push_back(e.position);
  EXPECT_EQ(got, (std::vector<std::string>{"2:1:0", "1:4:0"}));
}

TEST(DumpPositions, StepsBeyondThirtyTwoBitsStayExact) {
  // Twenty deltas of the largest quantity (2^28 - 1) add up past 2^32.
  std::string body;
  for (int i = 0; i < 20; ++i)
    body += "FF FF FF 7F FF 01 00 ";
  DumpResult r = dump(smf(0, 48, {body + "00 FF 2F 00"}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<ListedEvent> ev = listed_events(r.out);
  ASSERT_EQ(ev.size(), 21u);
  // The 64-bit operand keeps the product from overflowing; a step counter of 32 bits would show
  // 1073741804 instead.
  uint64_t last = 20 * ((uint64_t{1} << 28) - 1);  // 5368709100 steps
  EXPECT_EQ(ev[19].step, std::to_string(last));
  // 192 steps per bar: 27962026 bars and 108 steps.
  EXPECT_EQ(ev[19].position, "27962027:3:12");
}

}  // namespace
}  // namespace dump_test
