// The source map of a big score is written on a second thread: each
// compiled track's part while the next track is compiled, so that the map
// costs little more than the tracking of positions. The blocks it reads (the
// compiled tracks, their marks, the table of macro commands) are told to wait
// for it before they move to grow.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "base/grow_guard.h"
#include "base/mfile.h"
#include "base/source_map.h"
#include "compiler/track_compiler.h"
#include "driver/map_places.h"
#include "midi/origin_mark.h"
#include "reader/text_ref.h"

namespace kantel {

// A compiled track, finished: everything the worker reads of it.
struct TrackJob {
  std::span<const uint8_t> tracks;       // the compiled tracks written so far
  size_t begin = 0, end = 0;             // the track's events among them
  std::string name;                      // "A", "1A"
  const uint32_t* mark_words = nullptr;  // the compiled tracks' marks so far
  size_t mark_count = 0;
  std::span<const TextRef> refs;  // the commands of macro texts so far
};

class MapWorker final : public GrowGuard {
 public:
  explicit MapWorker(const SourceMap& map);
  MapWorker(const MapWorker&) = delete;
  MapWorker& operator=(const MapWorker&) = delete;
  /// Stops after the track at work; what was written is dropped.
  ~MapWorker() override;

  /// The track's part is written after those handed on before.
  void add(TrackJob job);
  /// Returns when every track handed on is written.
  void before_move() override;
  /// Every track's part, in order, once all are written; rethrows what
  /// stopped the thread (no memory).
  MFilePtr finish();

 private:
  void run();
  void write(const TrackJob& job);

  const SourceMap& map_;
  PlaceNumbers places_;
  OriginMarks::Cursor marks_;  // read on from track to track
  MFilePtr out_;

  std::mutex mutex_;
  std::condition_variable wake_;  // a job, or the end
  std::condition_variable idle_;  // every job done
  std::deque<TrackJob> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::exception_ptr failed_;
  std::thread thread_;  // last: it starts once the rest is ready
};

// The worker of a run that writes a big score's map, if it has one, and the
// blocks that wait for it while it lives.
class MapWorkerScope {
 public:
  explicit MapWorkerScope(TrackCompiler& ctx);
  MapWorkerScope(const MapWorkerScope&) = delete;
  MapWorkerScope& operator=(const MapWorkerScope&) = delete;
  ~MapWorkerScope();
  /// Null when the map is written after the last track.
  MapWorker* get() const { return worker_.get(); }

 private:
  void guard(GrowGuard* g);

  TrackCompiler& ctx_;
  std::unique_ptr<MapWorker> worker_;
};

}  // namespace kantel
