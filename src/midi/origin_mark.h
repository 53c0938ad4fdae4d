// Which command wrote the events of a stream: the compiler numbers the
// origins of what it writes, and a stream's marks say from which byte on
// events come from which origin. The MIDI layer only carries the numbers.
#pragma once

#include <cstdint>
#include <vector>

namespace kantel {

constexpr uint32_t kOriginNone = 0;       // written by no command (the end of a track)
constexpr uint32_t kOriginTitle = 1;      // the "#title" directive
constexpr uint32_t kOriginCopyright = 2;  // the "#copyright" directive

struct OriginMark {
  uint32_t offset;  // first byte of the stream the mark covers
  uint32_t origin;  // who wrote the events from there on
};

/// From `offset` on, events come from `origin`. Marks at or after the offset
/// are dropped: the stream went back, and what they covered is written anew.
inline void mark_origin(std::vector<OriginMark>& marks, uint32_t offset, uint32_t origin) {
  while (!marks.empty() && marks.back().offset >= offset)
    marks.pop_back();
  if (marks.empty() || marks.back().origin != origin) marks.push_back({offset, origin});
}

/// The origin of the event whose first byte is at `offset`.
uint32_t origin_at(const std::vector<OriginMark>& marks, uint32_t offset);

/// Where the format 0 merge put an event: the byte it begins with, before and after.
struct MovedEvent {
  uint32_t to;    // offset in the merged file
  int16_t track;  // the track it came from: 0 the conductor track (out_fp), else one in fp2
  uint32_t from;  // its offset in that stream
};

}  // namespace kantel
