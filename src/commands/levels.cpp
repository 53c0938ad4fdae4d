// The level commands: volume, expression, pan and channel pressure, which set
// a controller kind to a value 0..127 given plainly or relative to the
// current one.
#include "commands/args.h"
#include "commands/channel_voice.h"
#include "commands/texts.h"
#include "compiler/event_queue.h"
#include "compiler/lint.h"
#include "midi/ctl_kind.h"

namespace kantel {

int16_t read_level(const NumberParts& parts, int16_t current) {
  int16_t form;
  int16_t value = read_number(parts, form);
  if (form == form_omitted) return -1;
  if (form != form_plain) value = static_cast<int16_t>(current + value);
  if (parts.lint) lint_level(*parts.lint, value);
  return clamp16(value, 0, 127);
}

int16_t read_level_keep(const NumberParts& parts, int16_t current) {
  int16_t level = read_level(parts, current);
  return level == -1 ? current : level;
}

void level_command(TrackCompiler& ctx, int kind, ErrorCode error) {
  int16_t& level = ctx.track_state.kind_value[kind];
  if (level == -1) level = kind_default[kind];
  int16_t old = level;
  level = read_level(ctx.numbers(), old);
  if (level == -1) {
    if (error != err_none) diag(ctx, error);
    level = 2;  // a pan without a number
  }
  // A sweep of this kind in progress continues from the moved level.
  int16_t& swept = ctx.sweeps.sweep_value[kind];
  swept = static_cast<int16_t>(swept + level - old);
  if (kind == kind_pressure) {
    put_press(ctx.writer, level);
    return;
  }
  // While entries of the kind are pending, they carry the change.
  if (!queue_has_kind(ctx, kind)) put_kind(ctx.writer, kind, level);
}

void cmd_volume(TrackCompiler& ctx) {
  level_command(ctx, kind_volume, err_volume_wrong);
}

void cmd_expression(TrackCompiler& ctx) {
  if (skip_if(ctx.reader, 'E')) return cmd_exclusive(ctx, false);
  if (skip_if(ctx.reader, 'X')) return cmd_exclusive(ctx, true);
  level_command(ctx, kind_expression, err_expression_wrong);
}

void cmd_pan(TrackCompiler& ctx) {
  level_command(ctx, kind_pan, err_none);
  TrackState& ts = ctx.track_state;
  if (!skip_if(ctx.reader, ',')) {
    ts.pan_step = 0;
    return;
  }
  int16_t form;
  ts.pan_step = read_number(ctx.numbers(), form);
  if (skip_if(ctx.reader, ',')) ts.pan_bounce = read_number(ctx.numbers(), form);
}

void cmd_pressure(TrackCompiler& ctx) {
  level_command(ctx, kind_pressure, err_channel_press_wrong);
}

}  // namespace kantel
