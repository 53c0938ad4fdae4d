#include "preproc/utf8.h"

#include "base/byte_scan.h"

namespace kantel {

size_t utf8_sequence_length(const uint8_t* data, size_t size, size_t i) {
  uint8_t b = data[i];
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || b > 0xF4 || size - i < n) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((data[i + k] & 0xC0) != 0x80) return 0;
  uint8_t second = data[i + 1];
  // The second byte rules out overlong forms, surrogates and code points
  // above U+10FFFF.
  if (b == 0xE0 && second < 0xA0) return 0;
  if (b == 0xED && second > 0x9F) return 0;
  if (b == 0xF0 && second < 0x90) return 0;
  if (b == 0xF4 && second > 0x8F) return 0;
  return n;
}

namespace {

// Thirty-two bytes at a time while none is above 0x7F: scores are mostly
// ASCII, and the whole input is looked at before the first line is read.
size_t skip_ascii(const uint8_t* data, size_t size, size_t i) {
  for (; size - i >= 32; i += 32)
    if (any_set((load16(data + i) | load16(data + i + 16)) >= 0x80)) break;
  while (i < size && data[i] < 0x80)
    ++i;
  return i;
}

}  // namespace

bool is_utf8_text(const uint8_t* data, size_t size) {
  bool high = false;
  for (size_t i = 0; i < size;) {
    i = skip_ascii(data, size, i);
    if (i == size) break;
    size_t n = utf8_sequence_length(data, size, i);
    if (n == 0) return false;
    high = true;
    i += n;
  }
  return high;
}

}  // namespace kantel
