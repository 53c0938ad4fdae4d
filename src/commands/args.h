// Argument reading shared by the command handlers: the next character of the
// track's text, numbers that must be written without a sign, and the commas
// between arguments.
#pragma once

#include <algorithm>
#include <cstdint>

#include "compiler/diagnostics.h"
#include "compiler/numbers.h"
#include "compiler/track_compiler.h"
#include "reader/char_stream.h"

namespace kantel {

inline int16_t peek_char(TrackCompiler& ctx) {
  return next_char(ctx.reader, nc_peek);
}
inline int16_t get_char(TrackCompiler& ctx) {
  return next_char(ctx.reader, nc_get);
}
inline void skip_char(TrackCompiler& ctx) {
  next_char(ctx.reader, nc_skip);
}

/// Skips the next character when it is `c`; true when it did.
inline bool skip_if(TrackCompiler& ctx, int c) {
  if (peek_char(ctx) != c) return false;
  skip_char(ctx);
  return true;
}

/// The next character must be ","; anything else raises `error`.
inline void expect_comma(TrackCompiler& ctx, ErrorCode error) {
  if (get_char(ctx) != ',') diag(ctx, error);
}

/// A number in any form; a missing one raises `error`.
inline int16_t read_given(TrackCompiler& ctx, int16_t& form, ErrorCode error,
                          std::string_view expected = {}) {
  int16_t value = read_number(ctx.numbers(), form);
  if (form == form_omitted) diag(ctx, error, expected);
  return value;
}

/// A number written without a sign; a sign or no number raises `error`.
inline int16_t read_plain(TrackCompiler& ctx, ErrorCode error) {
  int16_t form;
  int16_t value = read_number(ctx.numbers(), form);
  if (form != form_plain) diag(ctx, error);
  return value;
}

inline int16_t clamp16(int value, int lo, int hi) {
  return static_cast<int16_t>(std::clamp(value, lo, hi));
}

/// A number that goes into a data byte of a channel message: a byte of 128
/// or more would be read as a status byte and spoil the rest of the track,
/// so a value outside 0..127 is clamped, with a warning naming `command`.
inline int16_t data_byte(TrackCompiler& ctx, int16_t value, const char* command) {
  if (value >= 0 && value <= 127) return value;
  diag_clamped(ctx.reader, command);
  return value < 0 ? 0 : 127;
}

}  // namespace kantel
