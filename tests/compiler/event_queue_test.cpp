// The queue of timed events, written into a track stream of its own.
#include "compiler/event_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "compiler/track_time.h"
#include "midi/ctl_kind.h"
#include "support/compiler_parts.h"
#include "support/midi_decoder.h"

namespace kantel {
namespace {

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.writer.fp = fp.get();
    reset_writer(ctx.writer);
    put_delta(ctx.writer, *fp, 0);  // a track stream always ends with a pending delta
  }
  // The bytes written so far.
  std::string bytes() const {
    return kantel_test::hex(std::vector<uint8_t>(fp->buf.begin(), fp->buf.begin() + fp->end));
  }
  // Lets `span` steps pass from the pending delta on, as a rest does.
  void rest(int32_t span) {
    int32_t carried = withdraw_delta(ctx.writer, *fp);
    put_time(ctx, pass_time(ctx, carried, span));
  }

  kantel_test::CompilerParts parts;
  TrackCompiler& ctx = parts.compiler;
  MFilePtr fp = mf_open_mem();
};

TEST_F(QueueTest, EntriesDueTogetherComeInTheOrderAdded) {
  ctx.sweeps.sweep_value[kind_volume] = 100;
  ctx.sweeps.sweep_value[kind_pan] = 64;
  queue_add(ctx, kind_volume, 10, 5);
  queue_add(ctx, kind_pan, 3, 5);
  queue_add(ctx, kind_volume, -20, 2);
  rest(10);
  // Volume 80 at 2, then volume 90 and pan 67 at 5 (the second with a zero delta), then 5 more.
  EXPECT_EQ(bytes(), "02 B0 07 50 03 07 5A 00 0A 43 05");
  EXPECT_EQ(ctx.writer.cur_step, 10);
  EXPECT_TRUE(queue_empty(ctx));
}

TEST_F(QueueTest, EntriesBeyondTheSpanMoveCloser) {
  ctx.sweeps.sweep_value[kind_volume] = 100;
  queue_add(ctx, kind_volume, 1, 30);
  rest(10);
  rest(10);
  EXPECT_EQ(bytes(), "14");  // both rests in one delta of 20
  ASSERT_EQ(queue_size(ctx), 1u);
  EXPECT_EQ(queue_entries(ctx)[0].time, 10);
  rest(10);
  EXPECT_EQ(bytes(), "1E B0 07 65 00");
}

TEST_F(QueueTest, StepsAreHeldInTheRangeOfTheirKind) {
  ctx.sweeps.sweep_value[kind_bend] = 16000;
  ctx.sweeps.sweep_value[kind_expression] = 5;
  ctx.sweeps.sweep_value[kind_tempo] = 5;
  queue_add(ctx, kind_bend, 1000, 1);
  queue_add(ctx, kind_expression, -20, 2);
  queue_add(ctx, kind_tempo, -20, 3);
  rest(4);
  EXPECT_EQ(bytes(), "01 E0 7F 7F 01 B0 0B 00 02");
  EXPECT_EQ(ctx.sweeps.sweep_value[kind_bend], 16383);
  EXPECT_EQ(ctx.sweeps.sweep_value[kind_expression], 0);
  EXPECT_EQ(ctx.sweeps.sweep_value[kind_tempo], -15);  // the tempo offset is not bounded
}

TEST_F(QueueTest, TempoStepTakesNoTimeInTheTrack) {
  ctx.sweeps.sweep_value[kind_volume] = 100;
  queue_add(ctx, kind_tempo, 4, 2);
  queue_add(ctx, kind_volume, 1, 6);
  rest(8);
  EXPECT_EQ(bytes(), "06 B0 07 65 02");
  EXPECT_EQ(ctx.sweeps.sweep_value[kind_tempo], 4);
  ASSERT_EQ(ctx.conductor.cond_list.size(), 1u);
  EXPECT_EQ(ctx.conductor.cond_list[0].kind, cond_tempo_offset);
  EXPECT_EQ(ctx.conductor.cond_list[0].value, 4);
  EXPECT_EQ(ctx.conductor.cond_list[0].step, 2);
}

TEST_F(QueueTest, DueStepsBeforeTheNoteOnSkipValuesAlreadySent) {
  ctx.sweeps.sweep_value[kind_volume] = 100;
  cc_changed(ctx.writer, 7, 100);
  queue_add(ctx, kind_volume, 0, 0);  // the writer already sent 100
  queue_add(ctx, kind_pan, 64, 0);
  hold_add(ctx, 60, 0, 0);
  hold_to_queue(ctx);
  apply_due(ctx);
  EXPECT_EQ(bytes(), "00 B0 0A 40 00");
  // The note end due now stays for the note's gate; a raw step is written even when unchanged.
  queue_add(ctx, kind_volume, 0, 3);
  rest(5);
  EXPECT_EQ(bytes(), "00 B0 0A 40 00 90 3C 00 03 B0 07 64 02");
}

TEST_F(QueueTest, ReleasesEndEveryNoteOnceAndKeepTheSteps) {
  hold_add(ctx, 60, 0, 30);
  queue_add(ctx, kind_volume, 1, 40);
  hold_add(ctx, 62, 0, 20);
  hold_to_queue(ctx);
  hold_add(ctx, 64, 50, 10);
  tied_add(ctx, 67, 0);
  release_held(ctx);
  release_queued(ctx);
  release_tied(ctx);
  EXPECT_EQ(bytes(), "00 80 40 32 00 90 3C 00 00 3E 00 00 43 00 00");
  EXPECT_TRUE(ctx.queues.hold_table.empty());
  EXPECT_TRUE(ctx.queues.tied_offs.empty());
  ASSERT_EQ(queue_size(ctx), 1u);
  EXPECT_EQ(queue_entries(ctx)[0].kind, kind_volume);
  // Time passing afterwards does not end the released notes a second time.
  ctx.sweeps.sweep_value[kind_volume] = 100;
  rest(50);
  EXPECT_EQ(bytes(), "00 80 40 32 00 90 3C 00 00 3E 00 00 43 00 28 B0 07 65 0A");
}

TEST_F(QueueTest, OverdueEntryIsWrittenAtOnceNeverWithANegativeDelta) {
  hold_add(ctx, 60, 0, -5);
  hold_to_queue(ctx);
  rest(10);
  EXPECT_EQ(bytes(), "00 90 3C 00 0A");
}

TEST_F(QueueTest, QueueGrowsPastItsInitialCapacity) {
  for (int i = 0; i < 3000; ++i)
    queue_add(ctx, kind_volume, 0, static_cast<int16_t>(3000 - i));
  queue_add(ctx, kind_pan, 0, 1);
  EXPECT_EQ(queue_size(ctx), 3001u);
  const QueueEntry& first = earliest(ctx);  // the first of the two entries due at 1
  EXPECT_EQ(first.kind, kind_volume);
  EXPECT_EQ(queue_time(ctx, first), 1);
  EXPECT_TRUE(queue_has_kind(ctx, kind_pan));
  EXPECT_FALSE(queue_has_kind(ctx, kind_bend));
}

TEST_F(QueueTest, ManyEntriesComeByTimeThenInTheOrderAdded) {
  // Steps, note ends and tempo steps over a few due times, added out of time
  // order; the value of each names its place in the order of adding.
  std::vector<std::pair<int32_t, int>> expected;  // (due step, index)
  for (int i = 0; i < 3000; ++i) {
    const auto time = static_cast<int16_t>((i * 7) % 5 * 3);
    const auto value = static_cast<int16_t>(i);
    if (i % 4 == 0) {
      hold_add(ctx, value, 0, time);
      hold_to_queue(ctx);
    } else {
      queue_add(ctx, i % 4 == 1 ? kind_tempo : kind_volume, value, time);
    }
    expected.emplace_back(time, i);
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<int32_t, int>> written;
  int32_t remaining = 100;
  while (!queue_empty(ctx)) {
    const QueueEntry& e = earliest(ctx);
    written.emplace_back(static_cast<int32_t>(ctx.writer.cur_step + queue_time(ctx, e)), e.value);
    process_entry(ctx, e, nullptr, remaining);
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(remaining, 100 - 12);
}

TEST_F(QueueTest, StepsDueNowAmongManyAreWrittenInTheOrderAdded) {
  // Expression, pan and volume by turns, each step one higher than the last
  // of its kind; a fifth wait one step, note ends due now stay for the gate.
  std::string expected = "00";
  std::array<int, 3> level{};
  for (int i = 0; i < 300; ++i) {
    const int kind = i % 3;
    if (i % 5 == 4) {
      queue_add(ctx, kind, 1, 1);
    } else if (i % 7 == 6) {
      hold_add(ctx, 60, 0, 0);
      hold_to_queue(ctx);
    } else {
      queue_add(ctx, kind, 1, 0);
      char event[16];
      std::snprintf(event, sizeof event, "%s %02X %02X 00", expected == "00" ? " B0" : "",
                    kind_number[kind], ++level[kind]);
      expected += event;
    }
  }
  apply_due(ctx);
  EXPECT_EQ(bytes(), expected);
  const std::vector<QueuedEvent> left = queue_entries(ctx);
  EXPECT_EQ(left.size(), 60u + 34u);
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](const QueuedEvent& e) {
    return e.kind == -1 ? e.time == 0 : e.time == 1;
  }));
}

TEST_F(QueueTest, OverdueStepIsLeftForTheGateByTheStepsDueNow) {
  ctx.sweeps.sweep_value[kind_volume] = 100;
  queue_add(ctx, kind_pan, 64, 0);
  queue_add(ctx, kind_volume, 1, -3);
  queue_add(ctx, kind_pan, 1, 0);
  apply_due(ctx);
  EXPECT_EQ(bytes(), "00 B0 0A 40 00 0A 41 00");
  rest(2);
  EXPECT_EQ(bytes(), "00 B0 0A 40 00 0A 41 00 07 65 02");
}

TEST_F(QueueTest, DeltaBeyondTheFileFormatIsAnError) {
  put_time(ctx, kMaxDeltaTime);
  EXPECT_EQ(bytes(), "00 FF FF FF 7F");
  ctx.reader.state.line_no = 3;
  try {
    put_time(ctx, int64_t{kMaxDeltaTime} + 1);
    FAIL() << "no error";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.text, "ERROR!  time between two events is too long in line 3.\n");
  }
  EXPECT_EQ(bytes(), "00 FF FF FF 7F");  // nothing of it was written
}

// A step that falls due while time passes is written with the time since
// the event before it: beyond what a delta or the track can hold, the run
// ends and nothing of the step is written.
TEST_F(QueueTest, AStepBeyondWhatADeltaOrTheTrackHoldsIsAnError) {
  struct Case {
    const char* name;
    int32_t pending;   // the time already passed, not yet written
    int32_t at_step;   // the track's end before it
    const char* text;  // the message
  } cases[] = {
      {"a delta too long", kMaxDeltaTime - 5, 0,
       "ERROR!  time between two events is too long in line 3.\n"},
      {"a track too long", 100, std::numeric_limits<int32_t>::max() - 105,
       "ERROR!  track is too long in line 3.\n"},
  };
  for (const Case& c : cases) {
    kantel_test::CompilerParts case_parts;
    TrackCompiler& tc = case_parts.compiler;
    MFilePtr stream = mf_open_mem();
    tc.writer.fp = stream.get();
    reset_writer(tc.writer);
    tc.writer.cur_step = c.at_step;
    put_delta(tc.writer, *stream, 0);
    tc.sweeps.sweep_value[kind_volume] = 100;
    tc.reader.state.line_no = 3;
    queue_add(tc, kind_volume, 1, 10);
    const int32_t carried = withdraw_delta(tc.writer, *stream) + c.pending;
    try {
      pass_time(tc, carried, 20);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Fatal& f) {
      EXPECT_EQ(f.text, c.text) << c.name;
    }
    // The stream holds the delta withdrawn and nothing after it.
    EXPECT_EQ(stream->end, 1u) << c.name;
    EXPECT_EQ(mf_pos(*stream), 0) << c.name;
    EXPECT_EQ(tc.writer.cur_step, c.at_step) << c.name;
  }
}

}  // namespace
}  // namespace kantel
