// The source map that "kantel --map" writes beside a MIDI file, read back:
// for each event's byte offset in the file, the place of the command that
// wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kantel::dump {

struct MapPlace {
  int32_t file = -1, line = 0, column = 0;                 // the command
  int32_t call_file = -1, call_line = 0, call_column = 0;  // the macro call; file -1 none
};

struct SourceMapFile {
  std::vector<std::string> files;                    // as the map names them
  std::unordered_map<uint32_t, MapPlace> by_offset;  // event offset in the MIDI file -> place
  size_t events = 0;                                 // event entries in the map

  /// "song.mml:3:5"; the call as "song.mml:4:1" when `call`; "" when unknown.
  std::string text(const MapPlace& p, bool call = false) const;
};

/// Reads a map of the version this program knows. Returns "" or the reason
/// the text is not such a map. Never throws on any text but bad_alloc.
std::string read_source_map(const std::string& text, SourceMapFile& map);

}  // namespace kantel::dump
