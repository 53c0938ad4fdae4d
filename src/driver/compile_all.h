// The compile driver: preprocessing, the track passes, the conductor track
// and the output file.
#pragma once

#include "compiler/context.h"

namespace kantel {

/// Runs one whole compilation over ctx.in_fp into ctx.out_fp.
void compile_all(Context& ctx);

/// Releases what exists from `stage` down and deletes the output file when
/// it was created. The entry point prints the pending text afterwards.
void run_exit_chain(Context& ctx, Stage stage);

}  // namespace kantel
