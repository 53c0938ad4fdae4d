/*
 * Asks the system for a path's absolute, link-free form and for the working directory; a failure
 * gives an empty string.
 */
#include "base/real_path.h"

#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace kantel {

std::string real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

std::string working_directory() {
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  return cwd ? std::string(cwd.get()) : std::string();
}

}  // namespace kantel
