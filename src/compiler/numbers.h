// Numbers and lengths of MML commands.
#pragma once

#include <array>
#include <cstdint>

#include "compiler/track_compiler.h"
#include "reader/char_stream.h"

namespace kantel {

enum NumberForm : int16_t {
  form_plain = 0,     // began with a digit, "&", "x", "0x", "C", "R" or "z"
  form_up = 1,        // began with "+"
  form_down = -1,     // began with "-"
  form_omitted = -2,  // no number here; value 0
};

int16_t read_number(TrackCompiler& ctx, int16_t& form);
/// A length in steps, never negative (error 2).
int16_t read_length(TrackCompiler& ctx);
/// The length reader for a length that is written out; `first` is what the
/// peek where it begins found.
int16_t read_written_length(TrackCompiler& ctx, int16_t first, int16_t& peeked);

/// Bytes that can begin or continue a written length.
inline constexpr std::array<bool, 256> kLengthByte = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'%', '.', '^', '-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'})
    t[c] = true;
  return t;
}();

/// As read_length. `peeked` holds what the caller's last peek found (or -1,
/// to ask) and receives what the last peek found after the length, for
/// peek_again. Most notes give no length and take the default one, here.
inline int16_t read_length(TrackCompiler& ctx, int16_t& peeked) {
  const int16_t first = peek_again(ctx.reader, peeked);
  const int16_t def_length = ctx.track_state.def_length;
  if (first >= 0 && !kLengthByte[static_cast<uint8_t>(first)] && def_length >= 0) {
    peeked = first;
    return def_length;
  }
  return read_written_length(ctx, first, peeked);
}

}  // namespace kantel
