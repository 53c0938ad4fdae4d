// The compile driver: preprocessing, the track passes, the conductor track
// and the output file.
#pragma once

#include <string>

#include "driver/compilation.h"

namespace kantel {

/// The track being compiled, as the console names it: "A", or "1A" for a sub-part.
std::string track_name(const TrackReader& reader);

/// Runs one whole compilation over ctx.streams.source into ctx.streams.output.
void compile_all(Compilation& ctx);

}  // namespace kantel
