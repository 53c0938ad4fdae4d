// A small JSON reader for the tests of the editor files.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dump_test {

struct Json {
  enum Kind { null, boolean, number, string, array, object } kind = null;
  bool flag = false;
  double value = 0;
  std::string text;                                   // strings, with escapes resolved
  std::vector<Json> items;                            // arrays
  std::vector<std::pair<std::string, Json>> members;  // objects, in file order

  /// The member `key` of an object, or null when there is none.
  const Json* get(const std::string& key) const;
};

/// Parses a whole JSON text; throws std::runtime_error naming the offset of
/// the first fault.
Json parse_json(const std::string& text);

}  // namespace dump_test
