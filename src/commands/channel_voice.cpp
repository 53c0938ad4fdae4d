// Channel, program and bank, free control changes, sustain, the controller
// cache reset and the key-off velocity.
#include "commands/channel_voice.h"

#include "commands/args.h"
#include "commands/texts.h"
#include "compiler/lint.h"

namespace kantel {

void cmd_channel(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = read_number(ctx.numbers(), form);
  // Channels count round in both directions: C17 is C1, and C0 (or a
  // missing number, which reads as 0) is C16, so the file never gets a
  // channel outside 0..15.
  int16_t channel = static_cast<int16_t>(static_cast<int16_t>(n - 1) % 16);
  if (channel < 0) channel = static_cast<int16_t>(channel + 16);
  ctx.writer.channel = channel;
  if (ctx.lint) lint_channel(*ctx.lint, n);
  read_title(ctx.reader, ctx.writer, ctx.track_state.track_title);
  // The new channel's first events carry their status, values and selections.
  reset_writer(ctx.writer);
}

void cmd_program(TrackCompiler& ctx) {
  TrackState& ts = ctx.track_state;
  int16_t form;
  int16_t n = read_given(ctx.numbers(), form, err_program_change_wrong,
                         "a program number, as in @40, or an offset, as in @+1");
  if (form != form_plain) {
    ts.program_offset = n;
    return;
  }
  ts.program = data_byte(ctx.reader, static_cast<int16_t>(n + ts.program_offset), "@");
  if (ctx.lint) lint_program(*ctx.lint);
  if (ctx.writer.mute) return;
  program_change(ctx.writer, ts.program, false);
  put_delta(ctx.writer, *ctx.writer.fp, 0);
}

void cmd_bank(TrackCompiler& ctx) {
  TrackState& ts = ctx.track_state;
  ts.bank_msb = read_plain(ctx.numbers(), err_bank_select_wrong);
  expect_comma(ctx.reader, err_bank_select_wrong);
  ts.bank_lsb = read_plain(ctx.numbers(), err_bank_select_wrong);
  ts.bank_msb = data_byte(ctx.reader, ts.bank_msb, "H");
  ts.bank_lsb = data_byte(ctx.reader, ts.bank_lsb, "H");
  if (ctx.writer.mute) return;
  cc_raw(ctx.writer, 0, ts.bank_msb);
  put_delta(ctx.writer, *ctx.writer.fp, 0);
  cc_raw(ctx.writer, 32, ts.bank_lsb);
  put_delta(ctx.writer, *ctx.writer.fp, 0);
}

void cmd_control(TrackCompiler& ctx) {
  int16_t controller = read_plain(ctx.numbers(), err_control_change_wrong);
  expect_comma(ctx.reader, err_control_change_wrong);
  int16_t value = read_plain(ctx.numbers(), err_control_change_wrong);
  put_cc(ctx.writer, data_byte(ctx.reader, controller, "y"), data_byte(ctx.reader, value, "y"));
}

void cmd_sustain_on(TrackCompiler& ctx) {
  put_cc(ctx.writer, 64, 127);
}
void cmd_sustain_off(TrackCompiler& ctx) {
  put_cc(ctx.writer, 64, 0);
}

void cmd_resend(TrackCompiler& ctx) {
  cc_changed(ctx.writer, -1, 0);
  bend_changed(ctx.writer, -1);
}

void cmd_keyoff_velocity(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = read_given(ctx.numbers(), form, err_key_off_velocity_wrong);
  int16_t& vel = ctx.track_state.keyoff_velocity;
  vel = form == form_plain ? n : static_cast<int16_t>(vel + n);
  if (ctx.lint) lint_value(*ctx.lint, "w", vel, 0, 127, clamp16(vel, 0, 127));
}

}  // namespace kantel
