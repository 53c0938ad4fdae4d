// The compile driver: preprocessing, the track passes, the conductor track
// and the output file.
#pragma once

#include <string>

#include "compiler/context.h"

namespace kantel {

/// The track being compiled, as the console names it: "A", or "1A" for a sub-part.
std::string track_name(const Context& ctx);

/// Runs one whole compilation over ctx.in_fp into ctx.out_fp.
void compile_all(Context& ctx);

}  // namespace kantel
