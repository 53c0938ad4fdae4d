// The worker that writes a big score's map while its tracks are compiled:
// which run has one, and what of each finished track it is handed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "compiler/track_compiler.h"
#include "provenance/map_worker.h"

namespace kantel {

// The worker of a run that writes a big score's map, if it has one. Each
// compiled track goes to it as a copy once it is finished, so the streams it
// came from grow on without waiting for the worker.
class MapWorkerScope {
 public:
  explicit MapWorkerScope(TrackCompiler& ctx);
  MapWorkerScope(const MapWorkerScope&) = delete;
  MapWorkerScope& operator=(const MapWorkerScope&) = delete;
  /// Null when the map is written after the last track.
  MapWorker* get() const { return worker_.get(); }
  /// The track just ended (its events from `begin` to `end` of the compiled
  /// tracks) goes to the worker, if there is one.
  void hand_on(size_t begin, size_t end, const std::string& name);

 private:
  TrackCompiler& ctx_;
  std::unique_ptr<MapWorker> worker_;
  size_t marks_sent_ = 0;  // mark words handed on so far
  size_t refs_sent_ = 0;   // commands of macro texts handed on so far
};

}  // namespace kantel
