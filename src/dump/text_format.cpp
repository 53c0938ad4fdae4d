#include "dump/text_format.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kantel::dump {

std::string strf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, again);
  va_end(again);
  return std::string(buf.data(), static_cast<size_t>(n));
}

namespace {

// The length of the well-formed UTF-8 sequence at bytes[i] (shortest form,
// no surrogates, at most U+10FFFF), or 0 when there is none.
size_t utf8_length(std::span<const uint8_t> bytes, size_t i, uint32_t& code) {
  uint8_t b = bytes[i];
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (n == 0 || b > 0xF4 || i + n > bytes.size()) return 0;
  code = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) return 0;
    code = code << 6 | (bytes[i + k] & 0x3F);
  }
  static constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < shortest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

bool is_utf8(std::span<const uint8_t> bytes) {
  uint32_t code;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    size_t n = utf8_length(bytes, i, code);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

std::string quote_text(std::span<const uint8_t> bytes) {
  return "\"" + visible_text(bytes) + "\"";
}

std::string visible_text(std::span<const uint8_t> bytes) {
  std::string out;
  // A text that is UTF-8 throughout shows its characters; any other text
  // (Shift-JIS, stray bytes) shows its high bytes in hex, so nothing that
  // is not a character reaches the terminal.
  bool utf8 = is_utf8(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = bytes[i];
    uint32_t code = 0;
    size_t n = utf8 && b >= 0x80 ? utf8_length(bytes, i, code) : 0;
    if (n > 0 && code >= 0xA0) {  // C1 control characters stay escaped
      out.append(reinterpret_cast<const char*>(&bytes[i]), n);
      i += n - 1;
      continue;
    }
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (b >= 0x20 && b < 0x7F)
          out += static_cast<char>(b);
        else
          out += strf("\\x%02X", b);
    }
  }
  return out;
}

std::string hex_bytes(std::span<const uint8_t> bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i)
    out += strf(i ? " %02X" : "%02X", bytes[i]);
  return out;
}

}  // namespace kantel::dump
