// Searches over text sixteen bytes at a time, for the passes that look at
// every byte of a megabyte score and find little: a byte of a set, or how
// many of one byte there are. The compilers lower the vectors to whatever
// the target has, plain words where it has nothing wider.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kantel {

using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

/// True when any byte of a comparison's result is set.
inline bool any_set(Bytes16 mask) {
  uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

/// The first byte in [p, end) that is `a` or `b`; `end` when none.
inline const uint8_t* find_either(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
  for (; end - p >= 16; p += 16) {
    const Bytes16 v = load16(p);
    if (any_set((v == a) | (v == b))) break;
  }
  while (p < end && *p != a && *p != b)
    ++p;
  return p;
}

/// How many bytes in [p, end) are `c`.
inline size_t count_byte(const uint8_t* p, const uint8_t* end, uint8_t c) {
  size_t n = 0;
  while (end - p >= 16) {
    // Each lane counts up to 255 matches before the sum is taken.
    Bytes16 lanes{};
    for (int k = 0; k < 255 && end - p >= 16; ++k, p += 16)
      lanes -= static_cast<Bytes16>(load16(p) == c);
    for (int i = 0; i < 16; ++i)
      n += lanes[i];
  }
  for (; p < end; ++p)
    n += *p == c;
  return n;
}

}  // namespace kantel
