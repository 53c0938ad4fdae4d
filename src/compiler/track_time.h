// Letting time pass in the track being compiled: the checked delta writer and
// the walk through the queued events that fall due meanwhile.
#pragma once

#include <cstdint>
#include <limits>

#include "compiler/event_queue.h"
#include "compiler/track_compiler.h"

namespace kantel {

/// The error for a delta that put_time cannot write.
[[noreturn]] void time_out_of_range(TrackCompiler& ctx, int64_t d);

/// A delta or a track position beyond what the file can hold ends the run
/// with an error.
inline void check_time(TrackCompiler& ctx, int64_t d) {
  if (d < 0 || d > kMaxDeltaTime || ctx.writer.cur_step + d > std::numeric_limits<int32_t>::max())
    time_out_of_range(ctx, d);
}

/// Writes the delta d into the track stream; a delta or a track position
/// beyond what the file can hold ends the run with an error.
inline void put_time(TrackCompiler& ctx, int64_t d) {
  check_time(ctx, d);
  put_delta(ctx.writer, *ctx.writer.fp, static_cast<int32_t>(d));
}

/// pass_time with entries waiting in the queue (defined beside the queue, whose
/// entries it takes inline).
int32_t pass_queued_time(TrackCompiler& ctx, int32_t lag, int32_t span);

/// Lets `span` steps pass after `lag` steps that have passed but are not yet
/// written: every queued event due within the span is written at its time,
/// the others move closer by the span. Returns the time still to be written.
inline int32_t pass_time(TrackCompiler& ctx, int32_t lag, int32_t span) {
  if (queue_empty(ctx)) return lag + span;
  return pass_queued_time(ctx, lag, span);
}

}  // namespace kantel
