#include "driver/map_worker_scope.h"

#include <system_error>

namespace kantel {

// Only a big score's format 1 map gains from a second thread: format 0 is
// written after the merge, and a thread costs more than a small map.
MapWorkerScope::MapWorkerScope(Context& ctx) : ctx_(ctx) {
  if (!ctx.prov.map_fp || ctx.opt.opt_format1 == 0 || mf_size(*ctx.fp1) < ctx.prov.map_worker_from) return;
  try {
    worker_ = std::make_unique<MapWorker>(*ctx.source_map);
  } catch (const std::system_error&) {
    return;  // no thread to be had: the map is written after the last track
  }
  guard(worker_.get());
}

MapWorkerScope::~MapWorkerScope() {
  guard(nullptr);
  worker_.reset();
}

void MapWorkerScope::guard(GrowGuard* g) {
  if (ctx_.fp2) ctx_.fp2->guard = g;
  ctx_.prov.org.track_marks.set_guard(g);
  ctx_.prov.org.guard = g;
}

}  // namespace kantel
