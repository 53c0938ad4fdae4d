// Bounds far above any real score, so that a runaway score (loops nested
// deep with large counts) ends quickly with a message instead of exhausting
// the machine. The fuzz target runs with lower bounds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kantel {

struct Limits {
  size_t track_bytes = size_t{64} << 20;   // all compiled track chunks together
  int64_t track_text = int64_t{16} << 20;  // characters delivered to the compiler in one track
  int64_t total_text = int64_t{64} << 20;  // text all passes of a run read (see README)
  // The intermediate text: the source with every include file in it as often
  // as it is included, so that files that include each other many times
  // cannot multiply it out of bounds.
  size_t expanded_text = size_t{256} << 20;
  int32_t inclusions = 65536;               // include directives carried out in a run
  int32_t master_lines = int32_t{1} << 22;  // Master Part lines one pass records
  int32_t macro_text = int32_t{1} << 20;    // characters of one macro's text
  size_t pending_steps = size_t{1} << 18;   // entries waiting in the event queue of one track
  size_t tempo_events = size_t{1} << 20;    // events in the conductor list
  int64_t path_points = int64_t{64} << 20;  // sweep, envelope and LFO points computed in a run
  int32_t state_lines = 4096;               // "S" state lines in one track
  int32_t warnings = 1000;                  // warnings printed in one run
  size_t lint_bars = size_t{1} << 22;       // bar lines "--lint" keeps for its check
};

}  // namespace kantel
