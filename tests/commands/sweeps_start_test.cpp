// The sweep generator run directly: its queued steps are replayed in time
// order onto the kind's running value and compared with the values expected
// at each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "commands/sweeps.h"
#include "compiler/event_queue.h"
#include "midi/ctl_kind.h"
#include "support/compiler_parts.h"
#include "support/sweep_tables.h"

namespace kantel {
namespace {

struct SweepCase {
  const char* name;
  int kind;
  int16_t level;  // kind_value before the sweep; -1 unset
  PathTable path;
  int32_t total;
  Points expected;
};

class Sweeps : public ::testing::Test {
 protected:
  kantel_test::CompilerParts parts;
  TrackCompiler& ctx = parts.compiler;

  Points replay(int kind) {
    std::vector<QueuedEvent> steps = queue_entries(ctx);
    std::stable_sort(steps.begin(), steps.end(),
                     [](const QueuedEvent& a, const QueuedEvent& b) { return a.time < b.time; });
    Points points;
    for (const QueuedEvent& e : steps) {
      EXPECT_EQ(e.kind, kind);
      int v = ctx.sweeps.sweep_value[kind] + e.value;
      if (kind != kind_tempo) v = std::clamp(v, 0, kind == kind_bend ? 16383 : 127);
      ctx.sweeps.sweep_value[kind] = static_cast<int16_t>(v);
      points.emplace_back(e.time, v);
    }
    queue_clear(ctx);
    return points;
  }
};

TEST_F(Sweeps, PathsGiveTheirValuesAtEveryStep) {
  const std::vector<SweepCase> cases = {
      {"v100 UV4,0,4,-100", kind_volume, 100, make_path(4, 0, {{48, -100 * 128}}), 48,
       ramp(0, 4, {100, 91, 83, 75, 66, 58, 50, 41, 33, 25, 16, 8, 0})},
      {"UB8,0,%24,2,%24,-2", kind_bend, -1, make_path(8, 0, {{24, 256}, {24, -256}}), 48,
       ramp(0, 8, {8192, 8277, 8362, 8448, 8363, 8278, 8192})},
      {"UP6,10,%24,0,%24,-20",
       kind_pan,
       -1,
       make_path(6, 1280, {{24, 0}, {24, -2560}}),
       48,
       {{0, 74}, {30, 69}, {36, 64}, {42, 59}, {48, 54}}},
      {"UT12,0,4,20", kind_tempo, 0, make_path(12, 0, {{48, 20 * 16}}), 48,
       ramp(0, 12, {0, 5, 10, 15, 20})},
      // A stage of length 0 jumps; the point of the jump is the next one computed.
      {"v100 UV8,0,%0,-50,%16,0",
       kind_volume,
       100,
       make_path(8, 0, {{0, -50 * 128}, {16, 0}}),
       16,
       {{0, 100}, {8, 50}}},
      // A start beyond the range is clamped, and the line is followed from there.
      {"v100 UV4,80,%8,-60",
       kind_volume,
       100,
       make_path(4, 80 * 128, {{8, -60 * 128}}),
       8,
       {{0, 127}, {8, 120}}},
      {"v127 UV4,100,%8,100",
       kind_volume,
       127,
       make_path(4, 100 * 128, {{8, 100 * 128}}),
       8,
       {{0, 127}}},
      // Longer than a 16-bit time reaches: every point keeps its own step.
      {"v0 UV6000,0,%30000,100,%30000,-100", kind_volume, 0,
       make_path(6000, 0, {{30000, 100 * 128}, {30000, -100 * 128}}), 60000,
       ramp(0, 6000, {0, 20, 40, 60, 80, 100, 80, 60, 40, 20, 0})},
  };
  for (const SweepCase& c : cases) {
    ctx.track_state.kind_value.fill(-1);
    ctx.track_state.kind_value[kind_tempo] = 0;
    ctx.track_state.kind_value[c.kind] = c.level;
    ctx.sweeps.sweep_table[c.kind] = c.path;
    start_sweep(ctx, c.total, c.kind);
    EXPECT_EQ(replay(c.kind), c.expected) << c.name;
  }
}

TEST_F(Sweeps, StartTakesTheLevelAndForgetsTheGeneratorsShares) {
  ctx.track_state.kind_value.fill(-1);
  ctx.sweeps.sweep_value[kind_volume] = 33;
  GeneratorState& g = ctx.sweeps.gen[kind_volume];
  g.env_end = g.env_base = g.lfo_end = g.lfo_base = 999;
  ctx.sweeps.sweep_table[kind_volume] = make_path(4, 0, {{8, 0}});
  start_sweep(ctx, 8, kind_volume);
  EXPECT_EQ(ctx.track_state.kind_value[kind_volume], kind_default[kind_volume]);
  EXPECT_EQ(ctx.sweeps.sweep_value[kind_volume], 100);
  EXPECT_EQ(g.env_end, 0);
  EXPECT_EQ(g.env_base, 0);
  EXPECT_EQ(g.lfo_end, 0);
  EXPECT_EQ(g.lfo_base, 0);
  EXPECT_EQ(replay(kind_volume), (Points{{0, 100}}));
}

}  // namespace
}  // namespace kantel
