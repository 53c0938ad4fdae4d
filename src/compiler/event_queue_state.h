// Timed events of the current track that lie ahead of the element being
// written, and the note ends that wait for a later element.
#pragma once

#include <cstdint>
#include <vector>

namespace kantel {

struct QueueEntry {
  int16_t kind;     // -1 note end; 0..8 a step of that controller kind
  int16_t value;    // note end: the key; step: difference added to sweep_value
  int16_t off_vel;  // note end: its velocity
  int32_t time;     // steps from the track's current musical position until due
};

struct HoldEntry {
  int16_t key;  // note that ends relative to the start of the next untied note
  int16_t off_vel;
  int32_t time;  // steps after that start
};

struct TiedEntry {
  int16_t key;  // note that ends with the next element that is not tied
  int16_t off_vel;
};

struct NoteQueues {
  std::vector<QueueEntry> event_queue;  // unsorted, in insertion order
  std::vector<HoldEntry> hold_table;
  std::vector<TiedEntry> tied_offs;
};

}  // namespace kantel
