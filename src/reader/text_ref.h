// A character of a track's text as the positions see it: the offset of its
// byte in the intermediate text (for a macro's character, the byte of its
// definition) and the offset of the "$" of the macro call that brought it.
#pragma once

#include <cstdint>

namespace kantel {

constexpr uint32_t kNoOffset = UINT32_MAX;  // no byte: nothing got yet, or no macro call

struct TextRef {
  uint32_t at = kNoOffset;    // the character's byte in the intermediate text
  uint32_t call = kNoOffset;  // the "$" of the call it came through; kNoOffset none
};

}  // namespace kantel
