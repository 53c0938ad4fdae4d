// The events of one element: controller steps due at its start, the note-on,
// the queued events that fall due while it sounds, its end at the gate point,
// those due in the rest of its length, and the time up to its end.
#include <algorithm>
#include <bit>

#include "compiler/event_queue.h"
#include "compiler/generators.h"
#include "compiler/note_record.h"
#include "compiler/plain_note.h"
#include "compiler/track_time.h"
#include "midi/ctl_kind.h"
#include "reader/char_stream.h"

namespace kantel {

namespace {

bool takes_tie(TrackCompiler& ctx, int16_t peeked) {
  if (peek_again(ctx.reader, peeked) != '&') return false;
  next_char(ctx.reader, nc_skip);
  return true;
}

// Modulation back to 0 at the note-on, and its depth after the delay.
void queue_delayed_modulation(TrackCompiler& ctx, int16_t gate) {
  const TrackState& ts = ctx.track_state;
  if (ts.mod_delay == -1) return;
  const OriginScope from(ctx, ts.mod_origin);
  ctx.sweeps.sweep_value[kind_modulation] = 0;
  queue_add(ctx, kind_modulation, 0, 0);
  if (ts.mod_delay < gate && ts.mod_delay != 0 && ts.mod_depth != 0)
    queue_add(ctx, kind_modulation, ts.mod_depth, ts.mod_delay);
}

void run_generators(TrackCompiler& ctx, int16_t gate, bool continuing) {
  // Kind by kind, the envelope before the LFO: the bits in that order say
  // which are on, so a note looks at no table of a generator that is off.
  // Their points come from the command that switched them on.
  for (uint32_t on = ctx.sweeps.generators_on; on != 0; on &= on - 1) {
    const int bit = std::countr_zero(on);
    const int k = bit / 2;
    if (bit % 2 == 0) {
      const OriginScope from(ctx, ctx.sweeps.env_origin[k]);
      envelope_step(ctx, gate, continuing, k);
    } else {
      const OriginScope from(ctx, ctx.sweeps.lfo_origin[k]);
      lfo_step(ctx, gate, continuing, k);
    }
  }
}

// Ends the element after its gate point. `lag` is the time up to the gate
// point not yet written; `tail` the time from the gate point to the end.
void end_element(TrackCompiler& ctx, const NoteRecord& n, int16_t p, int32_t lag, int32_t tail) {
  const bool rest = is_rest_like(n);
  auto& tied_offs = ctx.queues.tied_offs;
  if (rest && tied_offs.empty()) {
    put_time(ctx, pass_time(ctx, lag, tail));
  } else if (!rest && p < 0) {
    // Held: the note ends -p steps after the next element that starts afresh.
    put_time(ctx, pass_time(ctx, lag, tail));
    hold_add(ctx, n.key, n.off_vel, static_cast<int16_t>(-p));
  } else if (ctx.track_state.tied) {
    put_time(ctx, pass_time(ctx, lag, tail));
    if (!rest) tied_add(ctx, n.key, n.off_vel);
  } else if (!rest && tied_offs.empty()) {
    // The note's end alone: the zero delta after it would only be taken back
    // at once, so the rest of the element's time follows the end directly.
    put_time(ctx, lag);
    note_end(ctx, n.key, n.off_vel, ctx.writer.channel);
    put_time(ctx, pass_time(ctx, 0, tail));
  } else {
    put_time(ctx, lag);
    if (!rest) {
      note_end(ctx, n.key, n.off_vel, ctx.writer.channel);
      put_time(ctx, 0);
    }
    // Each tied note's end comes from the note it ends.
    for (const TiedEntry& t : tied_offs) {
      const OriginScope from(ctx, t.origin);
      note_end(ctx, t.key, t.off_vel, t.channel);
      put_time(ctx, 0);
    }
    tied_offs.clear();
    int32_t withdrawn = withdraw_delta(ctx.writer, *ctx.writer.fp);
    put_time(ctx, pass_time(ctx, withdrawn, tail));
  }
}

// "K" and "A": one event at the current step, no time, no tie.
void write_prefixed(TrackCompiler& ctx, const NoteRecord& n) {
  if (ctx.writer.mute) return;
  if (n.prefix == prefix_note_on)
    note_on(ctx.writer, n.key, n.vel);
  else
    poly_press(ctx.writer, n.key, n.vel);
  put_time(ctx, 0);
}

// Everything due at the element's start, written before its note-on.
void start_element(TrackCompiler& ctx, const NoteRecord& n, int16_t gate, bool continuing) {
  if (n.prefix == prefix_note && !continuing) queue_delayed_modulation(ctx, gate);
  if (n.prefix == prefix_note || continuing) run_generators(ctx, gate, continuing);
  if (!continuing && !ctx.queues.hold_table.empty()) hold_to_queue(ctx);
  if (!queue_empty(ctx)) apply_due(ctx);
}

}  // namespace

void write_element(TrackCompiler& ctx, const NoteRecord& n, int16_t peeked) {
  TrackState& ts = ctx.track_state;
  const bool rest = is_rest_like(n);
  if (rest && n.length == 0) return;
  if (n.prefix == prefix_note_on || n.prefix == prefix_key_press) return write_prefixed(ctx, n);
  const bool continuing = ts.tied;
  ts.tied = n.prefix == prefix_continuation || takes_tie(ctx, peeked);
  if (ctx.writer.mute) return;  // a muted element takes no time
  const int16_t p = gate_parameter(ctx, n);
  const int16_t gate = sounding_length(ctx, n, p);
  if (!continuing && write_plain_note(ctx, n, p, gate)) return;
  start_element(ctx, n, gate, continuing);
  int32_t carried = 0;
  if (rest) {
    carried = withdraw_delta(ctx.writer, *ctx.writer.fp);  // a rest adds to the pending time
  } else {
    note_on(ctx.writer, n.key, n.vel);
  }
  if (!rest && n.length == 0) {
    // A note of no length sounds until the next element that ends normally.
    ts.tied = true;
    put_time(ctx, 0);
    tied_add(ctx, n.key, n.off_vel);
    return;
  }
  int32_t lag = pass_time(ctx, carried, gate);
  end_element(ctx, n, p, lag, n.length - gate);
}

}  // namespace kantel
