// The source map of a big score is written on a second thread while the
// tracks are compiled, so that the map costs little more than the tracking
// of positions. The worker is handed each finished piece of a track as its
// own copy (its bytes, the marks and the commands of macro texts added since
// the piece before), so nothing the compilation still grows is read by two
// threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/mfile.h"
#include "base/source_map.h"
#include "provenance/file_events.h"
#include "provenance/map_file.h"
#include "provenance/map_places.h"
#include "provenance/origin_marks.h"
#include "reader/text_ref.h"

namespace kantel {

// A finished piece of a compiled track: everything the worker reads of it, its own.
struct TrackJob {
  std::vector<uint8_t> events;      // from one of its deltas up to the next piece's first
  uint32_t at = 0;                  // where they began in the compiled tracks' stream
  std::string name;                 // the track's ("A", "1A"), on its first piece
  bool first = false;               // the piece begins the track
  bool last = false;                // the piece ends the track
  std::vector<uint32_t> new_marks;  // the stream's mark words added since the piece before
  std::vector<TextRef> new_refs;    // the commands of macro texts added since then
};

class MapWorker final {
 public:
  explicit MapWorker(const SourceMap& map);
  MapWorker(const MapWorker&) = delete;
  MapWorker& operator=(const MapWorker&) = delete;
  /// Stops after the track at work; what was written is dropped.
  ~MapWorker();

  /// A job to fill: one done before, whose blocks are kept for the next,
  /// so that a big score's pieces reuse a few blocks of memory instead of
  /// new ones that the system must hand out page by page.
  TrackJob spare_job();
  /// The piece's part is written after those handed on before.
  void add(TrackJob job);
  /// Every track's part, in order, once all are written; rethrows what
  /// stopped the thread (no memory).
  MFilePtr finish();

 private:
  void run();
  void write(TrackJob& job);

  // Only the thread reads and writes these once it has started.
  const SourceMap& map_;
  std::optional<PlaceNumbers> places_;      // made on the thread, with its first piece
  std::vector<uint32_t> mark_words_;        // the jobs' marks not yet read, one after the other
  std::vector<TextRef> refs_;               // every job's commands of macro texts
  OriginMarks::Cursor marks_;               // read on from piece to piece
  std::optional<TrackEventReader> events_;  // of the track at work
  TrackMapText text_;                       // its part of the map
  MFilePtr out_;

  std::mutex mutex_;
  std::condition_variable wake_;  // a job, or the end
  std::condition_variable idle_;  // every job done
  std::deque<TrackJob> jobs_;
  std::vector<TrackJob> spare_;  // done, with their blocks
  bool busy_ = false;
  bool stop_ = false;
  std::exception_ptr failed_;
  std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace kantel
