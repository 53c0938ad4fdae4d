/*
 * Checks the list that gathers tempo and time signature events from the tracks and the pass that
 * turns it into conductor track bytes. Events go in with cond_append in any step order; cond_write
 * puts them in order, keeps a base tempo, a sweep offset and a stack of saved tempos while going
 * through them, and empties the list. The two arithmetic helpers for tempo and time signature
 * bytes are tested on their own first.
 */
#include "midi/conductor.h"

#include <gtest/gtest.h>

#include "stream_hex.h"

namespace kantel {
namespace {

// The result is 60,000,000 * 100 / (tempo * xtempo), rounded to the nearest microsecond and held
// to the three bytes a tempo event has room for. Tempo 7 at 100% gives 8571428.57, so 8571429;
// tempo 3 would give 20,000,000, which is above 0xFFFFFF.
TEST(TempoToUsec, ScalesRoundsAndCaps) {
  struct Case {
    int16_t tempo;
    int16_t xtempo;
    uint32_t usec;
  } cases[] = {
      {120, 100, 500000},                         // 07 A1 20
      {119, 100, 504202},                         // 504201.68 rounds up
      {7, 100, 8571429},                          // 8571428.57
      {1536, 100, 39063},                         // exactly 39062.5: halves go up
      {120, 50, 1000000},                         // half speed
      {120, 200, 250000},    {4, 100, 15000000},  // still below 24 bits
      {3, 100, 0xFFFFFF},                         // 20,000,000 is capped
      {0, 100, 0xFFFFFF},                         // taken as 1
      {-40, 100, 0xFFFFFF},  {32767, 32767, 6},   // the largest product stays in 32 bits
      {120, 0, 0xFFFFFF},                         // a scale of 0 or below is the smallest scale
      {120, -100, 0xFFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tempo_to_usec(c.tempo, c.xtempo), c.usec) << c.tempo << " at " << c.xtempo << "%";
}

// A time signature event stores its denominator as a power of two, so 8 becomes 3. Values between
// powers round down (99 lies between 64 and 128, giving 6), and values below 1 give 0.
TEST(Log2Floor, CountsHalvings) {
  struct Case {
    int16_t x;
    int16_t result;
  } cases[] = {{-5, 0}, {0, 0}, {1, 0}, {2, 1},  {3, 1},
               {4, 2},  {7, 2}, {8, 3}, {99, 6}, {32767, 14}};
  for (const Case& c : cases)
    EXPECT_EQ(log2_floor(c.x), c.result) << c.x;
}

struct Ev {
  int16_t kind;
  int16_t value;
  int32_t step;
};

struct Written {
  std::string bytes;
  bool tempos_left_open;  // what cond_write returned
};

// Appends the events in the order given and writes the list.
Written write_list(const std::vector<Ev>& events, int16_t xtempo = 100) {
  WriterFixture f;
  cond_init(f.cond);
  for (const Ev& e : events)
    cond_append(f.cond, e.kind, e.value, e.step);
  bool left_open = cond_write(f.cond, f.w, *f.fp, xtempo);
  // Writing uses the list up, so a second pass would find no events.
  EXPECT_TRUE(f.cond.cond_list.empty());
  return {f.bytes(), left_open};
}

TEST(Conductor, AppendNumbersEventsInOrder) {
  ConductorList list;
  cond_init(list);
  cond_append(list, cond_tempo, 120, 48);
  cond_append(list, cond_pop, 0, 0);
  ASSERT_EQ(list.cond_list.size(), 2u);
  EXPECT_EQ(list.cond_list[0].seq, 0);
  EXPECT_EQ(list.cond_list[1].seq, 1);
  EXPECT_EQ(list.cond_list[1].kind, cond_pop);
  EXPECT_EQ(list.cond_list[0].step, 48);
}

// The order is by step, then offsets after the other kinds, then by running number. The t numbered
// 6 therefore goes before the offset numbered 1 at the same step, because an offset must be added
// to the base that the t sets.
TEST(Conductor, SortOrder) {
  ConductorEvent t_at0{5, cond_tempo, 120, 0};
  ConductorEvent t_at0_later{6, cond_tempo, 90, 0};
  ConductorEvent offset_at0{1, cond_tempo_offset, 3, 0};
  ConductorEvent offset_at0_later{2, cond_tempo_offset, 4, 0};
  ConductorEvent beat_at96{0, cond_time_signature, 404, 96};
  ConductorEvent before_start{9, cond_tempo_offset, 0, -5};
  // Each pair in the order it must be written, tested both ways round.
  std::pair<ConductorEvent, ConductorEvent> pairs[] = {
      {t_at0, t_at0_later},      {offset_at0, offset_at0_later},
      {t_at0, offset_at0},       {t_at0_later, offset_at0},
      {t_at0, beat_at96},        {offset_at0, beat_at96},
      {before_start, beat_at96}, {before_start, t_at0},
  };
  for (const auto& [first, second] : pairs) {
    EXPECT_TRUE(cond_before(first, second)) << first.seq << " before " << second.seq;
    EXPECT_FALSE(cond_before(second, first)) << second.seq << " after " << first.seq;
  }
  // An event must not come before itself: standard sorting needs a strict order.
  EXPECT_FALSE(cond_before(t_at0, t_at0));
}

// Every event is preceded by the distance from the one before, and a final 00 is left for the end
// of track. Steps 0, 48 and 200 give deltas 00, 30 and 81 18, the last being 152. In the case with
// the sweep, t( saves 120 + 5 = 125 and starts from 120 + 20 = 140 without the offset; t) makes
// 125 the base, so the later offset -3 gives 122.
TEST(Conductor, WritesSortedEventsWithTheirDeltas) {
  // A time signature is packed as numerator * 100 + denominator, so 308 is 3,8. For 400,4 the
  // value 40004 becomes -25532 in 16 bits: divided by 100 that is -255, whose low byte is 01, with
  // remainder -32, for which the exponent is 0.
  struct Case {
    const char* what;
    std::vector<Ev> events;
    const char* bytes;
  } cases[] = {
      {"an empty list writes the final delta only", {}, "00"},
      {"BT3,8", {{cond_time_signature, 308, 0}}, "00 FF 58 04 03 03 18 08 00"},
      {"BT4,4", {{cond_time_signature, 404, 0}}, "00 FF 58 04 04 02 18 08 00"},
      {"BT6,1", {{cond_time_signature, 601, 0}}, "00 FF 58 04 06 00 18 08 00"},
      {"BT400,4 wraps in 16 bits",
       {{cond_time_signature, -25532, 0}},
       "00 FF 58 04 01 00 18 08 00"},
      {"t120", {{cond_tempo, 120, 0}}, "00 FF 51 03 07 A1 20 00"},
      {"t120, later t+10",
       {{cond_tempo, 120, 0}, {cond_tempo_rel, 10, 96}},
       "00 FF 51 03 07 A1 20 60 FF 51 03 07 0A E2 00"},
      {"events of later tracks at earlier steps come first",
       {{cond_tempo, 90, 200}, {cond_time_signature, 404, 0}, {cond_tempo, 120, 48}},
       "00 FF 58 04 04 02 18 08 30 FF 51 03 07 A1 20 81 18 FF 51 03 0A 2C 2B 00"},
      {"two tempos at one step: the one appended later is in force",
       {{cond_tempo, 120, 0}, {cond_tempo, 90, 0}},
       "00 FF 51 03 07 A1 20 00 FF 51 03 0A 2C 2B 00"},
      {"a sweep's offset at the step of a t applies to the new base",
       {{cond_tempo_offset, 10, 0}, {cond_tempo, 120, 0}},
       "00 FF 51 03 07 A1 20 00 FF 51 03 07 0A E2 00"},
      {"t+10 before any tempo starts from 0", {{cond_tempo_rel, 10, 0}}, "00 FF 51 03 5B 8D 80 00"},
      {"a base of 0 or below is tempo 1",
       {{cond_tempo_rel, 10, 0}, {cond_tempo_rel, -20, 0}},
       "00 FF 51 03 5B 8D 80 00 FF 51 03 FF FF FF 00"},
      {"t( saves the tempo with its sweep offset; t) restores it as the base",
       {{cond_tempo, 120, 0},
        {cond_tempo_offset, 5, 0},
        {cond_push_rel, 20, 48},
        {cond_pop, 0, 96},
        {cond_tempo_offset, -3, 144}},
       "00 FF 51 03 07 A1 20 00 FF 51 03 07 53 00 30 FF 51 03 06 8A 1B "
       "30 FF 51 03 07 53 00 30 FF 51 03 07 81 1B 00"},
      {"t(60 sets a new base; t( alone keeps it",
       {{cond_tempo, 120, 0},
        {cond_push, 60, 0},
        {cond_push_rel, 0, 0},
        {cond_pop, 0, 0},
        {cond_pop, 0, 0}},
       "00 FF 51 03 07 A1 20 00 FF 51 03 0F 42 40 00 FF 51 03 0F 42 40 "
       "00 FF 51 03 0F 42 40 00 FF 51 03 07 A1 20 00"},
      {"pushes and pops match in step order across tracks",
       {{cond_pop, 0, 96}, {cond_tempo, 120, 0}, {cond_push, 60, 48}},
       "00 FF 51 03 07 A1 20 30 FF 51 03 0F 42 40 30 FF 51 03 07 A1 20 00"},
  };
  for (const Case& c : cases) {
    Written out = write_list(c.events);
    EXPECT_EQ(out.bytes, c.bytes) << c.what;
    EXPECT_FALSE(out.tempos_left_open) << c.what;
  }
}

TEST(Conductor, TempoScaleApplies) {
  EXPECT_EQ(write_list({{cond_tempo, 120, 0}}, 50).bytes, "00 FF 51 03 0F 42 40 00");
}

TEST(Conductor, SavedTemposLeftOverAreReported) {
  // The tempo saved by the push is still on the stack at the end. That is reported through the
  // return value only; the bytes are complete.
  Written out = write_list({{cond_tempo, 120, 0}, {cond_push, 60, 10}});
  EXPECT_EQ(out.bytes, "00 FF 51 03 07 A1 20 0A FF 51 03 0F 42 40 00");
  EXPECT_TRUE(out.tempos_left_open);
}

TEST(Conductor, PopWithoutSavedTempoStopsTheRun) {
  for (const std::vector<Ev>& events : std::vector<std::vector<Ev>>{
           {{cond_pop, 0, 0}},
           // The pop comes before the push in step order, though appended after it.
           {{cond_push, 100, 96}, {cond_pop, 0, 48}},
       }) {
    WriterFixture f;
    for (const Ev& e : events)
      cond_append(f.cond, e.kind, e.value, e.step);
    try {
      // The stack is empty when the pop's turn comes. In the second list the pop at step 48 is
      // handled before the push at step 96, so the order of appending does not help it.
      cond_write(f.cond, f.w, *f.fp, 100);
      ADD_FAILURE() << "no error";
    } catch (const Reported& r) {
      EXPECT_EQ(r.failure, MidiFailure::tempo_pop_without_push);
    }
  }
}

TEST(Conductor, ManyEventsKeepTheirOrder) {
  // More events than a 16-bit running number could tell apart.
  std::vector<Ev> events;
  for (int i = 0; i < 40000; ++i)
    events.push_back({cond_tempo_offset, 0, 0});
  // With no base tempo, offset 0 gives FF FF FF and offset 10 gives 5B 8D 80, so the last event
  // can be told from the rest. Number 40000 kept in 16 bits would be -25536 and would sort this
  // event ahead of the first ones.
  events.push_back({cond_tempo_offset, 10, 0});
  Written out = write_list(events);
  // The last offset appended is the one in force at the end.
  EXPECT_EQ(out.bytes.substr(out.bytes.size() - 20), "FF 51 03 5B 8D 80 00");
}

}  // namespace
}  // namespace kantel
