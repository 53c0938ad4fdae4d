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

inline int16_t peek_char(TrackReader& reader) {
  return next_char(reader, nc_peek);
}
inline int16_t get_char(TrackReader& reader) {
  return next_char(reader, nc_get);
}
inline void skip_char(TrackReader& reader) {
  next_char(reader, nc_skip);
}

/// Skips the next character when it is `c`; true when it did.
inline bool skip_if(TrackReader& reader, int c) {
  if (peek_char(reader) != c) return false;
  skip_char(reader);
  return true;
}

/// The next character must be ","; anything else raises `error`.
inline void expect_comma(TrackReader& reader, ErrorCode error) {
  if (get_char(reader) != ',') diag(reader, error);
}

/// A number in any form; a missing one raises `error`.
inline int16_t read_given(const NumberParts& parts, int16_t& form, ErrorCode error,
                          std::string_view expected = {}) {
  int16_t value = read_number(parts, form);
  if (form == form_omitted) diag(parts.reader, error, expected);
  return value;
}

/// A number written without a sign; a sign or no number raises `error`.
inline int16_t read_plain(const NumberParts& parts, ErrorCode error) {
  int16_t form;
  int16_t value = read_number(parts, form);
  if (form != form_plain) diag(parts.reader, error);
  return value;
}

inline int16_t clamp16(int value, int lo, int hi) {
  return static_cast<int16_t>(std::clamp(value, lo, hi));
}

/// A number that goes into a data byte of a channel message: a byte of 128
/// or more would be read as a status byte and spoil the rest of the track,
/// so a value outside 0..127 is clamped, with a warning naming `command`.
inline int16_t data_byte(TrackReader& reader, int16_t value, const char* command) {
  if (value >= 0 && value <= 127) return value;
  diag_clamped(reader, command);
  return value < 0 ? 0 : 127;
}

}  // namespace kantel
