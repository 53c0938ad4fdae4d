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

std::string quote_text(std::span<const uint8_t> bytes) {
  std::string out = "\"";
  for (uint8_t b : bytes) {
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
  return out + "\"";
}

std::string hex_bytes(std::span<const uint8_t> bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i)
    out += strf(i ? " %02X" : "%02X", bytes[i]);
  return out;
}

}  // namespace kantel::dump
