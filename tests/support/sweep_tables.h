// Envelope and sweep tables built from a list of stages, and the points a
// path is expected to reach, for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "compiler/sweep_state.h"

namespace kantel {

inline PathTable make_path(int16_t interval, int16_t start,
                           std::initializer_list<std::pair<int16_t, int16_t>> stages) {
  PathTable p{};
  p[path_interval] = interval;
  p[path_start] = start;
  int i = 0;
  for (auto [length, change] : stages) {
    p[path_length(i)] = length;
    p[path_change(i)] = change;
    ++i;
  }
  p[path_stages] = static_cast<int16_t>(i);
  return p;
}

/// Points of a path: (step, value after the step).
using Points = std::vector<std::pair<int32_t, int>>;

/// Points every `step` steps from `first`, reaching the values in turn.
inline Points ramp(int first, int step, std::initializer_list<int> values) {
  Points p;
  int t = first;
  for (int v : values) {
    p.emplace_back(t, v);
    t += step;
  }
  return p;
}

}  // namespace kantel
