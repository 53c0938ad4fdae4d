// Selection of the lines of fp1 that belong to the track being compiled.
#pragma once

#include <cstdint>

#include "compiler/context.h"

namespace kantel {

/// Leaves fp1 at the text of the next line of the current track; -1 when
/// there is none.
int16_t start_next_line(Context& ctx);
/// Time bookkeeping after each get of the character stream.
void track_time_bookkeeping(Context& ctx);

}  // namespace kantel
