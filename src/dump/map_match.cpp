/*
 * Reads the MIDI file once to count each track's events and note its last step, then compares
 * these with the map's track at the same index. Only tracks found alike are marked in `held`, and
 * place() answers for no others. The result points at the caller's map, which must outlive it.
 */
#include "dump/map_match.h"

#include "dump/smf.h"

namespace kantel::dump {

namespace {

struct TrackShape {
  size_t count = 0;    // its events
  uint64_t end = 0;    // the step of its last event
  bool whole = false;  // read to its end
};

// The shape of every track chunk of the file.
class ShapeCollector : public SmfVisitor {
 public:
  std::vector<TrackShape> tracks;

  void chunk_begin(const SmfFile&, const SmfChunk& c) override {
    if (c.track) tracks.emplace_back();
  }
  void event(const SmfFile&, const SmfChunk&, const SmfEvent&) override { ++tracks.back().count; }
  void chunk_end(const SmfFile&, const SmfChunk& c) override {
    tracks.back().end = c.end_step;
    tracks.back().whole = true;
  }
};

}  // namespace

MapPlace MatchedMap::place(int track, size_t n) const {
  const size_t t = static_cast<size_t>(track - 1);
  if (!map || track < 1 || t >= held.size() || !held[t]) return {};
  return map->place(t, n);
}

MatchedMap match_map(std::span<const uint8_t> bytes, const SourceMapFile& map) {
  ShapeCollector shapes;
  read_smf(bytes, shapes);
  MatchedMap m;
  m.map = &map;
  m.held.assign(shapes.tracks.size(), false);
  for (size_t i = 0; i < shapes.tracks.size(); ++i) {
    const TrackShape& s = shapes.tracks[i];
    // The index test comes first because the file may hold more tracks than the map. With 10
    // events each but last steps 960 and 959, the track is not held and its 10 events count as
    // unnamed.
    m.held[i] = i < map.tracks.size() && s.whole && s.count == map.tracks[i].count &&
                s.end == map.tracks[i].steps;
    if (!m.held[i]) m.unnamed += s.count;
  }
  for (size_t i = 0; i < map.tracks.size(); ++i)
    if (i >= m.held.size() || !m.held[i]) m.unheld += map.tracks[i].count;
  return m;
}

}  // namespace kantel::dump
