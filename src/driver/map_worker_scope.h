// The worker that writes a big score's map while its tracks are compiled:
// which run has one, and the blocks that wait for it while it lives.
#pragma once

#include <memory>

#include "compiler/context.h"
#include "provenance/map_worker.h"

namespace kantel {

// The worker of a run that writes a big score's map, if it has one, and the
// blocks that wait for it while it lives.
class MapWorkerScope {
 public:
  explicit MapWorkerScope(Context& ctx);
  MapWorkerScope(const MapWorkerScope&) = delete;
  MapWorkerScope& operator=(const MapWorkerScope&) = delete;
  ~MapWorkerScope();
  /// Null when the map is written after the last track.
  MapWorker* get() const { return worker_.get(); }

 private:
  void guard(GrowGuard* g);

  Context& ctx_;
  std::unique_ptr<MapWorker> worker_;
};

}  // namespace kantel
