// Every event of a finished file with the place of the command that wrote
// it, for a run that keeps positions.
#pragma once

#include <cstdint>
#include <vector>

#include "base/source_map.h"
#include "provenance/event_origins.h"
#include "provenance/file_events.h"
#include "reader/source_position.h"

namespace kantel {

/// The events of the file the run wrote, each with its origin.
std::vector<EventPlace> place_events(const EventOrigins& org, const FileParts& file);

/// The command of `origin`, and the macro call it came through; none for
/// the end of a track. `hint` speeds up places asked for in text order.
SourceRef origin_place(const SourceMap& map, const EventOrigins& org, uint32_t origin,
                       size_t& hint);

/// The places of the events of a run in file order: an origin's place is
/// worked out once for the events it wrote one after another.
class PlaceCache {
 public:
  PlaceCache(const SourceMap& map, const EventOrigins& org) : map_(map), org_(org) {}
  const SourceRef& operator()(uint32_t origin);

 private:
  const SourceMap& map_;
  const EventOrigins& org_;
  uint32_t origin_ = kOriginNone;
  SourceRef place_;
  size_t hint_ = 0;
};

}  // namespace kantel
