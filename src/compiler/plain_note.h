// How long an element sounds, and the shortcut of the general element
// writer for a plain note with nothing waiting around it: its events in one
// store. Shared with the runs of plain notes, which work out their gates the
// same way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "compiler/event_queue.h"
#include "compiler/note_record.h"
#include "compiler/track_compiler.h"
#include "midi/event_writer.h"

namespace kantel {

// The gate parameter as it counts: rests and rhythm mode cut nothing.
inline int16_t gate_parameter(const TrackCompiler& ctx, const NoteRecord& n) {
  if (ctx.track_state.gate_min == -1 || is_rest_like(n)) return 0;
  return n.gate;
}

// How long the element sounds.
inline int16_t sounding_length(const TrackCompiler& ctx, const NoteRecord& n, int16_t p) {
  const TrackState& ts = ctx.track_state;
  if (ts.gate_min == -1) return 0;  // rhythm mode: every note ends as it starts
  if (ts.tied || p < 0) return n.length;
  if (n.length - p >= ts.gate_min) return static_cast<int16_t>(n.length - p);
  return std::min(n.length, ts.gate_min);
}

/// Whether the track's state lets a plain note be written in one store: the
/// shortcuts on, the track not muted, no tie open, and no modulation delay,
/// generator, queued step, held note or tied note end whose events would go
/// around the note's. Every shortcut asks this one question; a command that
/// leaves state of its own behind for the next note must answer it here.
inline bool plain_note_allowed(const TrackCompiler& ctx) {
  const TrackState& ts = ctx.track_state;
  if (!ctx.shortcuts || ctx.writer.mute || ts.tied) return false;
  if (ts.mod_delay != -1 || ctx.sweeps.generator_set || !queue_empty(ctx)) return false;
  return ctx.queues.hold_table.empty() && ctx.queues.tied_offs.empty();
}

/// A plain note, not tied to the next element, where plain_note_allowed:
/// its events written in one store. `p` and `gate` are what gate_parameter
/// and sounding_length give the note. False, with nothing written, for any
/// other element; the caller must have checked that the element before was
/// not tied.
[[gnu::always_inline]] inline bool write_plain_note(TrackCompiler& ctx, const NoteRecord& n,
                                                    int16_t p, int16_t gate) {
  if (n.prefix != prefix_note || n.length == 0 || p < 0 || gate < 0) return false;
  if (!plain_note_allowed(ctx)) return false;
  // Both deltas lie within the note's length; only the track's end can overflow.
  if (ctx.writer.cur_step > std::numeric_limits<int32_t>::max() - n.length) return false;
  const int off_vel = std::clamp<int>(n.off_vel, 0, 127);
  write_note_pair(ctx.writer, n.key, n.vel, gate, off_vel, n.length - gate);
  ++ctx.shortcut_counts.one_store;
  return true;
}

}  // namespace kantel
