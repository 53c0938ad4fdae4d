// The smallest bound under which a run succeeds, found by bisection: two
// ways of compiling that count the same text and bytes stop at the same
// bound, and a count off by one moves it.
#pragma once

#include <cstdint>
#include <functional>

namespace kantel_test {

/// The smallest bound in (fails, passes] at which `passes_at` holds, given
/// that it fails at `fails`, holds at `passes` and, holding at a bound,
/// holds at every larger one.
inline int64_t smallest_bound(int64_t fails, int64_t passes,
                              const std::function<bool(int64_t)>& passes_at) {
  while (passes - fails > 1) {
    const int64_t mid = fails + (passes - fails) / 2;
    (passes_at(mid) ? passes : fails) = mid;
  }
  return passes;
}

}  // namespace kantel_test
