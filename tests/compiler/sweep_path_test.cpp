// The path walk that goes on from where it stopped against the walk from the
// first stage, and the units of each kind against a plain division.
#include "compiler/sweep_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "midi/ctl_kind.h"

namespace kantel {
namespace {

// The path's point at t found the plain way: every stage looked at from the
// first, the first that holds t taken.
PathPoint walk_from_first(const PathTable& path, int32_t t) {
  int32_t start = 0;
  int32_t sum = 0;
  const int stages = path[path_stages];
  for (int i = 0; i < stages; ++i) {
    const int32_t length = path[path_length(i)];
    const int32_t end = start + length;
    const bool holds = t >= start && (t < end || (i == stages - 1 && t == end));
    if (length > 0 && holds)
      return {PathHit::inside, sum + path[path_change(i)] * (t - start) / length};
    sum += path[path_change(i)];
    start = end;
  }
  return {t > start ? PathHit::beyond : PathHit::none, 0};
}

// A path of random stages: lengths from `shortest` up, changes of either sign.
PathTable random_path(std::mt19937& rng, int shortest) {
  PathTable path{};
  const int stages = 1 + static_cast<int>(rng() % kMaxStages);
  path[path_stages] = static_cast<int16_t>(stages);
  for (int i = 0; i < stages; ++i) {
    // Stages of length 0 now and then: jumps, and a last stage that holds no time.
    const bool jump = rng() % 4 == 0;
    path[path_length(i)] =
        static_cast<int16_t>(jump ? 0 : shortest + static_cast<int>(rng() % 300));
    path[path_change(i)] = static_cast<int16_t>(static_cast<int>(rng() % 20001) - 10000);
  }
  return path;
}

TEST(PathWalk, FindsWhatTheWalkFromTheFirstStageFinds) {
  // Both the walk that goes on and path_offset, which walks afresh.
  struct Case {
    const char* name;
    int shortest;  // the shortest stage that is not a jump
  };
  // Stages of negative length move the start of the next stage back.
  for (const Case c : {Case{"lengths from 1", 1}, Case{"some lengths negative", -40}}) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    for (int n = 0; n < 300; ++n) {
      const PathTable path = random_path(rng, c.shortest);
      PathWalk walk(path);
      const int32_t interval = 1 + static_cast<int32_t>(rng() % 40);
      for (int32_t t = interval; t < 12000; t += interval) {
        const PathPoint want = walk_from_first(path, t);
        for (const PathPoint got : {walk.at(t), path_offset(path, t)}) {
          ASSERT_EQ(got.hit, want.hit) << "path " << n << " at " << t;
          if (want.hit == PathHit::inside) {
            ASSERT_EQ(got.offset, want.offset) << "at " << t;
          }
        }
      }
    }
  }
}

TEST(PathWalk, TheEndOfTheLastStageIsInsideAndTheStepAfterItBeyond) {
  PathTable path{};
  path[path_stages] = 2;
  path[path_length(0)] = 10;
  path[path_change(0)] = 100;
  path[path_length(1)] = 10;
  path[path_change(1)] = -50;
  PathWalk walk(path);
  EXPECT_EQ(walk.at(5).offset, 50);
  EXPECT_EQ(walk.at(10).offset, 100);  // the second stage's start
  const PathPoint end = walk.at(20);
  EXPECT_EQ(end.hit, PathHit::inside);
  EXPECT_EQ(end.offset, 50);
  EXPECT_EQ(walk.at(21).hit, PathHit::beyond);
}

TEST(KindUnits, AreTheScaledValueDividedTowardZero) {
  const int32_t values[] = {0,
                            1,
                            -1,
                            127,
                            128,
                            -127,
                            -128,
                            -129,
                            16383,
                            -16383,
                            15,
                            16,
                            -15,
                            -16,
                            -17,
                            32767,
                            -32768,
                            std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::min()};
  for (int k = 0; k < kKinds; ++k) {
    const KindUnits units(k);
    for (int32_t v : values)
      EXPECT_EQ(units(v), v / kind_scale[k]) << "kind " << k << ", value " << v;
  }
}

}  // namespace
}  // namespace kantel
