#pragma once

#include <cstdint>

namespace kantel {

/// The byte a backslash escape letter stands for; other characters stand for themselves.
uint8_t escape_char(int letter);

/// A Shift-JIS double-byte lead byte.
inline bool is_lead_byte(int c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

/// A byte that can stand second in a Shift-JIS double-byte character.
inline bool is_trail_byte(int c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

}  // namespace kantel
