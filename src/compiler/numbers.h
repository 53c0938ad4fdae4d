// Numbers and lengths of MML commands.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/settings.h"
#include "compiler/lint.h"
#include "compiler/track_state.h"
#include "midi/event_writer.h"
#include "reader/char_stream.h"
#include "reader/track_reader.h"

namespace kantel {

// A term of a length chain that waits for the terms after it.
struct LengthTerm {
  int32_t steps;  // the term alone
  bool less;      // "-" follows it: the rest is taken away, else added ("^")
};

/// What the number and length readers use: the characters, and the values a
/// number may name.
struct NumberParts {
  TrackReader& reader;             // the characters; it words the errors
  const TrackState& track;         // the default length, the variables of "z"
  const EventWriter& writer;       // the channel, for "C" and "R"
  const Directives& dir;           // the timebase, for note values
  std::vector<LengthTerm>& terms;  // the length chain's room, kept to reuse it
  Linter* lint;                    // null without "--lint"
};

enum NumberForm : int16_t {
  form_plain = 0,     // began with a digit, "&", "x", "0x", "C", "R" or "z"
  form_up = 1,        // began with "+"
  form_down = -1,     // began with "-"
  form_omitted = -2,  // no number here; value 0
};

int16_t read_number(const NumberParts& parts, int16_t& form);
/// A length in steps, never negative (error 2).
int16_t read_length(const NumberParts& parts);
/// The length reader for a length that is written out; `first` is what the
/// peek where it begins found.
int16_t read_written_length(const NumberParts& parts, int16_t first, int16_t& peeked);

/// Bytes that can begin or continue a written length.
inline constexpr std::array<bool, 256> kLengthByte = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'%', '.', '^', '-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'})
    t[c] = true;
  return t;
}();

/// As read_length. `peeked` holds what the caller's last peek found (or -1,
/// to ask) and receives what the last peek found after the length, for
/// peek_again. Most notes give no length and take the default one, here;
/// `make_parts` gives the parts only for a length that is written, so that
/// the note loop builds none for the others.
template <class MakeParts>
inline int16_t read_length(TrackReader& reader, int16_t def_length, int16_t& peeked,
                           MakeParts make_parts) {
  const int16_t first = peek_again(reader, peeked);
  if (first >= 0 && !kLengthByte[static_cast<uint8_t>(first)] && def_length >= 0) {
    peeked = first;
    return def_length;
  }
  return read_written_length(make_parts(), first, peeked);
}

}  // namespace kantel
