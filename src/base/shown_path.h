// How the program names a file it found on disk in its messages: a path an
// editor opens from the working directory, as short as it can be.
#pragma once

#include <string>

namespace kantel {

/// `path` with its "." components and repeated slashes dropped.
std::string without_dot_parts(const std::string& path);

/// The path of the file `path` reaches, relative to the working directory
/// when it lies below it; otherwise `path` (without its "." parts).
std::string path_from_working_dir(const std::string& path);

}  // namespace kantel
