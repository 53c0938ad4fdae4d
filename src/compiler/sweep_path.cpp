#include "compiler/sweep_path.h"

#include <algorithm>

#include "base/limits.h"
#include "compiler/diagnostics.h"
#include "compiler/message_table.h"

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

void path_points_error(TrackCompiler& ctx) {
  diag(ctx, err_path_points);
}

}  // namespace kantel
