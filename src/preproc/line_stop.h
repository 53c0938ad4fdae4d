// The search for where the line reader's plain copying must stop: the end of
// the line, or a byte that starts a comment, a string, a continuation, or
// that the reader drops or ends a line at.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace kantel {

namespace line_stop_detail {

constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'\0', '\n', '\r', '\x1a', ';', '/', '\\', '"'})
    t[c] = true;
  return t;
}();

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = 0x8080808080808080;

// Nonzero when a byte of `v` is zero.
constexpr uint64_t zero_byte(uint64_t v) {
  return (v - kOnes) & ~v & kHighs;
}

// Nonzero when a byte of `w` may stop the copying: one below a blank (every
// control byte, the tab among them) or one of the four printable stops. Most
// lines of a score hold none, and are passed eight bytes at a time.
constexpr uint64_t may_stop(uint64_t w) {
  return ((w - 0x20 * kOnes) & ~w & kHighs) | zero_byte(w ^ ('"' * kOnes)) |
         zero_byte(w ^ ('/' * kOnes)) | zero_byte(w ^ (';' * kOnes)) |
         zero_byte(w ^ ('\\' * kOnes));
}

}  // namespace line_stop_detail

/// True for the bytes find_line_stop stops at.
constexpr bool is_line_stop(uint8_t c) {
  return line_stop_detail::kStops[c];
}

/// The first byte in [p, end) for which is_line_stop holds; `end` when none.
inline const uint8_t* find_line_stop(const uint8_t* p, const uint8_t* end) {
  using namespace line_stop_detail;
  typedef uint8_t V __attribute__((vector_size(16)));
  while (end - p >= 16) {
    V v;
    std::memcpy(&v, p, sizeof v);
    V m = (v < 0x20) | (v == '"') | (v == '/') | (v == ';') | (v == '\\');
    uint64_t h[2];
    std::memcpy(h, &m, sizeof h);
    if ((h[0] | h[1]) != 0) {
      for (int i = 0; i < 16; ++i)
        if (is_line_stop(p[i])) return p + i;
    }
    p += 16;
  }
  while (p < end && !is_line_stop(*p))
    ++p;
  return p;
}

}  // namespace kantel
