// The number reader and the length reader. Both read through the character
// stream, so separators and macro calls may stand inside a number.
#include "compiler/numbers.h"

#include <algorithm>
#include <string>

#include "base/byte_class.h"
#include "compiler/diagnostics.h"
#include "compiler/lint.h"
#include "compiler/message_table.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

constexpr int32_t kDigitsCap = 1000000;  // beyond every value a number may mean

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int16_t peek(TrackCompiler& ctx) {
  return next_char(ctx.reader, nc_peek);
}
void skip(TrackCompiler& ctx) {
  next_char(ctx.reader, nc_skip);
}

constexpr uint64_t kShownCap = 100000000000000000;  // 10^17: the digits shown stay exact

// What decimal digits spell, for a message: `shown` holds the first of them,
// `more` tells whether others followed.
std::string spelled(uint64_t shown, bool more) {
  return std::to_string(shown) + (more ? "..." : "");
}

// Decimal digits in 16 bits with wrap-around. "--lint" is told of digits
// that spell more than 16 bits hold: the number read is another. After a
// "-" the digits may spell 32768, which is -32768 as written.
int16_t read_decimal(TrackCompiler& ctx, bool after_minus) {
  int16_t value = 0;
  uint64_t shown = 0;  // the digits as written, as far as they stay exact
  bool more = false;   // digits beyond those in `shown`
  for (int c = peek(ctx); is_digit(c); c = peek(ctx)) {
    skip(ctx);
    value = static_cast<int16_t>(value * 10 + (c - '0'));
    if (!ctx.lint) continue;
    if (shown < kShownCap)
      shown = shown * 10 + static_cast<uint64_t>(c - '0');
    else
      more = true;
  }
  if (shown > INT16_MAX + uint64_t{after_minus}) lint_number(ctx, spelled(shown, more), value);
  return value;
}

// Decimal digits that must not wrap: a huge number stays huge, so that a
// range check after it cannot be fooled. `c` is what a peek found where the
// digits begin; it is left holding what the last peek found after them.
int32_t read_decimal_capped(TrackCompiler& ctx, int16_t& c) {
  int32_t value = 0;
  for (; is_digit(c); c = peek(ctx)) {
    skip(ctx);
    value = std::min(value * 10 + (c - '0'), kDigitsCap);
  }
  return value;
}

int hex_digit(TrackCompiler& ctx) {
  int v = hex_value(next_char(ctx.reader, nc_get));
  if (v < 0) diag(ctx, err_parameter_wrong);
  return v;
}

// After "x": either braces around any number of digits, or exactly two.
int16_t read_hex(TrackCompiler& ctx) {
  int16_t value = 0;
  if (peek(ctx) == '{') {
    skip(ctx);
    for (int c = next_char(ctx.reader, nc_get); c != '}'; c = next_char(ctx.reader, nc_get)) {
      int v = hex_value(c);
      if (v < 0) diag(ctx, err_parameter_wrong);
      value = static_cast<int16_t>(value * 16 + v);
    }
    return value;
  }
  int high = hex_digit(ctx);
  return static_cast<int16_t>(high * 16 + hex_digit(ctx));
}

int16_t read_variable(TrackCompiler& ctx) {
  int16_t c = peek(ctx);
  int32_t n = read_decimal_capped(ctx, c);
  if (n > 255) diag(ctx, err_variable_z_wrong);
  return ctx.track_state.zvar[n];
}

// The channel numbered without the rhythm channel, which counts as 0.
int16_t channel_without_rhythm(int16_t channel) {
  if (channel == 9) return 0;
  return channel < 9 ? static_cast<int16_t>(channel + 1) : channel;
}

// A sign where a number begins, skipped: form_up, form_down, or form_plain.
int16_t read_sign(TrackCompiler& ctx) {
  const int c = peek(ctx);
  if (c != '-' && c != '+') return form_plain;
  skip(ctx);
  return c == '-' ? form_down : form_up;
}

// The first term after its sign; false when no number stands here.
// `after_minus`: a "-" stands right before it.
bool read_term(TrackCompiler& ctx, int16_t& value, bool after_minus) {
  int c = peek(ctx);
  if (c == '&') {
    skip(ctx);
    value = read_length(ctx);
  } else if (c >= '1' && c <= '9') {
    value = read_decimal(ctx, after_minus);
  } else if (c == '0') {
    skip(ctx);
    c = peek(ctx);
    if (c == 'x') {
      skip(ctx);
      value = read_hex(ctx);
    } else {
      value = read_decimal(ctx, after_minus);  // a leading zero is not octal
    }
  } else if (c == 'x') {
    skip(ctx);
    value = read_hex(ctx);
  } else if (c == 'C') {
    skip(ctx);
    value = static_cast<int16_t>(ctx.writer.channel + 1);
  } else if (c == 'R') {
    skip(ctx);
    value = channel_without_rhythm(ctx.writer.channel);
  } else if (c == 'z') {
    skip(ctx);
    value = read_variable(ctx);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int16_t read_number(TrackCompiler& ctx, int16_t& form) {
  form = read_sign(ctx);
  int16_t value = 0;
  if (!read_term(ctx, value, form == form_down)) {
    // A sign alone is a step of one in its direction.
    if (form == form_plain) form = form_omitted;
    return form == form_omitted ? 0 : form;
  }
  if (form != form_plain) value = static_cast<int16_t>(value * form);
  // Further terms group from the right: 10-3-2 is 10-(3-2). In 16 bits that
  // wrap, that is the sum of the terms, each with the sign of the minus
  // signs before it, so a chain of any length is read in a loop.
  int16_t sign = 1;
  for (int c = peek(ctx); c == '+' || c == '-'; c = peek(ctx)) {
    skip(ctx);
    if (c == '-') sign = static_cast<int16_t>(-sign);
    // The rest is a number of its own: it may carry a sign, and a sign
    // alone (one step in its direction) or nothing ends the chain.
    const int16_t rest_form = read_sign(ctx);
    int16_t term = 0;
    const bool after_minus = rest_form == form_down || (rest_form == form_plain && c == '-');
    if (!read_term(ctx, term, after_minus)) return static_cast<int16_t>(value + sign * rest_form);
    if (rest_form != form_plain) term = static_cast<int16_t>(term * rest_form);
    value = static_cast<int16_t>(value + sign * term);
  }
  return value;
}

namespace {

constexpr int kMaxDots = 14;  // more dots add less than a step to any length

// One term of a length; `c` is what a peek found where it begins, and is
// left holding what the last peek found after it.
int32_t length_of_term(TrackCompiler& ctx, int16_t& c) {
  bool steps = false;
  if (c == '%') {
    skip(ctx);
    steps = true;
    c = peek(ctx);
  }
  int32_t n;
  if (is_digit(c)) {
    n = read_decimal_capped(ctx, c);
  } else {
    n = ctx.track_state.def_length;
    steps = true;
  }
  int64_t d = 1;
  c = peek_again(ctx.reader, c);
  for (int dots = 0; c == '.'; ++dots) {
    skip(ctx);
    if (dots < kMaxDots) d *= 2;
    c = peek(ctx);
  }
  if (steps) return d == 1 ? n : static_cast<int32_t>((2 * d - 1) * n / d);
  if (n == 0) return 0;
  const auto length = static_cast<int32_t>(((2 * d - 1) * 4 * ctx.dir.timebase / d) / n);
  // The digits stop counting at the cap: "over" says so rather than name a
  // number never written.
  if (ctx.lint && length == 0)
    lint_no_steps(ctx,
                  n < kDigitsCap ? std::to_string(n) : "over " + std::to_string(kDigitsCap - 1));
  return length;
}

// A partial of a length, or the whole.
int16_t checked_length(TrackCompiler& ctx, int64_t length) {
  if (length < 0) diag(ctx, err_length_negative);
  // A length is kept in 16 bits; a longer one would turn into another length.
  if (length > INT16_MAX) diag(ctx, err_length_too_long);
  return static_cast<int16_t>(length);
}

}  // namespace

int16_t read_written_length(TrackCompiler& ctx, int16_t first, int16_t& peeked) {
  int16_t c = first;
  int64_t length = length_of_term(ctx, c);
  c = peek_again(ctx.reader, c);
  peeked = c;
  if (c != '^' && c != '-') return checked_length(ctx, length);
  // A chain groups from the right, and every partial from the innermost
  // outward is checked (an inner difference that is negative is an error
  // even when the whole is not): the terms wait, and are summed from the
  // last, so that no chain needs a level of recursion per term.
  std::vector<LengthTerm>& terms = ctx.length_terms;
  terms.clear();
  while (c == '^' || c == '-') {
    terms.push_back({static_cast<int32_t>(length), c == '-'});
    skip(ctx);
    c = peek(ctx);
    length = length_of_term(ctx, c);
    c = peek_again(ctx.reader, c);
  }
  peeked = c;
  length = checked_length(ctx, length);
  for (size_t i = terms.size(); i-- > 0;)
    length = checked_length(ctx, terms[i].less ? terms[i].steps - length : terms[i].steps + length);
  return static_cast<int16_t>(length);
}

int16_t read_length(TrackCompiler& ctx) {
  int16_t peeked = -1;
  return read_length(ctx, peeked);
}

}  // namespace kantel
