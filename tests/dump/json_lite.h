// A small JSON reader for the tests of the editor files.
#pragma once

#include <string>
#include <vector>

namespace dump_test {

struct Member;

struct Json {
  enum Kind { null, boolean, number, string, array, object } kind = null;
  bool flag = false;
  double value = 0;
  std::string text;                                   // strings, with escapes resolved
  std::vector<Json> items;                            // arrays
  // A vector of an incomplete type is allowed; a pair of one is not (some
  // standard libraries check the pair's traits at once).
  std::vector<Member> members;  // objects, in file order

  /// The member `key` of an object, or null when there is none.
  const Json* get(const std::string& key) const;
};

struct Member {
  std::string key;  // the member's name, with escapes resolved
  Json value;       // its value
};

/// Parses a whole JSON text; throws std::runtime_error naming the offset of
/// the first fault.
Json parse_json(const std::string& text);

}  // namespace dump_test
