// Classes of source bytes in the plain ASCII sense, and the lead bytes of
// Shift-JIS double-byte characters, which every reader of strings must skip
// over in pairs.
#pragma once

namespace kantel {

inline bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
inline bool is_upper(int c) {
  return c >= 'A' && c <= 'Z';
}
inline bool is_lower(int c) {
  return c >= 'a' && c <= 'z';
}
inline bool is_octal(int c) {
  return c >= '0' && c <= '7';
}
inline bool is_hex(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_alnum(int c) {
  return is_digit(c) || is_lower(c) || is_upper(c);
}
/// Space and tab: what separates words on a line.
inline bool is_blank(int c) {
  return c == ' ' || c == '\t';
}
/// Every white space byte of C, line ends included.
inline bool is_white(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

/// A Shift-JIS double-byte lead byte.
inline bool is_lead_byte(int c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

/// A byte that can stand second in a Shift-JIS double-byte character.
inline bool is_trail_byte(int c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

}  // namespace kantel
