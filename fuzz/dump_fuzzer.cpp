// libFuzzer target: kantel-dump's listing (first byte 0 or 4 and so on) or
// piano roll (1, 5, ...) of arbitrary bytes; with bit 2 of the first byte
// the rest is read as a source map instead, and each of its events placed.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "dump/dump.h"
#include "dump/map_reader.h"

namespace {

void read_map(const uint8_t* data, size_t size) {
  kantel::dump::SourceMapFile map;
  if (!kantel::dump::read_source_map(std::string(data, data + size), map).empty()) return;
  for (size_t t = 0; t < map.tracks.size(); ++t)
    for (size_t n = 0; n < map.tracks[t].count; ++n) {
      const kantel::dump::MapPlace p = map.place(t, n);
      const bool placed = map.events[map.tracks[t].first + n].place != kantel::dump::MapEvent::none;
      if (map.text(p).empty() == placed) __builtin_trap();  // a place the map holds names no line
      map.text(p, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 2) {
    read_map(data + 1, size - 1);
    return 0;
  }
  std::ostringstream out, err;
  auto mode = (data[0] & 1) ? kantel::dump::DumpMode::svg : kantel::dump::DumpMode::listing;
  kantel::dump::dump_bytes(data + 1, size - 1, out, err, mode);
  return 0;
}
