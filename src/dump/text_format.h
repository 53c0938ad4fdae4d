// Small text helpers shared by the listing and the piano roll.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kantel::dump {

/// printf into a std::string.
[[gnu::format(printf, 1, 2)]] std::string strf(const char* fmt, ...);

/// The bytes as a quoted text: printable ASCII as it is, '"' and '\\' with a
/// backslash, tab, line feed and carriage return as \t \n \r; in a text that
/// is valid UTF-8 throughout its characters from U+00A0 up as they are; every
/// other byte (control characters, Shift-JIS halves, stray bytes) as \xNN.
std::string quote_text(std::span<const uint8_t> bytes);
/// The same without the quotes around it: a text from a file (a source map's
/// file name) made safe to print on a terminal or in XML.
std::string visible_text(std::span<const uint8_t> bytes);

/// "F0 41 10": the bytes in upper-case hex, separated by blanks.
std::string hex_bytes(std::span<const uint8_t> bytes);

}  // namespace kantel::dump
