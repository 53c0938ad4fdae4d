// Source positions of a compilation: switched on before the run, they cost
// nothing for a run that does not ask for them.
#pragma once

#include <string>

#include "base/run.h"
#include "reader/source_position.h"
#include "reader/track_reader.h"

namespace kantel {

/// Makes the run keep positions, and the reader note them; `main_name`
/// names the main source in them. Call before preprocessing.
void keep_positions(Run& run, TrackReader& reader, const std::string& main_name);

}  // namespace kantel
