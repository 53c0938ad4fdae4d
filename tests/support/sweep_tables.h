// Envelope and sweep tables built from a list of stages, for the tests.
#pragma once

#include <initializer_list>
#include <utility>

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

}  // namespace kantel
