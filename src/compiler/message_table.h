#pragma once

#include <array>

#include "base/diag_codes.h"

namespace kantel {

constexpr int kErrorCodes = 86;  // codes 0..85

// Error texts by code 1..85 (entry 0 is empty).
extern const std::array<const char*, kErrorCodes> error_table;
// Warning texts by negated code 1..3 (entry 0 is empty).
extern const std::array<const char*, 4> warning_table;

}  // namespace kantel
