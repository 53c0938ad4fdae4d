/*
 * Pairs the events of the finished file with their origins, and turns an origin into source
 * positions: the command's own and its macro call's.
 */
#include "provenance/event_places.h"

namespace kantel {

SourceRef origin_place(const SourceMap& map, const EventOrigins& org, uint32_t origin,
                       size_t& hint) {
  if (origin == kOriginTitle) return {map.title_pos, {}};
  if (origin == kOriginCopyright) return {map.copyright_pos, {}};
  const TextRef ref = origin_text(org.refs, origin);
  // A command outside a macro has kNoOffset as its call, so its second position stays empty.
  auto locate = [&](uint32_t at) { return at == kNoOffset ? SourcePos{} : map.locate(at, hint); };
  return {locate(ref.at), locate(ref.call)};
}

const SourceRef& PlaceCache::operator()(uint32_t origin) {
  // The cache starts at kOriginNone with an empty place, so leading events without an origin need
  // no lookup.
  if (origin != origin_) {
    place_ = origin_place(map_, org_, origin, hint_);
    origin_ = origin;
  }
  return place_;
}

std::vector<EventPlace> place_events(const EventOrigins& org, const FileParts& file) {
  std::vector<EventPlace> places;
  // An event takes at least three bytes with its delta.
  places.reserve((file.head.size() + file.tracks.size()) / 3);
  const std::vector<TrackChunk> chunks = track_chunks(file);
  // Made once, outside the loop: the compiled tracks share one set of marks, so their cursor reads
  // on from chunk to chunk.
  OriginMarks::Cursor conductor(org.conductor_marks), tracks(org.track_marks);
  for (size_t t = 0; t < chunks.size(); ++t) {
    TrackEventReader events =
        file.merged ? TrackEventReader(chunks[t], org)
                    : TrackEventReader(chunks[t], chunks[t].compiled ? tracks : conductor);
    FileEvent e;
    while (events.next(e))
      places.push_back({static_cast<int32_t>(t), e.step, e.offset, e.origin});
  }
  return places;
}

}  // namespace kantel
