// The source map file that "--map" writes beside the output: the score's
// files, its tracks and every event of the output with the place of the
// command that wrote it, as JSON (doc/source-map.md describes it).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/mfile.h"
#include "base/source_map.h"
#include "provenance/event_origins.h"
#include "provenance/file_events.h"
#include "provenance/map_places.h"

namespace kantel {

/// The map's version: raised whenever a reader of the previous one would
/// misread it.
constexpr int kMapVersion = 2;

/// What a track's part of the map is made from: the score's places, and the
/// commands of macro texts as far as the track has used them.
struct TrackMapSource {
  const SourceMap& map;
  std::span<const TextRef> refs;
  PlaceNumbers& places;
};

/// The text that ends a map, after its last track.
constexpr const char* kMapEnd = "]}\n";

/// What the whole map is made from: the score's places and the origins of
/// the run's events.
struct RunMapSource {
  const SourceMap& map;
  const EventOrigins& org;
};

/// Writes the whole map of a run that kept positions into `out`, from the
/// file it is about to write.
void write_map_json(const RunMapSource& run, const FileParts& file, MFile& out);
/// The beginning of the map and its first track (the conductor track) alone:
/// the compiled tracks follow, each from write_map_track, then kMapEnd.
void write_map_head(const RunMapSource& run, const FileParts& file, MFile& out);
/// What a track's object has gathered from the events it has written.
struct TrackMapState {
  std::vector<int64_t> unplaced;  // the events no command wrote
  std::vector<int64_t> calls;     // pairs: events since the last call's, the call's place delta
  int64_t number = 0;             // events written
  int64_t last_place = 0;         // the place of the last event that has one
  int64_t last_call_event = 0, last_call = 0;
  int32_t last_step = 0;                 // of the last event
  uint32_t memo_origin = kOriginNone;    // the last event's origin, and its places
  uint32_t memo_at = kNoPlace, memo_call = kNoPlace;
};

/// One compiled track's part of the map, appended to `out` while its events
/// come in finished pieces, one after the other.
class TrackMapText {
 public:
  void begin(const std::string& name, MFile& out);
  /// The events `events` reads, after those added before.
  void add(const TrackMapSource& source, TrackEventReader& events, MFile& out);
  /// The lists after the events: the track's part is complete.
  void end(MFile& out);

 private:
  TrackMapState state_;
};

}  // namespace kantel
