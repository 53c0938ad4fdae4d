// The merge of all tracks of the format 1 data into the single track of a
// format 0 file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/mfile.h"
#include "midi/event_writer.h"

namespace kantel {

/// Where the merge put an event: the byte it begins with, before and after.
struct MovedEvent {
  uint32_t to;    // offset in the merged file
  int16_t track;  // the track it came from: 0 the conductor track (in the output), else a compiled one
  uint32_t from;  // its offset in that stream
};

struct MergeInput {
  MFile* output;                             // header and conductor track (track 0)
  MFile* tracks;                             // every compiled track chunk
  std::array<int32_t, 64>* track_start;      // first event offset of each track; consumed
  int16_t ntracks;                           // tracks including the conductor track
  int16_t timebase;                          // division of the merged header
  std::vector<MovedEvent>* moved = nullptr;  // gets where each event went; null none
};

/// Builds the whole format 0 file. Data it does not expect is reported to
/// w.failures.
MFilePtr to_format0(const MergeInput& in, EventWriter& w);

}  // namespace kantel
