// Where an include file is looked for.
#pragma once

#include <string>
#include <vector>

namespace kantel {

/// The paths an include file `name` is tried at, in order: beside the file
/// that includes it (`includer`, the path it was opened by), then as written
/// (the working directory, which scores written for it rely on), then in each
/// of `dirs`. A name from a root ("/x"; on Windows "C:\x" too) is tried only
/// as it is. On Windows "\" separates folders as "/" does. No path is listed
/// twice.
std::vector<std::string> include_candidates(const std::string& includer, const std::string& name,
                                            const std::vector<std::string>& dirs);

}  // namespace kantel
