// A source map beside the file it is shown with. The map gives the events of
// a track chunk their places only when the chunk has as many events as the
// map's track and ends at its step: a map written for another file gives no
// event a place that did not write it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dump/map_reader.h"

namespace kantel::dump {

struct MatchedMap {
  const SourceMapFile* map = nullptr;
  std::vector<bool> held;  // per track chunk of the file, from 0: the map's track is alike
  size_t unheld = 0;       // the map's events in tracks the file does not hold alike
  size_t unnamed = 0;      // the file's events in tracks the map does not name alike

  /// The place of event `n` of track chunk `track` (from 1, as SmfChunk
  /// counts); none when the map does not hold that track.
  MapPlace place(int track, size_t n) const;
};

/// Reads the file to hold its tracks against the map's.
MatchedMap match_map(std::span<const uint8_t> bytes, const SourceMapFile& map);

}  // namespace kantel::dump
