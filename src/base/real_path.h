// Where a path really leads and where the program stands, as the system
// says: for naming files in messages.
#pragma once

#include <string>

namespace kantel {

/// The absolute path of the file `path` reaches, with every symlink, "."
/// and ".." resolved; "" when there is none. On Windows with "/" between
/// the folders ("C:/scores/song.mml"), as the working directory below.
std::string real_path(const std::string& path);

/// The working directory's absolute path; "" when it has none.
std::string working_directory();

}  // namespace kantel
