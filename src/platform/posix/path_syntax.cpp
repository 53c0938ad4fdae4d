/*
 * Only "/" separates folders here, and an empty path is not rooted.
 */
#include "platform/path_syntax.h"

namespace kantel {

const char* folder_separators() {
  return "/";
}

bool is_rooted_path(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

}  // namespace kantel
