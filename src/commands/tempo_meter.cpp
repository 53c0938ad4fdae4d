#include "commands/tempo_meter.h"

#include "compiler/diagnostics.h"
#include "compiler/lint.h"
#include "compiler/numbers.h"
#include "midi/conductor.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

// Consumes `c` when it comes next.
bool take(TrackCompiler& ctx, int c) {
  if (next_char(ctx.reader, nc_peek) != c) return false;
  next_char(ctx.reader, nc_skip);
  return true;
}

int16_t read_beat_number(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = read_number(ctx.numbers(), form);
  if (form != form_plain) diag(ctx, err_beat_wrong);
  return n;
}

}  // namespace

// "t" n sets the tempo, "t+n"/"t-n" changes it, "t(" saves it first (then
// sets or changes it), "t)" returns to the tempo saved last. The events are
// resolved only when the conductor track is written, in step order across
// all tracks; a muted stretch still changes the tempo.
void cmd_tempo(TrackCompiler& ctx) {
  int16_t kind = cond_tempo;
  int16_t value = 0;
  if (take(ctx, ')')) {
    kind = cond_pop;
  } else {
    bool push = take(ctx, '(');
    int16_t form;
    value = read_number(ctx.numbers(), form);
    if (push) kind = cond_push;
    if (form == form_omitted && !push) diag(ctx, err_tempo_wrong);
    if (form == form_plain && value == 0) diag(ctx, err_tempo_wrong);
    if (form != form_plain) kind |= cond_bit_relative;
    if (ctx.lint) lint_tempo(*ctx.lint, kind, value);
  }
  cond_append(ctx.conductor, kind, value, ctx.writer.cur_step);
}

// "BT" n "," d: a time signature of n beats of 1/d notes.
void cmd_beat(TrackCompiler& ctx) {
  int16_t numerator = read_beat_number(ctx);
  if (!take(ctx, ',')) diag(ctx, err_beat_wrong);
  int16_t denominator = read_beat_number(ctx);
  if (ctx.lint) lint_meter(*ctx.lint, numerator, denominator);
  // Both share one 16-bit value; what does not fit wraps.
  auto packed = static_cast<int16_t>(numerator * 100 + denominator);
  cond_append(ctx.conductor, cond_time_signature, packed, ctx.writer.cur_step);
}

}  // namespace kantel
