#pragma once

#include <cstdint>

#include "base/byte_class.h"

namespace kantel {

/// The byte a backslash escape letter stands for; other characters stand for themselves.
uint8_t escape_char(int letter);

}  // namespace kantel
