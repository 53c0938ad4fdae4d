// Opening the main source, for the program and the library alike.
#pragma once

#include <string>

#include "base/run.h"
#include "base/streams.h"

namespace kantel {

/// Opens the source into streams.source, trying ".mml" when its base name
/// has no "."; returns the name that was opened. A source that cannot be read
/// ends the run with the reason.
std::string open_source(Run& run, Streams& streams, const std::string& path);

}  // namespace kantel
