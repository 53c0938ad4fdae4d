// Pitch bend, the registered parameters bend range and fine tuning, and free
// NRPN messages.
#include "commands/bend_rpn.h"

#include "commands/args.h"
#include "commands/tempo_meter.h"
#include "compiler/event_queue.h"
#include "compiler/lint.h"
#include "midi/ctl_kind.h"

namespace kantel {

// Each half of "BS" is a 7-bit number; one outside 0..127 moves the other.
static void lint_halves(Linter& lint, int16_t hi, int16_t lo) {
  // The halves are joined, clamped and split again to show what really results: hi 64 and lo 130
  // make 8322, reported as 65 and 2.
  const int16_t bend = clamp16(static_cast<int16_t>(hi * 128 + lo), 0, 16383);
  lint_value(lint, "BS", hi, 0, 127, bend / 128);
  lint_value(lint, "BS", lo, 0, 127, bend % 128);
}

// "BS" hi ["," lo]: the coarse part replaced or moved; the fine part too when
// given, cleared otherwise.
static int16_t bend_set(TrackCompiler& ctx, int16_t bend) {
  int16_t form;
  int16_t hi = static_cast<int16_t>(bend / 128);
  int16_t lo = static_cast<int16_t>(bend % 128);
  int16_t n = read_given(ctx.numbers(), form, err_bend_set_wrong);
  // A number without a sign replaces the half, a signed one is added to it: from bend 8192 (hi 64,
  // lo 0), "+2" gives hi 66 and, with no fine part, 8448.
  hi = form == form_plain ? n : static_cast<int16_t>(hi + n);
  if (skip_if(ctx.reader, ',')) {
    int16_t m = read_given(ctx.numbers(), form, err_bend_set_wrong);
    lo = form == form_plain ? m : static_cast<int16_t>(lo + m);
  } else {
    lo = 0;
  }
  if (ctx.lint) lint_halves(*ctx.lint, hi, lo);
  return static_cast<int16_t>(hi * 128 + lo);
}

// The bend commands "BS" (and "~"), "BB" and "BW", by their letter.
static void bend_command(TrackCompiler& ctx, int letter) {
  int16_t& bend = ctx.track_state.kind_value[kind_bend];
  // -1 stands for a bend not set yet; the default gives relative moves a value to start from.
  if (bend == -1) bend = kind_default[kind_bend];
  int16_t old = bend;
  int16_t form;
  int16_t moved;
  if (letter == 'S') {
    moved = bend_set(ctx, bend);
  } else if (letter == 'W') {
    int16_t n = read_given(ctx.numbers(), form, err_command_bw_wrong);
    moved = form == form_plain ? n : static_cast<int16_t>(bend + n);
  } else {  // "BB": semitone-sized steps whatever the sign
    int16_t n = read_given(ctx.numbers(), form, err_relative_bend_set_wrong);
    moved = static_cast<int16_t>(bend + n * 128);
  }
  // A bend has 14 bits, so moves past either end stop at 0 or 16383.
  bend = clamp16(moved, 0, 16383);
  // The sweep's value shifts by the distance left after clamping: from 16300, "BB1" reaches 16383
  // and adds 83, not 128. The bend is written here only when no bend is waiting in the queue.
  int16_t& swept = ctx.sweeps.sweep_value[kind_bend];
  swept = static_cast<int16_t>(swept + bend - old);
  if (!queue_has_kind(ctx, kind_bend)) put_bend(ctx.writer, bend);
}

static void bend_range(TrackCompiler& ctx) {
  // Registered parameter 0,0 is the bend range.
  put_rpn(ctx.writer, 0, 0, data_byte(ctx.reader, read_plain(ctx.numbers(), err_bend_range_wrong), "BR"));
}

// The letter after "B" is consumed here, so the handlers start at their arguments. "BT" is no bend
// at all and goes to the meter code.
void cmd_bend_family(TrackCompiler& ctx) {
  int16_t letter = get_char(ctx.reader);
  switch (letter) {
    case 'B':
    case 'S':
    case 'W':
      return bend_command(ctx, letter);
    case 'R':
      return bend_range(ctx);
    case 'T':
      return cmd_beat(ctx);
    default:
      diag(ctx, err_no_command_b);
  }
}

void cmd_bend_tilde(TrackCompiler& ctx) {
  bend_command(ctx, 'S');
}

void cmd_detune(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = read_given(ctx.numbers(), form, err_detune_wrong);
  // 64 is the centre: -64 gives 0, 0 gives 64 and 63 gives 127. A value of 70 is held at 127, and
  // lint is told 63 as the value used.
  const int16_t data = clamp16(static_cast<int16_t>(n + 64), 0, 127);
  if (ctx.lint) lint_value(*ctx.lint, "D", n, -64, 63, data - 64);
  put_rpn(ctx.writer, 0, 1, data);
}

void cmd_nrpn(TrackCompiler& ctx) {
  int16_t msb = read_plain(ctx.numbers(), err_nrpn_wrong);
  expect_comma(ctx.reader, err_nrpn_wrong);
  int16_t lsb = read_plain(ctx.numbers(), err_nrpn_wrong);
  expect_comma(ctx.reader, err_nrpn_wrong);
  int16_t data = read_plain(ctx.numbers(), err_nrpn_wrong);
  // The comma is only peeked at, to report a fourth number.
  if (peek_char(ctx.reader) == ',') diag(ctx, err_nrpn_too_many_parameters);
  put_nrpn(ctx.writer, data_byte(ctx.reader, msb, "N"), data_byte(ctx.reader, lsb, "N"),
           data_byte(ctx.reader, data, "N"));
}

}  // namespace kantel
