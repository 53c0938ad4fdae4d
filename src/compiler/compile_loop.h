// The compile loop of one track pass and the command dispatcher.
#pragma once

#include "compiler/diagnostics.h"
#include "compiler/event_queue.h"
#include "compiler/message_table.h"
#include "compiler/track_compiler.h"

namespace kantel {

/// 0 when the track had text and was compiled; -1 when it is empty.
int compile_track(TrackCompiler& ctx);
/// Header "trk %d%c: " into msg_buf, counts the track, begins its chunk in the tracks' stream.
void start_track(TrackCompiler& ctx);
/// Checked before every command: a single command cannot outgrow these by much.
inline void check_limits(TrackCompiler& ctx) {
  if (mf_size(*ctx.streams.tracks) > ctx.run.limits.track_bytes) diag(ctx, err_output_too_large);
  if (queue_size(ctx) > ctx.run.limits.pending_steps) diag(ctx, err_queue_full);
  if (ctx.conductor.cond_list.size() > ctx.run.limits.tempo_events) diag(ctx, err_tempo_events);
}

/// Executes the command beginning with `ch` (already consumed).
void dispatch(TrackCompiler& ctx, int ch);

}  // namespace kantel
