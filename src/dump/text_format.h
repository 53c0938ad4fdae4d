// Small text helpers shared by the listing and the piano roll.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kantel::dump {

/// printf into a std::string.
[[gnu::format(printf, 1, 2)]] std::string strf(const char* fmt, ...);

/// The bytes as a quoted text: printable ASCII as it is, '"' and '\\' with a
/// backslash, tab, line feed and carriage return as \t \n \r, every other
/// byte (control characters, Shift-JIS or UTF-8 halves) as \xNN.
std::string quote_text(std::span<const uint8_t> bytes);

/// "F0 41 10": the bytes in upper-case hex, separated by blanks.
std::string hex_bytes(std::span<const uint8_t> bytes);

}  // namespace kantel::dump
