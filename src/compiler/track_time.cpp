#include "compiler/track_time.h"

#include "compiler/diagnostics.h"
#include "compiler/message_table.h"

namespace kantel {

void time_out_of_range(TrackCompiler& ctx, int64_t d) {
  // A longer delta has no encoding in the file; writing it anyway would
  // leave a corrupt track behind.
  if (d < 0 || d > kMaxDeltaTime) diag(ctx, err_delta_too_long);
  diag(ctx, err_track_too_long);
}
}  // namespace kantel
