// The compile loop of one track pass and the command dispatcher.
#pragma once

#include "compiler/context.h"
#include "compiler/diagnostics.h"
#include "compiler/event_queue.h"
#include "compiler/message_table.h"

namespace kantel {

/// 0 when the track had text and was compiled; -1 when it is empty.
int compile_track(Context& ctx);
/// Header "trk %d%c: " into msg_buf, counts the track, begins its chunk in fp2.
void start_track(Context& ctx);
/// Checked before every command: a single command cannot outgrow these by much.
inline void check_limits(Context& ctx) {
  if (mf_size(*ctx.fp2) > ctx.limits.track_bytes) diag(ctx, err_output_too_large);
  if (queue_size(ctx) > ctx.limits.pending_steps) diag(ctx, err_queue_full);
  if (ctx.cond.cond_list.size() > ctx.limits.tempo_events) diag(ctx, err_tempo_events);
}

/// Executes the command beginning with `ch` (already consumed).
void dispatch(Context& ctx, int ch);

}  // namespace kantel
