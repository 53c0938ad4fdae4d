// An event as it waits in a track's queue of timed events.
#pragma once

#include <cstdint>

namespace kantel {

// Its time from the track's current musical position is `due` minus the
// queue's `clock`: letting time pass moves the clock alone, never the entries.
struct QueueEntry {
  int64_t due;      // clock reading at which the event falls due
  uint64_t order;   // insertion number: among equal due times the first added goes first
  int16_t kind;     // -1 note end; 0..8 a step of that controller kind
  int16_t value;    // note end: the key; step: difference added to sweep_value
  int16_t off_vel;  // note end: its velocity
  int16_t channel;  // note end: the channel its note sounds on
  uint32_t origin;  // the command it comes from (positions kept only)
};

}  // namespace kantel
