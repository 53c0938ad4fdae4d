// The LFO's wave carried from point to point against the triangle computed
// afresh at every phase.
#include "compiler/lfo_wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

namespace kantel {
namespace {

// The triangle at phase t, worked out whole: the product and the division
// in 64 bits, folded, then scaled within the fade-in.
int32_t triangle_at(const LfoTable& l, int32_t t) {
  // At depth 32767 and period 32767 the product below passes four thousand million, more than 32
  // bits hold.
  const int64_t depth = l[lfo_depth];
  const int32_t period = l[lfo_period];
  const int32_t ramp = l[lfo_fade] + l[lfo_interval];
  // With depth 2048 and period 24, phases 6, 12 and 18 give 2048, 4096 and 6144, which fold to
  // 2048, 0 and -2048. Absolute values let a negative depth fold as the mirror image.
  int64_t x = 4 * depth * (t % period) / period;
  if (std::abs(x) > 3 * std::abs(depth))
    x -= 4 * depth;
  else if (std::abs(x) > std::abs(depth))
    x = 2 * depth - x;
  // Scaling comes after the fold, and both divisions drop their fractions, so the order counts:
  // depth 2048, period 24, interval 6, fade 12 at t = 6 gives 2048 * 6 / 18 = 682.
  if (t < ramp) x = x * t / ramp;
  return static_cast<int32_t>(x);
}

void expect_wave(const LfoTable& l, int32_t first, int points) {
  LfoWave wave(l, first);
  int32_t t = first;
  for (int i = 0; i < points; ++i, t += l[lfo_interval]) {
    // The first point tests the constructor's own offset, before any step.
    if (i > 0) wave.advance();
    ASSERT_EQ(wave.offset(), triangle_at(l, t))
        << "depth " << l[lfo_depth] << " interval " << l[lfo_interval] << " period "
        << l[lfo_period] << " fade " << l[lfo_fade] << " from " << first << " at " << t;
  }
}

TEST(LfoWave, FollowsTheTriangleAtEveryPoint) {
  struct Case {
    const char* name;
    LfoTable l;  // depth, interval, delay, period, fade
  } cases[] = {
      {"quarter steps", {16 * 128, 6, 0, 24, 0}},
      {"a fade-in", {16 * 128, 6, 0, 24, 12}},
      {"a negative depth", {-16 * 128, 6, 0, 24, 0}},
      {"the interval a whole period", {500, 48, 0, 48, 0}},
      {"the interval past a period", {500, 50, 0, 48, 7}},
      {"a period of one step", {300, 1, 0, 1, 0}},
      {"a period the interval does not divide", {-1000, 7, 0, 100, 40}},
      {"the widest depth and period", {32767, 1, 0, 32767, 0}},
      {"the most negative depth", {-32768, 3, 0, 32767, 32767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t first : {1, 2, 23, 24, 25, 48, 32767, 1000000})
      expect_wave(c.l, first, 400);
  }
}

TEST(LfoWave, FollowsTheTriangleForRandomWaves) {
  std::mt19937 rng(26);
  // Both ends are included.
  auto between = [&rng](int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
  };
  for (int n = 0; n < 3000; ++n) {
    LfoTable l{};
    l[lfo_depth] = static_cast<int16_t>(between(-32768, 32767));
    // Interval and period start at 1: a zero period would divide by zero in triangle_at.
    l[lfo_interval] = static_cast<int16_t>(rng() % 2 ? between(1, 40) : between(1, 32767));
    l[lfo_period] = static_cast<int16_t>(rng() % 2 ? between(1, 200) : between(1, 32767));
    l[lfo_fade] = static_cast<int16_t>(rng() % 2 ? 0 : between(0, 32767));
    const int32_t first = rng() % 2 ? between(1, 100) : between(1, 1 << 24);
    expect_wave(l, first, 60);
    // A failed ASSERT leaves only expect_wave, so without this check the remaining waves would
    // still run.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kantel
