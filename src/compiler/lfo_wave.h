// The LFO's triangle at its points, one interval apart.
#pragma once

#include <cstdint>

#include "compiler/sweep_state.h"

namespace kantel {

/// The triangle of an LFO at the phases t, t + interval, t + 2 interval, ...
/// (t >= 1): 0 at the start of each period, +depth a quarter period later,
/// -depth at three quarters; scaled down linearly while the phase is within
/// the fade-in. Each value is 4 x depth x (phase mod period) / period folded
/// into the triangle, truncated toward zero, exactly as that product and
/// division in 64 bits would give it; but the quotient is carried from one
/// point to the next with its remainder, so a point divides only within the
/// fade-in. The table must hold a valid wave (interval and period above 0).
class LfoWave {
 public:
  LfoWave(const LfoTable& l, int32_t t)
      : depth_(l[lfo_depth]),
        quarter_(depth_ < 0 ? -int64_t{depth_} : depth_),
        period_(l[lfo_period]),
        ramp_(l[lfo_fade] + l[lfo_interval]),
        interval_(l[lfo_interval]),
        t_(t) {
    phase_step_ = interval_ % period_;
    phase_ = t % period_;
    divide(4 * quarter_ * phase_step_, step_quot_, step_rem_);
    divide(4 * quarter_ * phase_, quot_, rem_);
  }

  /// The offset at the current phase.
  int32_t offset() const {
    // quot_ is |x| before the fold: 4 |depth| phase / period.
    int64_t x;
    if (quot_ > 3 * quarter_)
      x = quot_ - 4 * quarter_;
    else if (quot_ > quarter_)
      x = 2 * quarter_ - quot_;
    else
      x = quot_;
    if (depth_ < 0) x = -x;
    if (t_ < ramp_) x = x * t_ / ramp_;
    return static_cast<int32_t>(x);
  }

  /// The phase moves on by one interval.
  void advance() {
    t_ += interval_;
    quot_ += step_quot_;
    rem_ += step_rem_;
    if (rem_ >= period_) {
      rem_ -= period_;
      ++quot_;
    }
    phase_ += phase_step_;
    if (phase_ >= period_) {  // a new period: the product drops by 4 |depth| x period
      phase_ -= period_;
      quot_ -= 4 * quarter_;
    }
  }

 private:
  // A product of 4 |depth| and a phase below the period, by the period: in
  // 32 bits unsigned, which is faster than the wide division and holds it,
  // as 4 x 32768 x 32767 is below 2^32 (the table's words are 16 bits).
  void divide(int64_t product, int64_t& quot, int32_t& rem) const {
    static_assert(4 * int64_t{32768} * 32767 <= int64_t{UINT32_MAX});
    const uint32_t narrow = static_cast<uint32_t>(product);
    const uint32_t period = static_cast<uint32_t>(period_);
    quot = narrow / period;
    rem = static_cast<int32_t>(narrow % period);
  }

  int32_t depth_;      // signed depth (scaled)
  int64_t quarter_;    // |depth|: the height a quarter period reaches
  int32_t period_;     // steps of one period
  int32_t ramp_;       // the fade-in with the first interval: phases below it are scaled
  int32_t interval_;   // steps from one point to the next
  int32_t t_;          // the phase: steps since the point before the first
  int32_t phase_;      // t_ mod period_
  int32_t phase_step_ = 0;  // interval_ mod period_
  int64_t quot_;       // 4 |depth| phase_ / period_
  int32_t rem_;        // and its remainder
  int64_t step_quot_ = 0;   // what one phase step adds to them
  int32_t step_rem_ = 0;
};

}  // namespace kantel
