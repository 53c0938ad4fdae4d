#include "compiler/track_time.h"

#include <limits>

#include "compiler/diagnostics.h"
#include "compiler/event_queue.h"
#include "compiler/message_table.h"

namespace kantel {

void put_time(Context& ctx, int64_t d) {
  // A longer delta has no encoding in the file; writing it anyway would
  // leave a corrupt track behind.
  if (d < 0 || d > kMaxDeltaTime) diag(ctx, err_delta_too_long);
  if (ctx.wr.cur_step + d > std::numeric_limits<int32_t>::max()) diag(ctx, err_track_too_long);
  put_delta(ctx.wr, *ctx.wr.fp, static_cast<int32_t>(d));
}

int32_t pass_time(Context& ctx, int32_t lag, int32_t span) {
  while (!queue_empty(ctx)) {
    const QueueEntry& e = earliest(ctx);
    if (queue_time(ctx, e) > span) {
      queue_pass(ctx, span);
      break;
    }
    process_entry(ctx, e, &lag, span);
  }
  return lag + span;
}

}  // namespace kantel
