// The compile loop of one track pass and the command dispatcher.
#pragma once

#include "compiler/context.h"

namespace kantel {

/// 0 when the track had text and was compiled; -1 when it is empty.
int compile_track(Context& ctx);
/// Executes the command beginning with `ch` (already consumed).
void dispatch(Context& ctx, int ch);

}  // namespace kantel
