/*
 * Turns offsets in the intermediate text into source places through the run's map, for the
 * reader's last character or its stream.
 */
#include "reader/source_position.h"

namespace kantel {

static SourcePos locate(const SourceMap& map, uint32_t at) {
  // kNoOffset marks an absent byte, so it never reaches the map.
  return at == kNoOffset ? SourcePos{} : map.locate(at);
}

SourceRef resolve(const Run& run, const TextRef& ref) {
  if (!run.source_map) return {};
  return {locate(*run.source_map, ref.at), locate(*run.source_map, ref.call)};
}

SourceRef got_position(const TrackReader& reader) {
  return resolve(reader.run, reader.state.got_ref);
}

SourceRef stream_position(const TrackReader& reader) {
  // The text's own place, with no call, even while a macro is read.
  return resolve(reader.run, {static_cast<uint32_t>(mf_pos(reader.text.bytes)), kNoOffset});
}

}  // namespace kantel
