/*
 * Reads a JSON text by recursive descent into a tree of values. One position moves forward through
 * the text: the first character that is not blank selects the kind of value, and arrays and
 * objects call back into the same step for their contents. The first fault throws with the current
 * position, so no partial tree is returned.
 */
#include "json_lite.h"

#include <cstdlib>
#include <stdexcept>

namespace dump_test {

// Searches in file order, so the first of duplicate keys wins. A value that is not an object has
// no members and gives null. The pointer leads into this value and is valid only as long as it is.
const Json* Json::get(const std::string& key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

namespace {

class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  Json document() {
    Json v = value();
    blanks();
    if (pos_ != s_.size()) fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at offset " + std::to_string(pos_));
  }

  void blanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
      ++pos_;
  }

  // Skips blanks but does not consume the character it returns.
  char peek() {
    blanks();
    if (pos_ >= s_.size()) fail("unexpected end");
    return s_[pos_];
  }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  // Moves on only after a match. It does not look at what follows: in "truex" the "x" is left for
  // the caller to reject.
  bool literal(const char* word) {
    std::string w(word);
    if (s_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    return true;
  }

  Json value() {
    Json v;
    char c = peek();
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') {
      v.kind = Json::string;
      v.text = string_body();
    } else if (literal("true")) {
      v.kind = Json::boolean;
      v.flag = true;
    } else if (literal("false")) {
      v.kind = Json::boolean;
    } else if (literal("null")) {
      v.kind = Json::null;
    } else {
      char* end = nullptr;
      v.kind = Json::number;
      v.value = std::strtod(s_.c_str() + pos_, &end);
      // strtod moves `end` only when it has read a number. This also catches a trailing comma, as
      // in "[1,]", where a value is tried at the "]".
      if (end == s_.c_str() + pos_) fail("not a value");
      pos_ = static_cast<size_t>(end - s_.c_str());
    }
    return v;
  }

  std::string string_body() {
    expect('"');
    std::string out;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      char c = s_[pos_++];
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the very end is reported below as a string not closed.
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      // The two strings run in parallel: "n" is at index 5 in the first, and the line feed at
      // index 5 in the second.
      const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
      size_t k = simple.find(e);
      if (k != std::string::npos) {
        out += meaning[k];
      } else if (e == 'u' && pos_ + 4 <= s_.size()) {
        long code = std::strtol(s_.substr(pos_, 4).c_str(), nullptr, 16);
        pos_ += 4;
        if (code > 0x7F) fail("only ASCII \\u escapes are read");
        out += static_cast<char>(code);
      } else {
        fail("bad escape");
      }
    }
    if (pos_ >= s_.size()) fail("string not closed");
    ++pos_;
    return out;
  }

  Json array() {
    Json v;
    v.kind = Json::array;
    expect('[');
    if (peek() == ']') {
      ++pos_;
      return v;
    }
    for (;;) {
      v.items.push_back(value());
      if (peek() == ']') break;
      expect(',');
    }
    ++pos_;
    return v;
  }

  Json object() {
    Json v;
    v.kind = Json::object;
    expect('{');
    if (peek() == '}') {
      ++pos_;
      return v;
    }
    for (;;) {
      blanks();
      std::string key = string_body();
      expect(':');
      v.members.push_back(Member{key, value()});
      if (peek() == '}') break;
      expect(',');
    }
    ++pos_;
    return v;
  }

  // Only a reference, so the text must outlive the parser.
  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

Json parse_json(const std::string& text) {
  return Parser(text).document();
}

}  // namespace dump_test
