#include "platform/path_syntax.h"

namespace kantel {

const char* folder_separators() {
  return "/\\";
}

bool is_rooted_path(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  const bool letter = path.size() >= 2 &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path[1] == ':';  // a drive, with or without its root
}

}  // namespace kantel
