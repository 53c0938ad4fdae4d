// Everything a compilation keeps of where its events came from, and the map
// it writes of them: none of it is filled unless the run asks for positions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/mfile.h"
#include "provenance/event_origins.h"
#include "reader/text_ref.h"

namespace kantel {

// The size of intermediate text from which a second thread that writes the
// source map pays for itself.
constexpr size_t kMapWorkerFrom = size_t{1} << 16;

/// Told when the compiled tracks have grown by a piece worth handing to
/// the map's worker.
class MapPieces {
 public:
  virtual void piece_due() = 0;

 protected:
  ~MapPieces() = default;
};

struct Provenance {
  EventOrigins org;  // which command wrote each event
  TextRef cmd_ref;   // first character of the command being dispatched
  MFilePtr map_fp;   // the source map file ("--map"), written after the output
  MFilePtr map_tail;  // the map's compiled tracks, when a second thread wrote them
  // The intermediate text from which the map's tracks are written on a
  // second thread while they are compiled.
  size_t map_worker_from = kMapWorkerFrom;
  bool list_events = false;  // the caller takes every event with its place
  // From this offset of the compiled tracks on, a command tells `pieces`
  // (none without a worker).
  size_t piece_at = SIZE_MAX;
  MapPieces* pieces = nullptr;
};

}  // namespace kantel
