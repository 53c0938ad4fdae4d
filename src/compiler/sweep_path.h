// The piecewise-linear path shared by sweeps and envelopes, and the helpers
// that bring a path's values into a kind's range and into the event queue.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>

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

/// path_offset at times that only grow, as a sweep's or an envelope's points
/// are computed: each lookup goes on from the stage where the last one
/// stopped instead of walking from the first. A stage passed over never
/// holds a later time: it was either of no length (or less) or it ended at or
/// before the time that passed it, and every stage starts at or before the
/// times that reach it. The stage found last is kept in registers, so a point
/// that it holds too, as most are, costs one test.
class PathWalk {
 public:
  explicit PathWalk(const PathTable& path)
      : path_(path), stages_(std::clamp<int>(path[path_stages], 0, kMaxStages)) {}
  /// `t` must not be below the time of the lookup before.
  [[gnu::always_inline]] PathPoint at(int32_t t) {
    if (t >= stage_start_ && t < holds_until_)
      return {PathHit::inside, sum_ + change_ * (t - stage_start_) / length_};
    return seek(t);
  }

 private:
  PathPoint seek(int32_t t) {
    for (; stage_ < stages_; ++stage_) {
      const int32_t length = path_[path_length(stage_)];
      const int32_t stage_end = stage_start_ + length;
      const bool last = stage_ == stages_ - 1;
      // A stage of length 0 is a jump: passed over, its change counts for the rest.
      if (length > 0 && t >= stage_start_ && (t < stage_end || (last && t == stage_end))) {
        change_ = path_[path_change(stage_)];
        length_ = length;
        holds_until_ = last ? stage_end + 1 : stage_end;
        return {PathHit::inside, sum_ + change_ * (t - stage_start_) / length_};
      }
      sum_ += path_[path_change(stage_)];
      stage_start_ = stage_end;
      holds_until_ = std::numeric_limits<int32_t>::min();
    }
    return {t > stage_start_ ? PathHit::beyond : PathHit::none, 0};
  }

  const PathTable& path_;
  int stages_;               // the stages of the path, within 0..kMaxStages
  int stage_ = 0;            // the stage the last lookup stopped at
  int32_t stage_start_ = 0;  // where it starts
  int32_t sum_ = 0;          // the changes of the stages before it
  // The stage found last: the times it holds end before holds_until_ (the
  // lowest value while none is found), its change and length.
  int32_t holds_until_ = std::numeric_limits<int32_t>::min();
  int32_t change_ = 0;
  int32_t length_ = 1;
};

/// The change of the path at `t` steps after its start: the changes of the
/// stages before the one holding `t`, plus that stage's share up to `t`.
inline PathPoint path_offset(const PathTable& path, int32_t t) {
  return PathWalk(path).at(t);
}

/// log2 of each kind's scale: every scale is a power of two.
constexpr std::array<int8_t, kKinds> kind_shift = [] {
  std::array<int8_t, kKinds> shifts{};
  for (int k = 0; k < kKinds; ++k) {
    while ((1 << shifts[k]) < kind_scale[k])
      ++shifts[k];
    if ((1 << shifts[k]) != kind_scale[k]) throw "a kind's scale is not a power of two";
  }
  return shifts;
}();

/// A scaled value in a kind's own units: divided by the kind's scale,
/// truncating toward zero. The division is a shift of the value, moved
/// toward zero first when it is negative.
class KindUnits {
 public:
  explicit KindUnits(int kind) : shift_(kind_shift[kind]) {}
  int32_t operator()(int32_t scaled) const {
    const int32_t toward_zero = (scaled >> 31) & ((int32_t{1} << shift_) - 1);
    return (scaled + toward_zero) >> shift_;
  }

 private:
  int shift_;  // log2 of the scale
};

/// A scaled level brought into the kind's range: 0..16383, except the tempo
/// offset, which is only taken to 16 bits.
inline int16_t clamp_level(int kind, int32_t level) {
  if (kind == kind_tempo) return static_cast<int16_t>(level);
  return static_cast<int16_t>(std::clamp<int32_t>(level, 0, 16383));
}

/// The steps one generator queues in one go: of one kind, from the command
/// now running, each due no earlier than the one before, with nothing else
/// queued or taken between them. The first is queued as any step; the ones
/// after it are held and then extend what the first began all together, so
/// that the generator's loop stores them where nothing else is kept. A
/// generator ends its burst with finish(); an error that ends the run may
/// leave steps held.
class StepBurst {
 public:
  StepBurst(TrackCompiler& ctx, int kind) : ctx_(ctx), kind_(static_cast<int16_t>(kind)) {}
  StepBurst(const StepBurst&) = delete;
  StepBurst& operator=(const StepBurst&) = delete;

  /// Queues a step by `diff` units, due `time` steps from now. A sweep may
  /// run past the reach of a 16-bit time; its later points keep their full
  /// time instead of wrapping into the past.
  void add(int32_t diff, int32_t time) {
    if (!started_) return first(diff, time);
    held_[held_count_++] = {time, static_cast<int16_t>(diff)};
    if (held_count_ == kHeld) flush();
  }

  /// Queues the steps still held.
  void finish() {
    if (held_count_ != 0) flush();
  }

 private:
  static constexpr size_t kHeld = 64;  // steps held before they are queued

  [[gnu::noinline]] void first(int32_t diff, int32_t time) {
    queue_add(ctx_, kind_, static_cast<int16_t>(diff), time);
    started_ = true;
  }

  [[gnu::noinline]] void flush() {
    EventQueue& q = ctx_.queues.event_queue;
    try {
      q.steps.push_next_all(q.clock, held_.data(), held_count_);
    } catch (const std::bad_alloc&) {
      queue_memory_error(ctx_);
    }
    q.added += held_count_;
    q.waiting += held_count_;
    q.kind_count[kind_] += static_cast<uint32_t>(held_count_);
    held_count_ = 0;
  }

  TrackCompiler& ctx_;
  int16_t kind_;
  bool started_ = false;  // the first step is queued
  size_t held_count_ = 0;
  std::array<StepQueue::Point, kHeld> held_;  // steps after the first, not yet queued
};

[[noreturn]] void path_points_error(TrackCompiler& ctx);

/// Counts the points one generator computes in one go against what is left
/// of the run's bound, in a register rather than in the run's total, which
/// takes the count when the generator is done. A runaway score ends with a
/// message at the point that goes over the bound.
class PointCount {
 public:
  explicit PointCount(TrackCompiler& ctx)
      : ctx_(ctx), left_(ctx.run.limits.path_points - ctx.sweeps.points) {}
  ~PointCount() { ctx_.sweeps.points += counted_; }
  PointCount(const PointCount&) = delete;
  PointCount& operator=(const PointCount&) = delete;

  void one() {
    if (++counted_ > left_) path_points_error(ctx_);
  }

 private:
  TrackCompiler& ctx_;
  int64_t left_;         // points the bound allows before this run
  int64_t counted_ = 0;  // points computed in this run
};

}  // namespace kantel
