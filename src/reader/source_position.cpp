/*
 * Turns byte offsets in the intermediate text into source places; both position getters end in
 * resolve.
 */
#include "reader/source_position.h"

namespace kantel {

static SourcePos locate(const SourceMap& map, uint32_t at) {
  // kNoOffset, as in the call of a character outside a macro, skips the map lookup.
  return at == kNoOffset ? SourcePos{} : map.locate(at);
}

SourceRef resolve(const Run& run, const TextRef& ref) {
  if (!run.source_map) return {};
  return {locate(*run.source_map, ref.at), locate(*run.source_map, ref.call)};
}

SourceRef got_position(const ReaderRun& run) {
  return resolve(run, run.rd.got_ref);
}

SourceRef stream_position(const ReaderRun& run) {
  if (!run.fp1) return {};
  // With no call offset, only pos can name a place.
  return resolve(run, {static_cast<uint32_t>(mf_pos(*run.fp1)), kNoOffset});
}

}  // namespace kantel
