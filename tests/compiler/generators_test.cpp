// The envelope and LFO generators run directly: the steps they queue are
// replayed in time order onto the kind's running value, as the queue writes
// them, and compared with the values expected at each step of the note.
#include "compiler/generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "compiler/event_queue.h"
#include "midi/ctl_kind.h"
#include "support/compiler_parts.h"
#include "support/sweep_tables.h"

namespace kantel {
namespace {

int clamp_like_queue(int kind, int v) {
  if (kind == kind_tempo) return static_cast<int16_t>(v);
  return std::clamp(v, 0, kind == kind_bend ? 16383 : 127);
}

class Generators : public ::testing::Test {
 protected:
  kantel_test::CompilerParts parts;
  TrackCompiler& ctx = parts.compiler;

  void SetUp() override {
    ctx.track_state.kind_value.fill(-1);  // as at track start; the tempo offset stays 0
    ctx.track_state.kind_value[kind_tempo] = 0;
  }

  // One element: runs the generators that are switched on, as a note does.
  void run(int16_t gate, bool continuing) {
    for (int k = 0; k < kKinds; ++k) {
      if (ctx.sweeps.envelope_table[k][path_interval] != 0) envelope_step(ctx, gate, continuing, k);
      if (ctx.sweeps.lfo_table[k][lfo_depth] != 0) lfo_step(ctx, gate, continuing, k);
    }
  }

  // Writes every queued step of `kind`, earliest first (insertion order among
  // equal times), onto sweep_value; returns the value reached at each step.
  Points replay(int kind) {
    std::vector<QueuedEvent> steps, others;
    for (const QueuedEvent& e : queue_entries(ctx))
      (e.kind == kind ? steps : others).push_back(e);
    std::stable_sort(steps.begin(), steps.end(),
                     [](const QueuedEvent& a, const QueuedEvent& b) { return a.time < b.time; });
    queue_clear(ctx);
    for (const QueuedEvent& e : others)
      queue_add(ctx, e.kind, e.value, e.time);
    Points points;
    for (const QueuedEvent& e : steps) {
      int v = clamp_like_queue(kind, ctx.sweeps.sweep_value[kind] + e.value);
      ctx.sweeps.sweep_value[kind] = static_cast<int16_t>(v);
      points.emplace_back(e.time, v);
    }
    return points;
  }
};

TEST_F(Generators, VolumeEnvelopeRestartsAtEveryFreshNote) {
  // v100, FV4,0,4,-100, then c4 c4 (sounding 47 steps each).
  ctx.track_state.kind_value[kind_volume] = 100;
  ctx.sweeps.envelope_table[kind_volume] = make_path(4, 0, {{48, -100 * 128}});
  Points expected = ramp(0, 4, {100, 91, 83, 75, 66, 58, 50, 41, 33, 25, 16, 8});
  for (int note = 0; note < 2; ++note) {
    run(47, false);
    EXPECT_EQ(replay(kind_volume), expected) << "note " << note;
  }
}

struct LfoCase {
  const char* name;
  LfoTable lfo;
  Points expected;
};

TEST_F(Generators, PanLfoFollowsTheTriangle) {
  const std::vector<LfoCase> cases = {
      {"IP16,6,0,24", {16 * 128, 6, 0, 24, 0}, ramp(0, 6, {64, 80, 64, 48, 64, 80, 64, 48})},
      {"IP16,6,0,24,12", {16 * 128, 6, 0, 24, 12}, ramp(0, 6, {64, 69, 64, 48, 64, 80, 64, 48})},
      // A delay of 12: nothing moves before it, the first point one interval after it.
      {"IP16,6,12,24", {16 * 128, 6, 12, 24, 0}, ramp(0, 6, {64, 64, 64, 80, 64, 48, 64, 80})},
      // A negative depth falls first.
      {"IP-16,6,0,24", {-16 * 128, 6, 0, 24, 0}, ramp(0, 6, {64, 48, 64, 80, 64, 48, 64, 80})},
  };
  for (const LfoCase& c : cases) {
    ctx.track_state.kind_value[kind_pan] = 64;
    ctx.sweeps.lfo_table[kind_pan] = c.lfo;
    run(47, false);
    Points got = replay(kind_pan);
    // The delayed case leaves out the points where nothing changed.
    Points want;
    int last = -1;
    for (auto [t, v] : c.expected)
      if (t == 0 || v != last) want.emplace_back(t, last = v);
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST_F(Generators, TempoEnvelopeIsNotClamped) {
  // FT12,0,4,-100: tempo offsets go below zero.
  ctx.sweeps.envelope_table[kind_tempo] = make_path(12, 0, {{48, -100 * 16}});
  run(47, false);
  EXPECT_EQ(replay(kind_tempo), ramp(0, 12, {0, -25, -50, -75}));
}

struct ClampCase {
  const char* name;
  int16_t level;
  PathTable path;
  Points expected;
};

TEST_F(Generators, EnvelopeIsHeldWithinTheKindsRange) {
  const std::vector<ClampCase> cases = {
      // The start of 180 is held at 127 until the path comes back into range.
      {"v100 FV4,80,%8,-60", 100, make_path(4, 80 * 128, {{8, -60 * 128}}), {{0, 127}, {8, 120}}},
      {"v20 FV4,-30,%8,40",
       20,
       make_path(4, -30 * 128, {{8, 40 * 128}}),
       {{0, 0}, {4, 10}, {8, 30}}},
      // Levels past what 16 bits hold in scaled units stay at the top.
      {"v127 FV4,100,%8,100", 127, make_path(4, 100 * 128, {{8, 100 * 128}}), {{0, 127}}},
  };
  for (const ClampCase& c : cases) {
    ctx.track_state.kind_value[kind_volume] = c.level;
    ctx.sweeps.envelope_table[kind_volume] = c.path;
    run(47, false);
    EXPECT_EQ(replay(kind_volume), c.expected) << c.name;
  }
}

TEST_F(Generators, FinishedEnvelopeQueuesNothingMoreWhenContinued) {
  // v100, FV4,0,%8,-16 over c4&c4: the stages end at step 8.
  ctx.track_state.kind_value[kind_volume] = 100;
  ctx.sweeps.envelope_table[kind_volume] = make_path(4, 0, {{8, -16 * 128}});
  run(48, false);
  EXPECT_EQ(replay(kind_volume), (Points{{0, 100}, {4, 92}, {8, 84}}));
  run(47, true);
  EXPECT_TRUE(replay(kind_volume).empty());
}

TEST_F(Generators, TiedNotesContinueTheEnvelopeFromTheLastPoint) {
  // v100, FV4,0,2,-100 over c4&c4: the second note goes on down the same line.
  ctx.track_state.kind_value[kind_volume] = 100;
  ctx.sweeps.envelope_table[kind_volume] = make_path(4, 0, {{96, -100 * 128}});
  auto level_at = [](int t) { return (12800 - 12800 * t / 96) / 128; };
  run(48, false);
  Points first;
  for (int t = 0; t <= 48; t += 4)
    first.emplace_back(t, level_at(t));
  EXPECT_EQ(replay(kind_volume), first);
  run(47, true);
  Points second;
  for (int t = 4; t <= 44; t += 4)
    second.emplace_back(t, level_at(48 + t));
  EXPECT_EQ(replay(kind_volume), second);
}

// The pan of IP16,6,0,24 around 64 at phase t.
int pan_wave(int32_t t) {
  static constexpr int shape[4] = {0, 16, 0, -16};
  return 64 + shape[(t % 24) / 6];
}

TEST_F(Generators, TiedNotesContinueTheLfoFromItsLastComputedPoint) {
  // p64, IP16,6,0,24 over c4&c4: the first note computes up to phase 48 but
  // queues up to step 42; its last point (64, unchanged) is never queued, so
  // the second note's first step is 80 at its step 12.
  ctx.track_state.kind_value[kind_pan] = 64;
  ctx.sweeps.lfo_table[kind_pan] = {16 * 128, 6, 0, 24, 0};
  run(48, false);
  EXPECT_EQ(replay(kind_pan), ramp(0, 6, {64, 80, 64, 48, 64, 80, 64, 48}));
  run(47, true);
  EXPECT_EQ(replay(kind_pan), ramp(12, 6, {80, 64, 48, 64, 80, 64}));
}

TEST_F(Generators, LongTiedChainKeepsTheLfoOnItsWave) {
  // Two thousand tied notes carry the clock far past 32767 steps; every
  // queued point still lies on the wave at its phase.
  ctx.track_state.kind_value[kind_pan] = 64;
  ctx.sweeps.lfo_table[kind_pan] = {16 * 128, 6, 0, 24, 0};
  run(48, false);
  replay(kind_pan);
  for (int i = 0; i < 2000; ++i) {
    const int32_t origin = ctx.sweeps.gen[kind_pan].lfo_clock;
    run(48, true);
    Points got = replay(kind_pan);
    ASSERT_FALSE(got.empty()) << "element " << i;
    for (auto [t, v] : got)
      ASSERT_EQ(v, pan_wave(origin + t)) << "element " << i << " step " << t;
  }
  EXPECT_GT(ctx.sweeps.gen[kind_pan].lfo_clock, 80000);
}

TEST_F(Generators, FreshStartUnderAPendingSweepTakesBackTheEnvelopesShare) {
  // A sweep step of volume still waits far ahead; the envelope moved the
  // running value from 100 to 84. The next fresh note removes that share
  // again, so the sweep's steps go on from the level they started from.
  ctx.track_state.kind_value[kind_volume] = 100;
  ctx.sweeps.sweep_value[kind_volume] = 100;
  ctx.sweeps.envelope_table[kind_volume] = make_path(4, 0, {{8, -16 * 128}});
  queue_add(ctx, kind_volume, 5, 1000);
  run(47, false);
  const std::vector<QueuedEvent> queued = queue_entries(ctx);
  queue_clear(ctx);
  for (const QueuedEvent& e : queued) {
    if (e.time < 1000)
      ctx.sweeps.sweep_value[kind_volume] += e.value;
    else
      queue_add(ctx, e.kind, e.value, e.time);
  }
  ASSERT_EQ(ctx.sweeps.sweep_value[kind_volume], 84);
  envelope_step(ctx, 47, false, kind_volume);
  EXPECT_EQ(ctx.sweeps.sweep_value[kind_volume], 100);
}

TEST_F(Generators, FreshStartWithoutPendingStepsStartsFromTheLevel) {
  ctx.track_state.kind_value[kind_expression] = 90;
  ctx.sweeps.sweep_value[kind_expression] = 12;
  ctx.sweeps.lfo_table[kind_expression] = {10 * 128, 12, 0, 48, 0};
  run(47, false);
  EXPECT_EQ(replay(kind_expression), ramp(0, 12, {90, 100, 90, 80}));
}

TEST_F(Generators, UnsetKindStartsFromItsDefault) {
  // No "v" in the track: the envelope starts from the default volume 100.
  ctx.sweeps.envelope_table[kind_volume] = make_path(24, -10 * 128, {{48, 0}});
  run(47, false);
  EXPECT_EQ(replay(kind_volume), (Points{{0, 90}}));
  EXPECT_EQ(ctx.track_state.kind_value[kind_volume], 100);
}

TEST_F(Generators, RhythmModeNotesQueueOnlyTheStartingValue) {
  ctx.track_state.kind_value[kind_pan] = 64;
  ctx.sweeps.lfo_table[kind_pan] = {16 * 128, 6, 0, 24, 0};
  ctx.sweeps.envelope_table[kind_volume] = make_path(4, 0, {{48, -100 * 128}});
  run(0, false);
  EXPECT_EQ(replay(kind_pan), (Points{{0, 64}}));
  EXPECT_EQ(replay(kind_volume), (Points{{0, 100}}));
}

TEST_F(Generators, KindMinusOneResetsTheWorkingState) {
  ctx.track_state.kind_value[kind_volume] = 100;
  ctx.sweeps.envelope_table[kind_volume] = make_path(4, 0, {{96, -100 * 128}});
  ctx.sweeps.lfo_table[kind_pan] = {16 * 128, 6, 0, 24, 0};
  run(48, false);
  envelope_step(ctx, 0, false, -1);
  lfo_step(ctx, 0, false, -1);
  for (const GeneratorState& g : ctx.sweeps.gen) {
    EXPECT_EQ(g.env_level, 0);
    EXPECT_EQ(g.env_clock, 0);
    EXPECT_EQ(g.env_sent, 0);
    EXPECT_EQ(g.lfo_value, 0);
    EXPECT_EQ(g.lfo_clock, 0);
    EXPECT_EQ(g.lfo_sent, 0);
  }
}

// A generator hands its points to the queue in groups: bursts of many
// points, across several groups, come out whole and in order.
TEST_F(Generators, LongBurstsComeOutWhole) {
  // v100, FV1,0,%600,-100 over a gate of 599: a point at every step.
  ctx.track_state.kind_value[kind_volume] = 100;
  ctx.sweeps.envelope_table[kind_volume] = make_path(1, 0, {{600, -100 * 128}});
  // p64, IP16,1,0,24: the pan wave at every step.
  ctx.track_state.kind_value[kind_pan] = 64;
  ctx.sweeps.lfo_table[kind_pan] = {16 * 128, 1, 0, 24, 0};
  Points volume{{0, 100}}, pan{{0, 64}};
  for (int t = 1; t <= 599; ++t) {
    const int v = (12800 - 12800 * t / 600) / 128;
    if (v != volume.back().second) volume.emplace_back(t, v);
  }
  for (int t = 1; t < 500; ++t) {
    // The point queued at step t is the wave at phase t + 1 - 1 = t.
    const int phase = t % 24;
    int x = 4 * 16 * 128 * phase / 24;
    if (x > 3 * 16 * 128)
      x -= 4 * 16 * 128;
    else if (x > 16 * 128)
      x = 2 * 16 * 128 - x;
    const int v = (64 * 128 + x) / 128;
    if (v != pan.back().second) pan.emplace_back(t, v);
  }
  for (int k = 0; k < kKinds; ++k)
    if (k == kind_volume) envelope_step(ctx, 599, false, k);
  EXPECT_EQ(replay(kind_volume), volume);
  lfo_step(ctx, 500, false, kind_pan);
  EXPECT_EQ(replay(kind_pan), pan);
  EXPECT_GT(volume.size(), 90u);
  EXPECT_GT(pan.size(), 300u);
}

// Every point computed counts against the run's bound, across generators
// and notes; the point that goes over it ends the run.
TEST_F(Generators, PointsCountAgainstTheRunsBound) {
  auto switch_on = [this] {
    ctx.track_state.kind_value[kind_volume] = 100;
    ctx.sweeps.envelope_table[kind_volume] = make_path(1, 0, {{600, -100 * 128}});
    ctx.track_state.kind_value[kind_pan] = 64;
    ctx.sweeps.lfo_table[kind_pan] = {16 * 128, 1, 0, 24, 0};
  };
  switch_on();
  run(47, false);
  const int64_t one_note = ctx.sweeps.points;
  ASSERT_GT(one_note, 90);
  struct Case {
    const char* name;
    int64_t bound;
    int notes_that_pass;
  } cases[] = {
      {"three notes exactly", 3 * one_note, 3},
      {"one point short of three", 3 * one_note - 1, 2},
      {"one point short of one", one_note - 1, 0},
  };
  for (const Case& c : cases) {
    kantel_test::CompilerParts fresh;
    TrackCompiler& fc = fresh.compiler;
    fc.track_state.kind_value.fill(-1);
    fc.track_state.kind_value[kind_tempo] = 0;
    fc.run.limits.path_points = c.bound;
    fc.track_state.kind_value[kind_volume] = 100;
    fc.sweeps.envelope_table[kind_volume] = ctx.sweeps.envelope_table[kind_volume];
    fc.track_state.kind_value[kind_pan] = 64;
    fc.sweeps.lfo_table[kind_pan] = ctx.sweeps.lfo_table[kind_pan];
    int passed = 0;
    try {
      for (; passed < 4; ++passed) {
        envelope_step(fc, 47, false, kind_volume);
        lfo_step(fc, 47, false, kind_pan);
        queue_clear(fc);
      }
    } catch (const Fatal&) {
    }
    EXPECT_EQ(passed, c.notes_that_pass) << c.name;
  }
}

}  // namespace
}  // namespace kantel
