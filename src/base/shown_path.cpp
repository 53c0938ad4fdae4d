/*
 * Shortens paths as text first, and asks the system only about an absolute path or one with "..".
 * When the system has no answer, or the file lies outside the working directory, the textual form
 * is the result.
 */
#include "base/shown_path.h"

#include <vector>

#include "base/real_path.h"

namespace kantel {

namespace {

std::vector<std::string> parts_of(const std::string& path) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(from, slash - from);
    // Leading, doubled and trailing slashes give empty parts: "/a//./b/" leaves "a" and "b".
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    from = slash + 1;
  }
  return parts;
}

bool has_parent_part(const std::string& path) {
  for (const std::string& part : parts_of(path))
    if (part == "..") return true;
  return false;
}

}  // namespace

std::string without_dot_parts(const std::string& path) {
  // ".." parts stay: behind a symlink, the parent need not be the folder written before it.
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  for (const std::string& part : parts_of(path)) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += part;
  }
  // A path such as "./" has no parts left and comes back unchanged.
  return out.empty() ? path : out;
}

std::string path_from_working_dir(const std::string& path) {
  const std::string plain = without_dot_parts(path);
  // A relative path without ".." already lies below the working directory,
  // and is what the user wrote: symlinks on the way stay as they are.
  if (plain.empty() || (plain[0] != '/' && !has_parent_part(plain))) return plain;
  const std::string real = real_path(path);
  const std::string cwd = working_directory();
  if (real.empty() || cwd.empty()) return plain;
  // The closing slash keeps "/home/ab/x" from counting as below "/home/a".
  const std::string below = cwd == "/" ? cwd : cwd + "/";
  if (real.size() > below.size() && real.compare(0, below.size(), below) == 0)
    return real.substr(below.size());
  return plain;
}

}  // namespace kantel
