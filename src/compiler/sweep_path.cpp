#include "compiler/sweep_path.h"

#include <algorithm>
#include <limits>

#include "base/limits.h"
#include "compiler/diagnostics.h"
#include "compiler/event_queue.h"
#include "compiler/message_table.h"
#include "midi/ctl_kind.h"

namespace kantel {

PathPoint path_offset(const PathTable& path, int32_t t) {
  int stages = std::clamp<int>(path[path_stages], 0, kMaxStages);
  int32_t stage_start = 0;
  int32_t sum = 0;
  for (int i = 0; i < stages; ++i) {
    int32_t length = path[path_length(i)];
    int32_t change = path[path_change(i)];
    int32_t stage_end = stage_start + length;
    bool last = i == stages - 1;
    // A stage of length 0 is a jump: passed over, its change counts for the rest.
    if (length > 0 && t >= stage_start && (t < stage_end || (last && t == stage_end)))
      return {PathHit::inside, sum + change * (t - stage_start) / length};
    sum += change;
    stage_start = stage_end;
  }
  return {t > stage_start ? PathHit::beyond : PathHit::none, 0};
}

int16_t clamp_level(int kind, int32_t level) {
  if (kind == kind_tempo) return static_cast<int16_t>(level);
  return static_cast<int16_t>(std::clamp<int32_t>(level, 0, 16383));
}

void queue_step(TrackCompiler& ctx, int kind, int32_t diff, int32_t time) {
  if (time <= std::numeric_limits<int16_t>::max()) {
    queue_add(ctx, kind, static_cast<int16_t>(diff), static_cast<int16_t>(time));
    return;
  }
  // A sweep may run past the reach of a 16-bit time; its later points keep
  // their full time instead of wrapping into the past.
  queue_add(ctx, kind, static_cast<int16_t>(diff), time);
}

void count_point(TrackCompiler& ctx) {
  if (++ctx.sweeps.points > ctx.run.limits.path_points) diag(ctx, err_path_points);
}

}  // namespace kantel
