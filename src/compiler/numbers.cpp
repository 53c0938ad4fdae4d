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

int16_t peek(const NumberParts& parts) {
  return next_char(parts.reader, nc_peek);
}
void skip(const NumberParts& parts) {
  next_char(parts.reader, nc_skip);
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
int16_t read_decimal(const NumberParts& parts, bool after_minus) {
  int16_t value = 0;
  uint64_t shown = 0;  // the digits as written, as far as they stay exact
  bool more = false;   // digits beyond those in `shown`
  for (int c = peek(parts); is_digit(c); c = peek(parts)) {
    skip(parts);
    value = static_cast<int16_t>(value * 10 + (c - '0'));
    if (!parts.lint) continue;
    if (shown < kShownCap)
      shown = shown * 10 + static_cast<uint64_t>(c - '0');
    else
      more = true;
  }
  if (shown > INT16_MAX + uint64_t{after_minus}) lint_number(*parts.lint, spelled(shown, more), value);
  return value;
}

// Decimal digits that must not wrap: a huge number stays huge, so that a
// range check after it cannot be fooled. `c` is what a peek found where the
// digits begin; it is left holding what the last peek found after them.
int32_t read_decimal_capped(const NumberParts& parts, int16_t& c) {
  int32_t value = 0;
  for (; is_digit(c); c = peek(parts)) {
    skip(parts);
    value = std::min(value * 10 + (c - '0'), kDigitsCap);
  }
  return value;
}

int hex_digit(const NumberParts& parts) {
  int v = hex_value(next_char(parts.reader, nc_get));
  if (v < 0) diag(parts.reader, err_parameter_wrong);
  return v;
}

// After "x": either braces around any number of digits, or exactly two.
int16_t read_hex(const NumberParts& parts) {
  int16_t value = 0;
  if (peek(parts) == '{') {
    skip(parts);
    for (int c = next_char(parts.reader, nc_get); c != '}'; c = next_char(parts.reader, nc_get)) {
      int v = hex_value(c);
      if (v < 0) diag(parts.reader, err_parameter_wrong);
      value = static_cast<int16_t>(value * 16 + v);
    }
    return value;
  }
  int high = hex_digit(parts);
  return static_cast<int16_t>(high * 16 + hex_digit(parts));
}

int16_t read_variable(const NumberParts& parts) {
  int16_t c = peek(parts);
  int32_t slot = read_decimal_capped(parts, c);
  if (slot > 255) diag(parts.reader, err_variable_z_wrong);
  return parts.track.zvar[slot];
}

// The channel numbered without the rhythm channel, which counts as 0.
int16_t channel_without_rhythm(int16_t channel) {
  if (channel == 9) return 0;
  return channel < 9 ? static_cast<int16_t>(channel + 1) : channel;
}

// A sign where a number begins, skipped: form_up, form_down, or form_plain.
int16_t read_sign(const NumberParts& parts) {
  const int c = peek(parts);
  if (c != '-' && c != '+') return form_plain;
  skip(parts);
  return c == '-' ? form_down : form_up;
}

// The first term after its sign; false when no number stands here.
// `after_minus`: a "-" stands right before it.
bool read_term(const NumberParts& parts, int16_t& value, bool after_minus) {
  int c = peek(parts);
  if (c == '&') {
    skip(parts);
    value = read_length(parts);
  } else if (c >= '1' && c <= '9') {
    value = read_decimal(parts, after_minus);
  } else if (c == '0') {
    skip(parts);
    c = peek(parts);
    if (c == 'x') {
      skip(parts);
      value = read_hex(parts);
    } else {
      value = read_decimal(parts, after_minus);  // a leading zero is not octal
    }
  } else if (c == 'x') {
    skip(parts);
    value = read_hex(parts);
  } else if (c == 'C') {
    skip(parts);
    value = static_cast<int16_t>(parts.writer.channel + 1);
  } else if (c == 'R') {
    skip(parts);
    value = channel_without_rhythm(parts.writer.channel);
  } else if (c == 'z') {
    skip(parts);
    value = read_variable(parts);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int16_t read_number(const NumberParts& parts, int16_t& form) {
  // The common argument, digits before the next command, is taken at once;
  // "--lint" looks at the digits one by one.
  int16_t plain = 0;
  if (!parts.lint && take_plain_decimal(parts.reader, plain)) {
    form = form_plain;
    return plain;
  }
  form = read_sign(parts);
  int16_t value = 0;
  if (!read_term(parts, value, form == form_down)) {
    // A sign alone is a step of one in its direction.
    if (form == form_plain) form = form_omitted;
    return form == form_omitted ? 0 : form;
  }
  if (form != form_plain) value = static_cast<int16_t>(value * form);
  // Further terms group from the right: 10-3-2 is 10-(3-2). In 16 bits that
  // wrap, that is the sum of the terms, each with the sign of the minus
  // signs before it, so a chain of any length is read in a loop.
  int16_t sign = 1;
  for (int c = peek(parts); c == '+' || c == '-'; c = peek(parts)) {
    skip(parts);
    if (c == '-') sign = static_cast<int16_t>(-sign);
    // The rest is a number of its own: it may carry a sign, and a sign
    // alone (one step in its direction) or nothing ends the chain.
    const int16_t rest_form = read_sign(parts);
    int16_t term = 0;
    const bool after_minus = rest_form == form_down || (rest_form == form_plain && c == '-');
    if (!read_term(parts, term, after_minus)) return static_cast<int16_t>(value + sign * rest_form);
    if (rest_form != form_plain) term = static_cast<int16_t>(term * rest_form);
    value = static_cast<int16_t>(value + sign * term);
  }
  return value;
}

namespace {

constexpr int kMaxDots = 14;  // more dots add less than a step to any length

// One term of a length; `c` is what a peek found where it begins, and is
// left holding what the last peek found after it.
int32_t length_of_term(const NumberParts& parts, int16_t& c) {
  bool steps = false;
  if (c == '%') {
    skip(parts);
    steps = true;
    c = peek(parts);
  }
  int32_t value;
  if (is_digit(c)) {
    value = read_decimal_capped(parts, c);
  } else {
    value = parts.track.def_length;
    steps = true;
  }
  int64_t d = 1;
  c = peek_again(parts.reader, c);
  for (int dots = 0; c == '.'; ++dots) {
    skip(parts);
    if (dots < kMaxDots) d *= 2;
    c = peek(parts);
  }
  if (steps) return d == 1 ? value : static_cast<int32_t>((2 * d - 1) * value / d);
  if (value == 0) return 0;
  const auto length = static_cast<int32_t>(((2 * d - 1) * 4 * parts.dir.timebase / d) / value);
  // The digits stop counting at the cap: "over" says so rather than name a
  // number never written.
  if (parts.lint && length == 0)
    lint_no_steps(*parts.lint, value < kDigitsCap ? std::to_string(value)
                                                : "over " + std::to_string(kDigitsCap - 1));
  return length;
}

// A partial of a length, or the whole.
int16_t checked_length(const NumberParts& parts, int64_t length) {
  if (length < 0) diag(parts.reader, err_length_negative);
  // A length is kept in 16 bits; a longer one would turn into another length.
  if (length > INT16_MAX) diag(parts.reader, err_length_too_long);
  return static_cast<int16_t>(length);
}

}  // namespace

int16_t read_written_length(const NumberParts& parts, int16_t first, int16_t& peeked) {
  int16_t c = first;
  int64_t length = length_of_term(parts, c);
  c = peek_again(parts.reader, c);
  peeked = c;
  if (c != '^' && c != '-') return checked_length(parts, length);
  // A chain groups from the right, and every partial from the innermost
  // outward is checked (an inner difference that is negative is an error
  // even when the whole is not): the terms wait, and are summed from the
  // last, so that no chain needs a level of recursion per term.
  std::vector<LengthTerm>& terms = parts.terms;
  terms.clear();
  while (c == '^' || c == '-') {
    terms.push_back({static_cast<int32_t>(length), c == '-'});
    skip(parts);
    c = peek(parts);
    length = length_of_term(parts, c);
    c = peek_again(parts.reader, c);
  }
  peeked = c;
  length = checked_length(parts, length);
  for (size_t i = terms.size(); i-- > 0;)
    length = checked_length(parts, terms[i].less ? terms[i].steps - length : terms[i].steps + length);
  return static_cast<int16_t>(length);
}

int16_t read_length(const NumberParts& parts) {
  int16_t peeked = -1;
  return read_length(parts.reader, parts.track.def_length, peeked, [&parts] { return parts; });
}

}  // namespace kantel
