// Opening the main source, for the program and the library alike.
#pragma once

#include <string>

#include "compiler/context.h"

namespace kantel {

/// Opens the source into in_fp, trying ".mml" when its base name has no
/// "."; returns the name that was opened. A source that cannot be read ends
/// the run (stage exit) with the reason.
std::string open_source(Context& ctx, const std::string& path);

}  // namespace kantel
