// Places as the source map numbers them: the bytes of the score's files
// counted one after another, in the order the map lists the files.
#pragma once

#include <cstdint>
#include <vector>

#include "base/source_map.h"
#include "reader/text_ref.h"

namespace kantel {

constexpr uint32_t kNoPlace = UINT32_MAX;

class PlaceNumbers {
 public:
  explicit PlaceNumbers(const SourceMap& map);
  /// The place of a file byte; kNoPlace for none.
  uint32_t of(const SourcePos& pos) const;
  /// The place of the file byte that the intermediate-text byte `at` came
  /// from. Asked for in mostly ascending order, the run of bytes it lies in
  /// is usually the one found last.
  uint32_t of_text(uint32_t at) {
    if (at == kNoOffset) return kNoPlace;
    const size_t i = map_.segment_at(at, hint_);
    if (i == segment_place_.size() || segment_place_[i] == kNoPlace) return kNoPlace;
    return segment_place_[i] + (at - map_.segments[i].at);
  }

 private:
  const SourceMap& map_;
  std::vector<std::vector<uint32_t>> line_starts_;  // by file: the place of each line's first byte
  std::vector<uint32_t> segment_place_;             // by segment: the place of its first byte
  size_t hint_ = 0;                                 // the segment found last
};

}  // namespace kantel
