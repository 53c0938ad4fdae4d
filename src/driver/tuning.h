// How tests, the fuzz target and the benchmarks run the compiler; the
// program and the library run with the defaults.
#pragma once

#include "base/limits.h"
#include "compiler/track_compiler.h"

namespace kantel {

struct Tuning {
  Limits limits;                     // bounds against runaway scores
  bool shortcuts = true;             // false: every element through the general note compiler
  ShortcutCounts* counts = nullptr;  // when given: how often the shortcuts were taken
  bool line_index = true;            // false: every track pass reads every line
  size_t map_worker_from = kMapWorkerFrom;  // text from which a second thread writes the map
};

}  // namespace kantel
