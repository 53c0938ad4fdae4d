/*
 * Reports a generator's path points exceeding the run's bound.
 */
#include "compiler/sweep_path.h"

#include <algorithm>

#include "base/limits.h"
#include "compiler/diagnostics.h"
#include "compiler/message_table.h"

namespace kantel {

void path_points_error(TrackCompiler& ctx) {
  // Must not return: the declaration is noreturn.
  diag(ctx, err_path_points);
}

}  // namespace kantel
