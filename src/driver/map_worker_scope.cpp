#include "driver/map_worker_scope.h"

#include <system_error>

namespace kantel {

// Only a big score's format 1 map gains from a second thread: format 0 is
// written after the merge, and a thread costs more than a small map.
MapWorkerScope::MapWorkerScope(TrackCompiler& ctx) : ctx_(ctx) {
  if (!ctx.prov.map_fp || ctx.opt.opt_format1 == 0 ||
      mf_size(ctx.reader.text.bytes) < ctx.prov.map_worker_from)
    return;
  try {
    worker_ = std::make_unique<MapWorker>(*ctx.run.source_map);
  } catch (const std::system_error&) {
    return;  // no thread to be had: the map is written after the last track
  }
}

void MapWorkerScope::hand_on(size_t begin, size_t end, const std::string& name) {
  if (!worker_) return;
  EventOrigins& org = ctx_.prov.org;
  org.track_marks.flush();
  const uint32_t* words = org.track_marks.words();
  const size_t word_count = org.track_marks.word_count();
  const uint8_t* bytes = ctx_.streams.tracks->buf.data();
  TrackJob job{{bytes + begin, bytes + end},
               static_cast<uint32_t>(begin),
               name,
               {words + marks_sent_, words + word_count},
               {org.refs.begin() + static_cast<ptrdiff_t>(refs_sent_), org.refs.end()}};
  marks_sent_ = word_count;
  refs_sent_ = org.refs.size();
  worker_->add(std::move(job));
}

}  // namespace kantel
