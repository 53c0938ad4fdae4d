// The source map that "kantel --map" writes beside a MIDI file, read back:
// for the n-th event of the file (counted over all tracks in file order), its
// track and step, and the place of the command that wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kantel::dump {

/// A place turned into file, line and column (all from the map's files).
struct MapPlace {
  int32_t file = -1, line = 0, column = 0;                 // the command; file -1 none
  int32_t call_file = -1, call_line = 0, call_column = 0;  // the macro call; file -1 none
};

/// One event of the map, kept in 16 bytes: maps of millions of events are read whole.
struct MapEvent {
  static constexpr uint32_t none = UINT32_MAX;  // no place
  uint64_t step = 0;                            // absolute step within its track
  uint32_t place = none;  // the command's place (bytes of all files one after another)
  uint32_t call = none;   // the place of the macro call that brought it
};

struct MapTrack {
  std::string name;    // "" the conductor track or a format 0 track, else "A", "1A", ...
  uint64_t steps = 0;  // the step of its last event
  size_t first = 0;    // number of its first event
  size_t count = 0;    // its events
};

struct MapSource {
  std::string name;            // as the map names it
  uint64_t start = 0;          // place of its first byte
  std::vector<uint64_t> ends;  // place after each of its physical lines, ascending
};

struct SourceMapFile {
  std::vector<MapSource> files;  // in the map's order: [0] the main source
  std::vector<MapTrack> tracks;  // one per track chunk, in file order
  std::vector<MapEvent> events;  // every event of the file, in file order

  /// The track (from 0) that event `n` belongs to; tracks.size() when none.
  size_t track_of(size_t n) const;
  /// True when the map's event `n` lies in `track` (from 0) at `step`.
  bool holds(size_t n, size_t track, uint64_t step) const;
  /// The place of event `n` and of its macro call; file -1 where none.
  MapPlace place(size_t n) const;
  /// "song.mml:3:5"; the call as "song.mml:4:1" when `call`; "" when unknown.
  std::string text(const MapPlace& p, bool call = false) const;
};

/// Reads a map of the version this program knows. Returns "" or the reason
/// the text is not such a map. Never throws on any text but bad_alloc.
std::string read_source_map(const std::string& text, SourceMapFile& map);

}  // namespace kantel::dump
