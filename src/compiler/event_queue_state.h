// Timed events of the current track that lie ahead of the element being
// written, and the note ends that wait for a later element.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compiler/run_queue.h"
#include "midi/ctl_kind.h"

namespace kantel {

// An entry as it waits in the queue. Its time from the track's current
// musical position is `due` minus the queue's `clock`: letting time pass
// moves the clock alone, never the entries.
struct QueueEntry {
  int64_t due;      // clock reading at which the event falls due
  uint64_t order;   // insertion number: among equal due times the first added goes first
  int16_t kind;     // -1 note end; 0..8 a step of that controller kind
  int16_t value;    // note end: the key; step: difference added to sweep_value
  int16_t off_vel;  // note end: its velocity
  int16_t channel;  // note end: the channel its note sounds on
  uint32_t origin;  // the command it comes from (positions kept only)
};

// Queue order: the entry due first, and among equal due times the one
// added first.
struct DueBefore {
  bool operator()(const QueueEntry& a, const QueueEntry& b) const {
    if (a.due != b.due) return a.due < b.due;
    return a.order < b.order;
  }
};

// An entry as callers see it: its time counted from now.
struct QueuedEvent {
  int16_t kind;
  int16_t value;
  int16_t off_vel;
  int32_t time;  // steps from the track's current musical position until due
};

// Controller steps and note ends are kept apart: steps due now are written
// before a note-on without the note ends, and note ends are released without
// the steps. The steps come in runs (a sweep's points, one note's envelope)
// and wait in a queue of runs; the note ends in a binary min-heap ordered by
// (due, order). Either finds the entry due first at once.
struct EventQueue {
  RunQueue<QueueEntry, DueBefore> steps;  // controller steps
  std::vector<QueueEntry> note_ends;      // heap of note ends
  int64_t clock = 0;                  // steps passed since the track start, as the queue counts
  uint64_t added = 0;                 // entries added since the track start
  size_t waiting = 0;                 // entries in both heaps
  std::array<uint32_t, kKinds> kind_count{};  // steps waiting, per controller kind
};

struct HoldEntry {
  int16_t key;  // note that ends relative to the start of the next untied note
  int16_t off_vel;
  int16_t channel;  // the channel the note sounds on
  int32_t time;     // steps after that start
  uint32_t origin;  // the command it comes from (positions kept only)
};

struct TiedEntry {
  int16_t key;  // note that ends with the next element that is not tied
  int16_t off_vel;
  int16_t channel;  // the channel the note sounds on
  uint32_t origin;  // the command it comes from (positions kept only)
};

struct NoteQueues {
  EventQueue event_queue;
  std::vector<HoldEntry> hold_table;
  std::vector<TiedEntry> tied_offs;
};

}  // namespace kantel
