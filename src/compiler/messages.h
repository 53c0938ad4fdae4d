// What the compiler's messages read and write: the run's console text and
// reports, the place the reader stands at, the command being read and the
// count of warnings given. Errors and warnings are worded from it alone.
#pragma once

#include <cstdint>

#include "base/run.h"
#include "reader/text_ref.h"
#include "reader/track_reader.h"

namespace kantel {

struct Messages {
  Messages(Run& run_io, const TrackReader& track_reader, const TextRef& command)
      : run(run_io), reader(track_reader), cmd_ref(command) {}
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  Run& run;                   // the console text, the reports, the bounds a message names
  const TrackReader& reader;  // the line (and column) a message names
  const TextRef& cmd_ref;     // first character of the command being read
  int32_t warnings = 0;       // warnings given in this run
  bool all_columns = false;   // every warning names its column, as "--lint" asks
};

}  // namespace kantel
