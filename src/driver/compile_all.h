// The compile driver: preprocessing, the track passes, the conductor track
// and the output file.
#pragma once

#include "driver/compilation.h"

namespace kantel {

/// Runs one whole compilation over ctx.streams.source into ctx.streams.output.
void compile_all(Compilation& ctx);

}  // namespace kantel
