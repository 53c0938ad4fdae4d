// Timed events of the current track that lie ahead of the element being
// written, and the note ends that wait for a later element.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compiler/queue_entry.h"
#include "compiler/step_queue.h"
#include "midi/ctl_kind.h"

namespace kantel {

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
  StepQueue steps;                    // controller steps
  std::vector<QueueEntry> note_ends;  // heap of note ends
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
