// The queue of timed events of the current track, the held notes and the
// tied note ends.
#include "compiler/event_queue.h"

#include <algorithm>
#include <new>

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
void append(Context& ctx, std::vector<Entry>& table, const Entry& entry) {
  try {
    table.push_back(entry);
  } catch (const std::bad_alloc&) {
    diag(ctx, 61);
  }
}

// The running value of a kind after a step: bend within 0..16383, the tempo
// offset unbounded, every controller within 0..127.
int16_t stepped_value(Context& ctx, int kind, int16_t diff) {
  int v = ctx.sw.sweep_value[kind] + diff;
  if (kind == kind_bend)
    v = std::clamp(v, 0, 16383);
  else if (kind != kind_tempo)
    v = std::clamp(v, 0, 127);
  ctx.sw.sweep_value[kind] = static_cast<int16_t>(v);
  return ctx.sw.sweep_value[kind];
}

// A raw write bypasses the caches, so they are told what is being sent.
void write_step_raw(Context& ctx, int kind, int16_t diff, int32_t offset) {
  int16_t v = stepped_value(ctx, kind, diff);
  switch (kind) {
    case kind_expression:
    case kind_pan:
    case kind_volume:
    case kind_modulation:
      cc_changed(ctx.wr, kind_number[kind], v);
      break;
    case kind_bend:
      bend_changed(ctx.wr, v);
      break;
    default:
      break;
  }
  put_kind_raw(ctx.wr, kind, v, offset);
}

}  // namespace

void queue_add(Context& ctx, int kind, int16_t value, int16_t time) {
  append(ctx, ctx.q.event_queue, QueueEntry{static_cast<int16_t>(kind), value, 0, time});
}

size_t earliest(const Context& ctx) {
  const auto& q = ctx.q.event_queue;
  size_t best = 0;
  for (size_t i = 1; i < q.size(); ++i)
    if (q[i].time < q[best].time) best = i;
  return best;
}

void process_entry(Context& ctx, size_t i, int32_t* carried, int32_t& remaining) {
  auto& q = ctx.q.event_queue;
  const QueueEntry e = q[i];
  // An entry already overdue is written now rather than with a negative delta.
  const int32_t t = std::max(e.time, int32_t{0});
  const int32_t written = t + (carried ? *carried : 0);
  // The tempo offset goes to the conductor list and takes no time in the track.
  const bool takes_time = e.kind != kind_tempo;
  if (takes_time) {
    remaining -= t;
    if (carried) *carried = 0;
    put_time(ctx, written);
  }
  if (e.kind == kNoteEnd)
    note_end(ctx, e.value, e.off_vel);
  else
    write_step_raw(ctx, e.kind, e.value, written);
  q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
  if (takes_time)
    for (auto& other : q)
      other.time -= t;
}

void apply_due(Context& ctx) {
  auto& q = ctx.q.event_queue;
  for (size_t i = 0; i < q.size();) {
    // Note ends due now stay: the note's gate writes them after its note-on.
    if (q[i].time != 0 || q[i].kind == kNoteEnd) {
      ++i;
      continue;
    }
    int kind = q[i].kind;
    put_kind(ctx.wr, kind, stepped_value(ctx, kind, q[i].value));
    q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void hold_add(Context& ctx, int16_t key, int16_t vel, int16_t time) {
  append(ctx, ctx.q.hold_table, HoldEntry{key, vel, time});
}

void tied_add(Context& ctx, int16_t key, int16_t vel) {
  append(ctx, ctx.q.tied_offs, TiedEntry{key, vel});
}

void hold_to_queue(Context& ctx) {
  for (const HoldEntry& h : ctx.q.hold_table)
    append(ctx, ctx.q.event_queue, QueueEntry{kNoteEnd, h.key, h.off_vel, h.time});
  ctx.q.hold_table.clear();
}

void note_end(Context& ctx, int key, int vel) {
  // The key-off velocity is taken unchecked by its command; in the file it
  // must be a data byte.
  vel = std::clamp(vel, 0, 127);
  if (vel != 0)
    note_off(ctx.wr, key, vel);
  else
    note_on(ctx.wr, key, 0);
}

bool queue_has_kind(const Context& ctx, int kind) {
  return std::any_of(ctx.q.event_queue.begin(), ctx.q.event_queue.end(),
                     [kind](const QueueEntry& e) { return e.kind == kind; });
}

// A note ended here must not be ended a second time later: after the mute
// switch the entries would otherwise fall due again once time passes.
void release_held(Context& ctx) {
  for (const HoldEntry& h : ctx.q.hold_table) {
    note_end(ctx, h.key, h.off_vel);
    put_time(ctx, 0);
  }
  ctx.q.hold_table.clear();
}

void release_queued(Context& ctx) {
  auto& q = ctx.q.event_queue;
  for (const QueueEntry& e : q) {
    if (e.kind != kNoteEnd) continue;
    note_end(ctx, e.value, e.off_vel);
    put_time(ctx, 0);
  }
  std::erase_if(q, [](const QueueEntry& e) { return e.kind == kNoteEnd; });
}

void release_tied(Context& ctx) {
  for (const TiedEntry& t : ctx.q.tied_offs) {
    note_end(ctx, t.key, t.off_vel);
    put_time(ctx, 0);
  }
  ctx.q.tied_offs.clear();
}

}  // namespace kantel
