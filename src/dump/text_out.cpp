#include "dump/text_out.h"

#include <charconv>
#include <cstdio>

namespace kantel::dump {

namespace {

template <typename T>
void put_number(std::string& buf, T v, int base) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v, base);
  buf.append(digits, static_cast<size_t>(end - digits));
}

}  // namespace

void TextBuffer::put_uint(uint64_t v) {
  put_number(buf_, v, 10);
}

void TextBuffer::put_int(int64_t v) {
  put_number(buf_, v, 10);
}

void TextBuffer::put_hex(uint64_t v) {
  put_number(buf_, v, 16);
}

void TextBuffer::put_fixed2(double v) {
  // Formatting to a given precision rounds as printf does, so the text is
  // the same as "%.2f" gives.
  char digits[352];
#if defined(__cpp_lib_to_chars)
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
  buf_.append(digits, static_cast<size_t>(end - digits));
#else
  // Standard libraries without floating-point to_chars (the WebAssembly one).
  int n = std::snprintf(digits, sizeof digits, "%.2f", v);
  buf_.append(digits, static_cast<size_t>(n));
#endif
}

void TextBuffer::align_right(size_t from, size_t width) {
  size_t n = buf_.size() - from;
  if (n < width) buf_.insert(from, width - n, ' ');
}

void TextBuffer::pad_to(size_t from, size_t width) {
  size_t n = buf_.size() - from;
  if (n < width) buf_.append(width - n, ' ');
}

TextOut::TextOut(std::ostream& out) : out_(out) {
  buf_.reserve(kBlock + 1024);
}

void TextOut::flush() {
  if (!buf_.empty() && out_) out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
  buf_.clear();
}

}  // namespace kantel::dump
