// Velocity and pan that change by themselves from note to note.
#include <algorithm>
#include <chrono>

#include "compiler/note_record.h"
#include "midi/ctl_kind.h"

namespace kantel {

namespace {

// One automatic step: past an edge of 0..127 the value goes the other way
// instead, and the step reverses (bounce) or stops. A step larger than the
// whole range would still leave it, so the result is held inside: it becomes
// a data byte of the file.
int16_t bounce_step(int16_t value, int16_t& step, int16_t bounce) {
  int next = value + step;
  if (next < 0 || next > 127) {
    next = value - step;
    step = bounce ? static_cast<int16_t>(-step) : 0;
  }
  return static_cast<int16_t>(std::clamp(next, 0, 127));
}

// 0..32767 from a generator seeded once per run: from "--seed" when given,
// so that a build can be repeated byte for byte, else from the time of day.
// The generator's sequence is fixed by the language standard, so a seed gives
// the same bytes everywhere, and every 32-bit seed gives a sequence of its own.
int random15(TrackCompiler& ctx) {
  if (!ctx.rng) {
    auto now = std::chrono::system_clock::now().time_since_epoch().count();
    auto seed = ctx.opt.seed ? *ctx.opt.seed : static_cast<uint32_t>(now);
    ctx.rng.emplace(static_cast<std::mt19937::result_type>(seed));
  }
  return static_cast<int>((*ctx.rng)() % 32768);
}

}  // namespace

void step_pan(TrackCompiler& ctx) {
  TrackState& ts = ctx.track_state;
  int16_t& pan = ts.kind_value[kind_pan];
  if (pan == -1) pan = kind_default[kind_pan];
  pan = bounce_step(pan, ts.pan_step, ts.pan_bounce);
  put_kind(ctx.writer, kind_pan, pan);
}

void step_velocity(TrackCompiler& ctx) {
  TrackState& ts = ctx.track_state;
  ts.velocity = bounce_step(ts.velocity, ts.vel_step, ts.vel_bounce);
}

int16_t spread_velocity(TrackCompiler& ctx, int16_t vel) {
  const int16_t r = ctx.track_state.vel_rand_range;
  const int16_t s = ctx.track_state.vel_rand_shape;
  auto x = static_cast<int16_t>(r * random15(ctx) / 32768.0);
  auto h = static_cast<int16_t>(static_cast<int16_t>(r * s) / 2);
  // The shape bends the spread towards small values; without a divisor
  // (a range of 1, or shape 0) the spread stays unshaped.
  int16_t d = x;
  if (h != 0)
    d = static_cast<int16_t>(x + static_cast<int16_t>(x * x) / h - static_cast<int16_t>(x * r) / h);
  if (static_cast<int>(random15(ctx) * 2 / 32768.0) == 0) d = static_cast<int16_t>(-d);
  return static_cast<int16_t>(std::clamp(vel + d, 0, 127));
}

}  // namespace kantel
