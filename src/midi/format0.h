// The merge of all tracks of the format 1 data into the single track of a
// format 0 file.
#pragma once

#include <array>
#include <cstdint>

#include "base/mfile.h"
#include "midi/event_writer.h"
#include "midi/origin_mark.h"

namespace kantel {

struct MergeInput {
  MFile* out_fp;                             // header and conductor track (track 0)
  MFile* fp2;                                // every compiled track chunk
  std::array<int32_t, 64>* track_start;      // first event offset of each track; consumed
  int16_t ntracks;                           // tracks including the conductor track
  int16_t timebase;                          // division of the merged header
  std::vector<MovedEvent>* moved = nullptr;  // gets where each event went; null none
};

/// Builds the whole format 0 file. Data it does not expect is reported to
/// w.failures.
MFilePtr to_format0(const MergeInput& in, EventWriter& w);

}  // namespace kantel
