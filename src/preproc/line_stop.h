// The search for where the line reader's plain copying must stop: the end of
// the line, or a byte that starts a comment, a string, a continuation, or
// that the reader drops or ends a line at.
#pragma once

#include <array>
#include <cstdint>

#include "base/byte_scan.h"

namespace kantel {

namespace line_stop_detail {

constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> t{};
  for (const char c : {'\0', '\n', '\r', '\x1a', ';', '/', '\\', '"'})
    t[static_cast<uint8_t>(c)] = true;
  return t;
}();

}  // namespace line_stop_detail

/// True for the bytes find_line_stop stops at.
constexpr bool is_line_stop(uint8_t c) {
  return line_stop_detail::kStops[c];
}

/// The first byte in [p, end) for which is_line_stop holds; `end` when none.
inline const uint8_t* find_line_stop(const uint8_t* p, const uint8_t* end) {
  // A control byte that is no stop (a tab) is passed, and the search goes on
  // sixteen bytes at a time.
  for (; end - p >= 16; p += 16) {
    const Bytes16 v = load16(p);
    if (!any_set((v < 0x20) | (v == '"') | (v == '/') | (v == ';') | (v == '\\'))) continue;
    for (int i = 0; i < 16; ++i)
      if (is_line_stop(p[i])) return p + i;
  }
  while (p < end && !is_line_stop(*p))
    ++p;
  return p;
}

}  // namespace kantel
