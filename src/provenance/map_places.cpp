/*
 * Turns file, line and column into one running byte number, by summing line lengths once and
 * adding the column at lookup.
 */
#include "provenance/map_places.h"

#include <algorithm>

namespace kantel {

PlaceNumbers::PlaceNumbers(const SourceMap& map) : map_(map) {
  uint32_t place = 0;
  line_starts_.resize(map.line_lengths.size());
  for (size_t f = 0; f < map.line_lengths.size(); ++f) {
    line_starts_[f].reserve(map.line_lengths[f].size());
    for (uint32_t length : map.line_lengths[f]) {
      line_starts_[f].push_back(place);
      place += length;
    }
  }
  // Needs every line start filled in, as of() reads them; unknown positions still take an entry,
  // keeping indexes equal to the map's segments.
  segment_place_.reserve(map.segments.size());
  for (const TextSegment& s : map.segments)
    segment_place_.push_back(of({s.file, s.line, s.column}));
}

uint32_t PlaceNumbers::of(const SourcePos& pos) const {
  if (!pos.known() || static_cast<size_t>(pos.file) >= line_starts_.size()) return kNoPlace;
  const std::vector<uint32_t>& starts = line_starts_[static_cast<size_t>(pos.file)];
  if (pos.line < 1 || static_cast<size_t>(pos.line) > starts.size() || pos.column < 1)
    return kNoPlace;
  return starts[static_cast<size_t>(pos.line - 1)] + static_cast<uint32_t>(pos.column - 1);
}

}  // namespace kantel
