#include "preproc/include_path.h"

#include <algorithm>
#include <cstring>

#include "platform/path_syntax.h"

namespace kantel {

namespace {

// The directory part of a path, with its last separator; empty for a bare
// name. "/" is never the second byte of a Shift-JIS character, so no scan of
// the encoding is needed; nor on Windows for "\", where names are UTF-8.
std::string directory_of(const std::string& path) {
  size_t slash = path.find_last_of(folder_separators());
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty() || std::strchr(folder_separators(), dir.back())) return dir + name;
  return dir + "/" + name;
}

void add_once(std::vector<std::string>& paths, std::string path) {
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
}

}  // namespace

std::vector<std::string> include_candidates(const std::string& includer, const std::string& name,
                                            const std::vector<std::string>& dirs) {
  if (is_rooted_path(name)) return {name};
  std::vector<std::string> paths;
  add_once(paths, directory_of(includer) + name);
  add_once(paths, name);
  for (const std::string& dir : dirs)
    add_once(paths, joined(dir, name));
  return paths;
}

}  // namespace kantel
