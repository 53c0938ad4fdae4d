// The piecewise-linear path shared by sweeps and envelopes, and the helpers
// that bring a path's values into a kind's range and into the event queue.
#pragma once

#include <algorithm>
#include <cstdint>

#include "compiler/event_queue.h"
#include "compiler/sweep_state.h"
#include "compiler/track_compiler.h"
#include "midi/ctl_kind.h"

namespace kantel {

enum class PathHit : int16_t {
  inside,  // a stage holds the point: `offset` is valid
  none,    // only a last stage of length 0 is there: the level stays
  beyond,  // past the end of the last stage: the path is finished
};

struct PathPoint {
  PathHit hit;
  int32_t offset;  // start-relative change at the point (scaled), when inside
};

/// The change of the path at `t` steps after its start: the changes of the
/// stages before the one holding `t`, plus that stage's share up to `t`.
PathPoint path_offset(const PathTable& path, int32_t t);

/// A scaled level brought into the kind's range: 0..16383, except the tempo
/// offset, which is only taken to 16 bits.
inline int16_t clamp_level(int kind, int32_t level) {
  if (kind == kind_tempo) return static_cast<int16_t>(level);
  return static_cast<int16_t>(std::clamp<int32_t>(level, 0, 16383));
}

/// Queues a step of `kind` by `diff` units, due `time` steps from now. A
/// sweep may run past the reach of a 16-bit time; its later points keep their
/// full time instead of wrapping into the past.
inline void queue_step(TrackCompiler& ctx, int kind, int32_t diff, int32_t time) {
  queue_add(ctx, kind, static_cast<int16_t>(diff), time);
}

[[noreturn]] void path_points_error(TrackCompiler& ctx);
/// Counts one computed point; a runaway score ends here with a message.
inline void count_point(TrackCompiler& ctx) {
  if (++ctx.sweeps.points > ctx.run.limits.path_points) path_points_error(ctx);
}

}  // namespace kantel
