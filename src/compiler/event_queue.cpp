// The queue of timed events of the current track, the held notes and the
// tied note ends.
#include "compiler/event_queue.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "compiler/diagnostics.h"
#include "compiler/track_time.h"
#include "midi/ctl_kind.h"

namespace kantel {

namespace {

constexpr int kNoteEnd = -1;  // queue kind of a note end

// Appends, growing the table geometrically (fixed growth steps would copy a
// long table over and over); running out of memory is an error of the score,
// not a crash.
template <typename Entry>
void append(TrackCompiler& ctx, std::vector<Entry>& table, const Entry& entry) {
  try {
    table.push_back(entry);
  } catch (const std::bad_alloc&) {
    diag(ctx, err_memory_insufficient);
  }
}

// Heap order: the entry due later sinks, so the heap's front is due first.
// A type, not a function, so that the heap operations inline the comparison.
struct DueLater {
  bool operator()(const QueueEntry& a, const QueueEntry& b) const {
    if (a.due != b.due) return a.due > b.due;
    return a.order > b.order;
  }
};
constexpr DueLater due_later;

void push_note_end(TrackCompiler& ctx, int16_t key, int16_t off_vel, int16_t channel, int32_t time,
                   uint32_t origin) {
  EventQueue& q = ctx.queues.event_queue;
  const QueueEntry e{q.clock + time, q.added++, kNoteEnd, key, off_vel, channel, origin};
  append(ctx, q.note_ends, e);
  std::push_heap(q.note_ends.begin(), q.note_ends.end(), due_later);
  ++q.waiting;
}

QueueEntry pop_note_end(EventQueue& q) {
  std::pop_heap(q.note_ends.begin(), q.note_ends.end(), due_later);
  QueueEntry e = q.note_ends.back();
  q.note_ends.pop_back();
  --q.waiting;
  return e;
}

[[gnu::always_inline]] inline QueueEntry pop_step(EventQueue& q) {
  QueueEntry e = q.steps.pop();
  --q.waiting;
  --q.kind_count[e.kind];
  return e;
}

// The running value of a kind after a step: bend within 0..16383, the tempo
// offset unbounded, every controller within 0..127.
inline int16_t stepped_value(TrackCompiler& ctx, int kind, int16_t diff) {
  int v = ctx.sweeps.sweep_value[kind] + diff;
  if (kind == kind_bend)
    v = std::clamp(v, 0, 16383);
  else if (kind != kind_tempo)
    v = std::clamp(v, 0, 127);
  ctx.sweeps.sweep_value[kind] = static_cast<int16_t>(v);
  return ctx.sweeps.sweep_value[kind];
}

// The kind's running value after a step. A raw write bypasses the caches,
// so they are told what is being sent.
template <int K>
[[gnu::always_inline]] inline int16_t step_value(TrackCompiler& ctx, int16_t diff) {
  const int16_t v = stepped_value(ctx, K, diff);
  if constexpr (K == kind_bend)
    bend_changed(ctx.writer, v);
  else if constexpr (K == kind_expression || K == kind_pan || K == kind_volume ||
                     K == kind_modulation)
    cc_changed(ctx.writer, kind_number[K], v);
  return v;
}

// One writer per kind, so that its range, its cache and its message are
// settled when it is compiled rather than looked up at every step.
template <int K>
void write_kind_step(TrackCompiler& ctx, int16_t diff, int32_t offset) {
  put_kind_raw(ctx.writer, K, step_value<K>(ctx, diff), offset);
}

// The same with the step's delta, `delta`, before it in one claim of the
// stream; the tempo offset takes no time in the track and writes none.
template <int K>
[[gnu::always_inline]] inline void write_timed_kind_step(TrackCompiler& ctx, int16_t diff,
                                                        int32_t delta) {
  if constexpr (K == kind_tempo)
    write_kind_step<K>(ctx, diff, delta);
  else
    put_delta_kind_raw<K>(ctx.writer, delta, step_value<K>(ctx, diff));
}

using StepWriter = void (*)(TrackCompiler&, int16_t, int32_t);

template <int... K>
constexpr std::array<StepWriter, kKinds> step_writers_of(std::integer_sequence<int, K...>) {
  return {write_kind_step<K>...};
}
constexpr std::array<StepWriter, kKinds> step_writers =
    step_writers_of(std::make_integer_sequence<int, kKinds>{});

// The writers inline in the queue's loop, one case per kind: a call per
// step through the table would cost as much as the step's own bytes.
template <int... K>
[[gnu::always_inline]] inline void write_timed_step_of(TrackCompiler& ctx, int kind, int16_t diff,
                                                      int32_t delta,
                                                      std::integer_sequence<int, K...>) {
  ((kind == K ? write_timed_kind_step<K>(ctx, diff, delta) : void()), ...);
}
[[gnu::always_inline]] inline void write_timed_step(TrackCompiler& ctx, int kind, int16_t diff,
                                                   int32_t delta) {
  write_timed_step_of(ctx, kind, diff, delta, std::make_integer_sequence<int, kKinds>{});
}

void write_step_raw(TrackCompiler& ctx, int kind, int16_t diff, int32_t offset) {
  step_writers[kind](ctx, diff, offset);
}

// Whether the entry due first is a note end rather than a step.
bool note_end_first(const EventQueue& q) {
  if (q.note_ends.empty()) return false;
  if (q.steps.empty()) return true;
  const QueueEntry& end = q.note_ends.front();
  const int64_t due = q.steps.front_due();
  return end.due != due ? end.due < due : end.order < q.steps.front_order();
}

// Writes an entry just taken from the queue at its time. `carried` may be
// null. With marks, the delta is written under the origin before the
// entry's and the entry under its own; without, a step's delta and event go
// out in one claim.
template <bool kMarks>
[[gnu::always_inline]] inline void write_taken(TrackCompiler& ctx, const QueueEntry& e,
                                               int32_t* carried, int32_t& remaining) {
  EventQueue& q = ctx.queues.event_queue;
  // An entry already overdue is written now rather than with a negative delta.
  const int32_t t = static_cast<int32_t>(std::max(e.due - q.clock, int64_t{0}));
  const int32_t written = t + (carried ? *carried : 0);
  // The tempo offset goes to the conductor list and takes no time in the track.
  const bool takes_time = e.kind != kind_tempo;
  if (takes_time) {
    remaining -= t;
    if (carried) *carried = 0;
    if (kMarks || e.kind == kNoteEnd) {
      put_time(ctx, written);
    } else {
      check_time(ctx, written);
    }
  }
  if (e.kind == kNoteEnd) {
    const OriginScope from(ctx, e.origin);
    note_end(ctx, e.value, e.off_vel, e.channel);
  } else if (kMarks) {
    const OriginScope from(ctx, e.origin);
    write_step_raw(ctx, e.kind, e.value, written);
  } else {
    write_timed_step(ctx, e.kind, e.value, written);
  }
  if (takes_time) q.clock += t;
}

// The loop of earliest, queue_time, queue_pass and process_entry, in one
// place so that taking each entry and writing it cost no calls.
template <bool kMarks>
int32_t pass_queued(TrackCompiler& ctx, int32_t lag, int32_t span) {
  EventQueue& q = ctx.queues.event_queue;
  while (q.waiting != 0) {
    const bool end = note_end_first(q);
    if ((end ? q.note_ends.front().due : q.steps.front_due()) - q.clock > span) {
      q.clock += span;
      break;
    }
    write_taken<kMarks>(ctx, end ? pop_note_end(q) : pop_step(q), &lag, span);
  }
  return lag + span;
}

}  // namespace

void queue_memory_error(TrackCompiler& ctx) {
  diag(ctx, err_memory_insufficient);
}

void queue_clear(TrackCompiler& ctx) {
  EventQueue& q = ctx.queues.event_queue;
  q.steps.clear();
  q.note_ends.clear();
  q.clock = 0;
  q.added = 0;
  q.waiting = 0;
  q.kind_count.fill(0);
}

QueueEntry earliest(const TrackCompiler& ctx) {
  const EventQueue& q = ctx.queues.event_queue;
  return note_end_first(q) ? q.note_ends.front() : q.steps.front();
}

int64_t queue_time(const TrackCompiler& ctx, const QueueEntry& e) {
  return e.due - ctx.queues.event_queue.clock;
}

void queue_pass(TrackCompiler& ctx, int32_t span) {
  ctx.queues.event_queue.clock += span;
}

void process_entry(TrackCompiler& ctx, const QueueEntry& first, int32_t* carried,
                   int32_t& remaining) {
  EventQueue& q = ctx.queues.event_queue;
  write_taken<true>(ctx, first.kind == kNoteEnd ? pop_note_end(q) : pop_step(q), carried,
                    remaining);
}

int32_t pass_queued_time(TrackCompiler& ctx, int32_t lag, int32_t span) {
  if (ctx.reader.state.track_positions) return pass_queued<true>(ctx, lag, span);
  return pass_queued<false>(ctx, lag, span);
}

std::vector<QueuedEvent> queue_entries(const TrackCompiler& ctx) {
  const EventQueue& q = ctx.queues.event_queue;
  std::vector<QueueEntry> all(q.note_ends);
  q.steps.for_each([&all](const QueueEntry& e) { all.push_back(e); });
  std::sort(all.begin(), all.end(),
            [](const QueueEntry& a, const QueueEntry& b) { return a.order < b.order; });
  std::vector<QueuedEvent> events;
  events.reserve(all.size());
  for (const QueueEntry& e : all)
    events.push_back({e.kind, e.value, e.off_vel, static_cast<int32_t>(e.due - q.clock)});
  return events;
}

void apply_due(TrackCompiler& ctx) {
  EventQueue& q = ctx.queues.event_queue;
  // Steps already overdue are not due now: they wait for the note's gate,
  // which writes them first. They are lifted off the heap meanwhile.
  std::vector<QueueEntry> overdue;
  while (!q.steps.empty() && q.steps.front_due() < q.clock)
    overdue.push_back(pop_step(q));
  // Taken in queue order, the steps due now come in the order they were added.
  while (!q.steps.empty() && q.steps.front_due() == q.clock) {
    const QueueEntry e = pop_step(q);
    const OriginScope from(ctx, e.origin);
    put_kind(ctx.writer, e.kind, stepped_value(ctx, e.kind, e.value));
  }
  for (const QueueEntry& e : overdue)
    push_step(ctx, e);
}

void hold_add(TrackCompiler& ctx, int16_t key, int16_t vel, int16_t time) {
  append(ctx, ctx.queues.hold_table,
         HoldEntry{key, vel, ctx.writer.channel, time, ctx.prov.org.now});
}

void tied_add(TrackCompiler& ctx, int16_t key, int16_t vel) {
  append(ctx, ctx.queues.tied_offs, TiedEntry{key, vel, ctx.writer.channel, ctx.prov.org.now});
}

void hold_to_queue(TrackCompiler& ctx) {
  for (const HoldEntry& h : ctx.queues.hold_table)
    push_note_end(ctx, h.key, h.off_vel, h.channel, h.time, h.origin);
  ctx.queues.hold_table.clear();
}

bool queue_has_kind(const TrackCompiler& ctx, int kind) {
  const EventQueue& q = ctx.queues.event_queue;
  if (kind == kNoteEnd) return !q.note_ends.empty();
  return kind >= 0 && kind < kKinds && q.kind_count[kind] != 0;
}

// A note ended here must not be ended a second time later: after the mute
// switch the entries would otherwise fall due again once time passes.
void release_held(TrackCompiler& ctx) {
  for (const HoldEntry& h : ctx.queues.hold_table) {
    const OriginScope from(ctx, h.origin);
    note_end(ctx, h.key, h.off_vel, h.channel);
    put_time(ctx, 0);
  }
  ctx.queues.hold_table.clear();
}

void release_queued(TrackCompiler& ctx) {
  // The notes end in the order they were queued, whenever they were due.
  std::vector<QueueEntry>& ends = ctx.queues.event_queue.note_ends;
  std::sort(ends.begin(), ends.end(),
            [](const QueueEntry& a, const QueueEntry& b) { return a.order < b.order; });
  for (const QueueEntry& e : ends) {
    const OriginScope from(ctx, e.origin);
    note_end(ctx, e.value, e.off_vel, e.channel);
    put_time(ctx, 0);
  }
  ctx.queues.event_queue.waiting -= ends.size();
  ends.clear();
}

void release_tied(TrackCompiler& ctx) {
  for (const TiedEntry& t : ctx.queues.tied_offs) {
    const OriginScope from(ctx, t.origin);
    note_end(ctx, t.key, t.off_vel, t.channel);
    put_time(ctx, 0);
  }
  ctx.queues.tied_offs.clear();
}

}  // namespace kantel
