// A reader for exactly the JSON a source map needs: objects, arrays,
// strings and integers, read at a byte position of the text; anything else is
// skipped whole. Every routine returns false on a fault and keeps the first
// reason, with its byte, in `error`. Nothing throws but bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kantel::dump {

class JsonScan {
 public:
  explicit JsonScan(const std::string& text) : s_(text) {}

  size_t pos = 0;     // the next byte to read
  std::string error;  // the first fault, "" none

  /// Records `why` at the current byte (the first fault only); false.
  bool fail(const std::string& why);
  /// True at the end of the text, after white space.
  bool at_end();
  /// Takes `c` after white space, or takes nothing.
  bool take(char c);
  bool string(std::string& out);
  /// An integer of at most 12 digits.
  bool integer(int64_t& v);
  /// Any value, read and dropped.
  bool skip(int depth = 0);

  /// "[a, b, ...]", calling each() before every item.
  template <typename Each>
  bool array(Each each) {
    if (!take('[')) return fail("a list expected");
    if (take(']')) return true;
    do {
      if (!each()) return false;
    } while (take(','));
    return take(']') || fail("a list not closed");
  }

  /// "{"key": value, ...}", calling each(key) before every value.
  template <typename Each>
  bool object(Each each) {
    if (!take('{')) return fail("an object expected");
    if (take('}')) return true;
    do {
      std::string key;
      if (!string(key) || !take(':')) return fail("a member expected");
      if (!each(key)) return false;
    } while (take(','));
    return take('}') || fail("an object not closed");
  }

 private:
  void space();
  bool escape(std::string& out);

  const std::string& s_;
};

}  // namespace kantel::dump
