// The worker that writes a big score's map while its tracks are compiled:
// which run has one, and what of each track it is handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "compiler/track_compiler.h"
#include "provenance/map_worker.h"

namespace kantel {

// The worker of a run that writes a big score's map, if it has one. The
// compiled tracks go to it in finished pieces, each a copy, so the streams
// they came from grow on without waiting for the worker, and little is left
// for it once the last track ends.
class MapWorkerScope final : MapPieces {
 public:
  explicit MapWorkerScope(TrackCompiler& ctx);
  MapWorkerScope(const MapWorkerScope&) = delete;
  MapWorkerScope& operator=(const MapWorkerScope&) = delete;
  ~MapWorkerScope();
  /// Null when the map is written after the last track.
  MapWorker* get() const { return worker_.get(); }
  /// The track just ended at `end` of the compiled tracks: the rest of it
  /// goes to the worker, if there is one.
  void track_ends(size_t end, const std::string& name);

 private:
  // The bytes before the pending delta are final: the stream goes back no further.
  void piece_due() override;
  void send(size_t cut, bool last, const std::string& name);

  TrackCompiler& ctx_;
  std::unique_ptr<MapWorker> worker_;
  int16_t track_ = -1;     // the track whose first piece was sent (its chunk's number)
  size_t sent_ = 0;        // where the next piece of that track begins
  size_t marks_sent_ = 0;  // mark words handed on so far
  size_t refs_sent_ = 0;   // commands of macro texts handed on so far
};

}  // namespace kantel
