// Letting time pass in the track being compiled: the checked delta writer and
// the walk through the queued events that fall due meanwhile.
#pragma once

#include <cstdint>

#include "compiler/context.h"

namespace kantel {

/// Writes the delta d into the track stream; a delta or a track position
/// beyond what the file can hold ends the run with an error.
void put_time(Context& ctx, int64_t d);

/// Lets `span` steps pass after `lag` steps that have passed but are not yet
/// written: every queued event due within the span is written at its time,
/// the others move closer by the span. Returns the time still to be written.
int32_t pass_time(Context& ctx, int32_t lag, int32_t span);

}  // namespace kantel
