/*
 * Reads JSON by recursive descent straight from the text, moving `pos` past whatever was accepted.
 * Each value reader either consumes one value or records a fault and returns false, so callers
 * chain them and stop at the first failure. For lists and objects skip() goes through the array
 * and object templates, which call back into it for each value with the depth raised by one.
 */
#include "dump/json_scan.h"

#include <cctype>
#include <cstdlib>

namespace kantel::dump {

namespace {

constexpr int kMaxDepth = 64;   // nesting of values the map does not need, when skipped
constexpr int kMaxDigits = 12;  // more than any count, step or place a map holds

}  // namespace

bool JsonScan::fail(const std::string& why) {
  // Callers on the way out may add vaguer reasons, such as object()'s "a member expected" after
  // string() has failed; the first and most exact one stays.
  if (error.empty()) error = why + " at byte " + std::to_string(pos);
  return false;
}

void JsonScan::space() {
  while (pos < s_.size() &&
         (s_[pos] == ' ' || s_[pos] == '\n' || s_[pos] == '\r' || s_[pos] == '\t'))
    ++pos;
}

bool JsonScan::at_end() {
  space();
  return pos == s_.size();
}

bool JsonScan::take(char c) {
  space();
  if (pos < s_.size() && s_[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

bool JsonScan::string(std::string& out) {
  if (!take('"')) return fail("a string expected");
  while (pos < s_.size()) {
    const char c = s_[pos++];
    if (c == '"') return true;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as negative
    // and be refused.
    if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
    if (c != '\\') {
      out += c;
    } else if (!escape(out)) {
      return false;
    }
  }
  return fail("a string not closed");
}

// The character after a backslash, and the hex digits of "\u".
bool JsonScan::escape(std::string& out) {
  if (pos >= s_.size()) return fail("a string not closed");
  const char e = s_[pos++];
  static constexpr char from[] = "ntrbf", to[] = "\n\t\r\b\f";
  for (int i = 0; from[i]; ++i)
    if (e == from[i]) {
      out += to[i];
      return true;
    }
  if (e != 'u') {
    out += e;
    return true;
  }
  if (pos + 4 > s_.size()) return fail("a short escape");
  const std::string hex = s_.substr(pos, 4);
  char* end = nullptr;
  const long v = std::strtol(hex.c_str(), &end, 16);
  if (end != hex.c_str() + 4) return fail("a bad escape");
  pos += 4;
  // The map escapes only control bytes; anything else is kept as a byte.
  out += static_cast<char>(v & 0xFF);
  return true;
}

bool JsonScan::integer(int64_t& v) {
  space();
  const bool negative = pos < s_.size() && s_[pos] == '-';
  if (negative) ++pos;
  const size_t digits = pos;
  int64_t n = 0;
  // The loop stops after 12 digits, so n stays at or below 999999999999 and cannot overflow; a
  // 13th digit, leading zeros counted, is the fault below.
  while (pos < s_.size() && s_[pos] >= '0' && s_[pos] <= '9' && pos - digits < kMaxDigits)
    n = n * 10 + (s_[pos++] - '0');
  if (pos == digits) return fail("a number expected");
  if (pos < s_.size() && s_[pos] >= '0' && s_[pos] <= '9') return fail("a number too large");
  v = negative ? -n : n;
  return true;
}

bool JsonScan::skip(int depth) {
  if (depth > kMaxDepth) return fail("values nested too deep");
  space();
  if (pos >= s_.size()) return fail("a value expected");
  const char c = s_[pos];
  if (c == '"') {
    std::string ignored;
    return string(ignored);
  }
  if (c == '[') return array([&] { return skip(depth + 1); });
  if (c == '{') return object([&](const std::string&) { return skip(depth + 1); });
  // Numbers, true, false and null pass as one unchecked run of characters, so -1.5e+3 is dropped
  // whole.
  const size_t start = pos;
  while (pos < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos])) || s_[pos] == '-' ||
                             s_[pos] == '+' || s_[pos] == '.'))
    ++pos;
  return pos > start || fail("a value expected");
}

}  // namespace kantel::dump
