// The character stream of the current track: separators skipped, loops
// repeated, macro calls expanded. -1 is the end of the track's text.
#pragma once

#include <cstdint>

#include "compiler/context.h"

namespace kantel {

enum NextCharMode : int16_t {
  nc_reset = -1,  // back to need_line; returns 0
  nc_get = 0,     // next character, consumed
  nc_peek = 1,    // next character, not consumed
  nc_skip = 2,    // consume the character just peeked
};

/// `raw` 1 returns every byte of the line unchanged (string literals).
int16_t next_char(Context& ctx, int16_t mode, int16_t raw = 0);

}  // namespace kantel
