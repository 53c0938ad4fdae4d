// Operations on the note-off queue, the hold table and the tied note ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "compiler/track_compiler.h"

namespace kantel {

/// The error of a queue that cannot grow.
[[noreturn]] void queue_memory_error(TrackCompiler& ctx);

/// Puts a step into the queue of steps (inline: the generators queue one
/// per point); running out of memory is an error of the score, as for the
/// other tables.
inline void push_step(TrackCompiler& ctx, const QueueEntry& e) {
  EventQueue& q = ctx.queues.event_queue;
  try {
    q.steps.push(e);
  } catch (const std::bad_alloc&) {
    queue_memory_error(ctx);
  }
  ++q.waiting;
  ++q.kind_count[e.kind];
}

/// Queues a step of `kind` `time` steps from now; a path's points may lie
/// beyond a 16-bit time.
inline void queue_add(TrackCompiler& ctx, int kind, int16_t value, int32_t time) {
  EventQueue& q = ctx.queues.event_queue;
  push_step(ctx, {q.clock + time, q.added++, static_cast<int16_t>(kind), value, 0,
                  ctx.writer.channel, ctx.prov.org.now});
}
inline bool queue_empty(const TrackCompiler& ctx) {
  return ctx.queues.event_queue.waiting == 0;
}
inline size_t queue_size(const TrackCompiler& ctx) {
  return ctx.queues.event_queue.waiting;
}
/// Empties the queue and sets its clock back (track start).
void queue_clear(TrackCompiler& ctx);
/// The entry due first; among equal times the one added first.
/// The queue must not be empty.
QueueEntry earliest(const TrackCompiler& ctx);
/// Steps from the track's current musical position until the entry is due.
int64_t queue_time(const TrackCompiler& ctx, const QueueEntry& e);
/// Every entry moves `span` steps closer.
void queue_pass(TrackCompiler& ctx, int32_t span);
/// Writes the entry `earliest` gave at its time and removes it. `carried` may be null.
void process_entry(TrackCompiler& ctx, const QueueEntry& e, int32_t* carried, int32_t& remaining);
/// Every entry in the order added, with its time from now.
std::vector<QueuedEvent> queue_entries(const TrackCompiler& ctx);
/// Writes every controller step due now, before a note-on.
void apply_due(TrackCompiler& ctx);
void hold_add(TrackCompiler& ctx, int16_t key, int16_t vel, int16_t time);
void tied_add(TrackCompiler& ctx, int16_t key, int16_t vel);
void hold_to_queue(TrackCompiler& ctx);
/// The end of a note that sounds on `channel`: a note-off with its
/// velocity, or a note-on of velocity 0 when that is 0.
inline void note_end(TrackCompiler& ctx, int key, int vel, int channel) {
  // The key-off velocity is taken unchecked by its command; in the file it
  // must be a data byte.
  vel = vel < 0 ? 0 : vel > 127 ? 127 : vel;
  note_message_on(ctx.writer, channel, vel != 0 ? 8 : 9, key, vel);
}
bool queue_has_kind(const TrackCompiler& ctx, int kind);
/// Ends every held note now and empties the hold table.
void release_held(TrackCompiler& ctx);
/// Ends every queued note now and drops those entries; steps stay queued.
void release_queued(TrackCompiler& ctx);
/// Ends every tied note now and empties the list (end of a track).
void release_tied(TrackCompiler& ctx);

}  // namespace kantel
