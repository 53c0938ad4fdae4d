#include "compiler/inline_commands.h"

#include <cinttypes>
#include <cstdio>

#include "base/limits.h"
#include "compiler/diagnostics.h"
#include "compiler/message_table.h"
#include "compiler/numbers.h"
#include "midi/ctl_kind.h"

namespace kantel {

namespace {

constexpr size_t kMsgBufCapacity = 8192;  // bytes the pending console text holds

void move_octave(TrackCompiler& ctx, int by) {
  if (ctx.opt.opt_swap_octave) by = -by;
  ctx.track_state.octave = static_cast<int16_t>(ctx.track_state.octave + by);
}

}  // namespace

void append_msg(TrackCompiler& ctx, const std::string& text) {
  // Printing early changes nothing on the console: the text comes out in the
  // same order, only sooner.
  if (ctx.run.msg_buf.size() + text.size() >= kMsgBufCapacity) flush_msg(ctx.run);
  ctx.run.msg_buf += text;
}

void cmd_default_length(TrackCompiler& ctx) {
  ctx.track_state.def_length = read_length(ctx.numbers());
}
void cmd_octave_down(TrackCompiler& ctx) {
  move_octave(ctx, -1);
}
void cmd_octave_up(TrackCompiler& ctx) {
  move_octave(ctx, 1);
}

void cmd_state_line(TrackCompiler& ctx) {
  // A state line in a loop without end would flood the console.
  if (++ctx.track_state.state_lines > ctx.run.limits.state_lines) diag(ctx, err_state_lines);
  const TrackState& ts = ctx.track_state;
  const auto& kv = ts.kind_value;
  // The default length as a note value where it is one; in steps otherwise
  // (and for a length of 0, which is no note value).
  auto whole = static_cast<int16_t>(4 * ctx.dir.timebase);
  bool note_value = ts.def_length != 0 && whole % ts.def_length == 0;
  int length_shown = note_value ? whole / ts.def_length : ts.def_length;
  int32_t step = ctx.writer.cur_step;
  char line[512];
  std::snprintf(line, sizeof line,
                "\n --- H%d,%d @%d o%d v%d k%d E%d p%d BS%d(BW%d) q%d,%d Q%d l%s%d "
                "(%" PRId32 " step%s)\n        ",
                ts.bank_msb, ts.bank_lsb, ts.program, ts.octave, kv[kind_volume], ts.velocity,
                kv[kind_expression], kv[kind_pan], kv[kind_bend] / 128, kv[kind_bend], ts.gate_cut,
                ts.gate_min, ts.gate_ratio, note_value ? "" : "%", length_shown, step,
                step > 1 ? "s" : "");
  append_msg(ctx, line);
}

}  // namespace kantel
