// Errors and warnings of the compiler, from the message tables, with the
// source line and file; and the start of a track.
#pragma once

#include "compiler/context.h"

namespace kantel {

/// Error code 1..69: appends the message and ends the run (stage run).
[[noreturn]] void diag(Context& ctx, int code);
/// Warning code -1..-3: prints the message and returns.
void diag_warn(Context& ctx, int code);
/// Header "trk %d%c: " into msg_buf, counts the track, begins its chunk in fp2.
void start_track(Context& ctx);

}  // namespace kantel
