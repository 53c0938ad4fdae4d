// Note velocity: its level, automatic step and random spread, and the
// relative changes "(" and ")".
#include "commands/args.h"
#include "commands/channel_voice.h"

namespace kantel {

// "kr" range ["," shape]: the random spread applied at every note.
static void random_velocity(TrackCompiler& ctx) {
  TrackState& ts = ctx.track_state;
  int16_t form;
  ts.vel_rand_range = read_number(ctx.numbers(), form);
  ts.vel_rand_shape = skip_if(ctx.reader, ',') ? read_number(ctx.numbers(), form) : int16_t{1};
}

void cmd_velocity(TrackCompiler& ctx) {
  if (skip_if(ctx.reader, 'r')) return random_velocity(ctx);
  TrackState& ts = ctx.track_state;
  ts.velocity = read_level(ctx.numbers(), ts.velocity);
  if (ts.velocity == -1) diag(ctx, err_velocity_wrong);
  if (!skip_if(ctx.reader, ',')) {
    ts.vel_step = 0;
    return;
  }
  int16_t form;
  ts.vel_step = read_number(ctx.numbers(), form);
  if (skip_if(ctx.reader, ',')) ts.vel_bounce = read_number(ctx.numbers(), form);
}

// Adds `direction` times the amount to the velocity; no number means the
// step set by "V".
static void relative_velocity(TrackCompiler& ctx, int direction) {
  TrackState& ts = ctx.track_state;
  int16_t form;
  int16_t n = read_number(ctx.numbers(), form);
  if (form == form_omitted) n = ts.rel_vel_step;
  if (ctx.opt.opt_swap_velocity) direction = -direction;
  int16_t moved = static_cast<int16_t>(direction > 0 ? ts.velocity + n : ts.velocity - n);
  ts.velocity = clamp16(moved, 0, 127);
}

void cmd_velocity_up(TrackCompiler& ctx) {
  relative_velocity(ctx, 1);
}
void cmd_velocity_down(TrackCompiler& ctx) {
  relative_velocity(ctx, -1);
}

void cmd_rel_vel_step(TrackCompiler& ctx) {
  int16_t form;
  ctx.track_state.rel_vel_step = read_number(ctx.numbers(), form);
}

}  // namespace kantel
