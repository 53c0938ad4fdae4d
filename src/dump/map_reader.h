// The source map that "kantel --map" writes beside a MIDI file, read back:
// for each track chunk of the file, the number of its events, its last step,
// and for its n-th event the place of the command that wrote it.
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

/// One event of the map, in 8 bytes: maps of millions of events are read whole.
struct MapEvent {
  static constexpr uint32_t none = UINT32_MAX;  // no place
  uint32_t place = none;  // the command's place (the bytes of all files one after another)
  uint32_t call = none;   // the place of the macro call that brought it
};

struct MapTrack {
  std::string name;    // "" the conductor track or a format 0 track, else "A", "1A", ...
  uint64_t steps = 0;  // the step of its last event
  size_t first = 0;    // index of its first event in SourceMapFile::events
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
  std::vector<MapEvent> events;  // the events of all tracks, track after track

  /// The place of event `n` of track `track` (both from 0) and of its macro
  /// call; file -1 where there is none.
  MapPlace place(size_t track, size_t n) const;
  /// "song.mml:3:5"; the call as "song.mml:4:1" when `call`; "" when unknown.
  std::string text(const MapPlace& p, bool call = false) const;
};

/// Reads a map of the version this program knows. Returns "" or the reason
/// the text is not such a map. Never throws on any text but bad_alloc.
std::string read_source_map(const std::string& text, SourceMapFile& map);

}  // namespace kantel::dump
