#pragma once

#include <array>

namespace kantel {

// Error texts by code 1..69 (entries 0 and 70 are empty).
extern const std::array<const char*, 71> error_table;
// Warning texts by negated code 1..3 (entry 0 is empty).
extern const std::array<const char*, 4> warning_table;

}  // namespace kantel
