// Octave, transposition, key signature, fixed key, gate, rhythm mode and
// variables: they set what the notes read and write no event.
#include "commands/key_gate.h"

#include <algorithm>

#include "compiler/diagnostics.h"
#include "compiler/numbers.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

int16_t peek(TrackCompiler& ctx) {
  return next_char(ctx.reader, nc_peek);
}
void skip(TrackCompiler& ctx) {
  next_char(ctx.reader, nc_skip);
}

// The number of a command that cannot do without one.
int16_t required_number(TrackCompiler& ctx, ErrorCode error, int16_t& form) {
  int16_t value = read_number(ctx.numbers(), form);
  if (form == form_omitted) diag(ctx, error);
  return value;
}

// Place of a letter among the major keys on the circle of fifths:
// c 0, g 1, d 2, a 3, e 4, b 5, f -1.
int16_t fifths_of(int letter) {
  return static_cast<int16_t>((2 * (letter - 95)) % 7 - 1);
}

}  // namespace

void cmd_octave(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = required_number(ctx, err_octave_wrong, form);
  TrackState& ts = ctx.track_state;
  ts.octave = form == form_plain ? n : static_cast<int16_t>(ts.octave + n);
}

void cmd_transpose(TrackCompiler& ctx) {
  if (peek(ctx) == '_') {
    skip(ctx);
    cmd_rel_transpose(ctx);
    return;
  }
  int16_t form;
  ctx.track_state.transpose = required_number(ctx, err_transfer_wrong, form);
}

void cmd_rel_transpose(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = required_number(ctx, err_relative_transfer_wrong, form);
  ctx.track_state.transpose = static_cast<int16_t>(ctx.track_state.transpose + n);
}

void cmd_key_signature(TrackCompiler& ctx) {
  int mode = next_char(ctx.reader, nc_get);
  int16_t k = mode == 'I' ? -3 : 0;  // a minor key shares the signature a third above
  int letter = next_char(ctx.reader, nc_get);
  if (letter < 'a' || letter > 'h') diag(ctx, err_command_kj_ki_wrong);
  bool german = ctx.dir.german != 0;
  if (letter == 'h' && !german) diag(ctx, err_command_kj_ki_wrong);
  bool flat_b = german && letter == 'b';  // German "b" is B flat: no accidental follows
  if (letter == 'h') letter = 'b';
  k = static_cast<int16_t>(k + fifths_of(letter) - (flat_b ? 7 : 0));
  int sign = flat_b ? 0 : peek(ctx);
  if (sign == '+' || sign == '-') {
    int16_t step = sign == '+' ? 7 : -7;
    skip(ctx);
    k = static_cast<int16_t>(k + step);
    if (peek(ctx) == sign) {
      skip(ctx);
      k = static_cast<int16_t>(k + step);
    }
  }
  ctx.track_state.key_signature = k;
}

void cmd_fixed_key(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = read_number(ctx.numbers(), form);
  if (n < 0) diag(ctx, err_command_j_wrong);
  if (form != form_omitted) ctx.track_state.fixed_key = n;
}

void cmd_gate_ratio(TrackCompiler& ctx) {
  int16_t form;
  int16_t n = read_number(ctx.numbers(), form);
  if (n < 0 || n > 8) diag(ctx, err_command_q_wrong);
  if (form != form_omitted) ctx.track_state.gate_ratio = n;
}

void cmd_gate_cut(TrackCompiler& ctx) {
  int16_t form;
  int16_t cut = read_number(ctx.numbers(), form);
  if (form != form_omitted) ctx.track_state.gate_cut = cut;
  if (peek(ctx) != ',') return;
  skip(ctx);
  // Only a plain second value sets the minimum (and so ends rhythm mode).
  int16_t min = read_number(ctx.numbers(), form);
  if (form == form_plain) ctx.track_state.gate_min = min;
}

void cmd_rhythm(TrackCompiler& ctx) {
  if (next_char(ctx.reader, nc_get) != 'T') diag(ctx, err_no_command_r);
  ctx.track_state.gate_min = -1;
}

void cmd_variables(TrackCompiler& ctx) {
  if (peek(ctx) != '{') diag(ctx, err_command_z_wrong);
  skip(ctx);
  for (;;) {
    if (peek(ctx) == '}') {
      skip(ctx);
      return;
    }
    if (peek(ctx) != 'z') diag(ctx, err_command_z_wrong);
    skip(ctx);
    int32_t n = 0;
    for (int c = peek(ctx); c >= '0' && c <= '9'; c = peek(ctx)) {
      skip(ctx);
      n = std::min(n * 10 + (c - '0'), int32_t{256});  // anything above 255 is refused
    }
    if (n > 255) diag(ctx, err_command_z_wrong);
    if (peek(ctx) != '=') diag(ctx, err_command_z_wrong);
    skip(ctx);
    int16_t form;
    ctx.track_state.zvar[n] = read_number(ctx.numbers(), form);
    int c = peek(ctx);
    if (c == '}') {
      skip(ctx);
      return;
    }
    if (c != ',') diag(ctx, err_command_z_wrong);
    skip(ctx);
  }
}

}  // namespace kantel
