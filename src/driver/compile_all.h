// The compile driver: preprocessing, the track passes, the conductor track
// and the output file.
#pragma once

#include "compiler/context.h"

namespace kantel {

/// Runs one whole compilation over ctx.in_fp into ctx.out_fp.
void compile_all(Context& ctx);

}  // namespace kantel
