// Numbers and lengths of MML commands.
#pragma once

#include <cstdint>

#include "compiler/context.h"

namespace kantel {

enum NumberForm : int16_t {
  form_plain = 0,     // began with a digit, "&", "x", "0x", "C", "R" or "z"
  form_up = 1,        // began with "+"
  form_down = -1,     // began with "-"
  form_omitted = -2,  // no number here; value 0
};

int16_t read_number(Context& ctx, int16_t& form);
/// A length in steps, never negative (error 2).
int16_t read_length(Context& ctx);
/// As read_length. `peeked` holds what the caller's last peek found (or -1,
/// to ask) and receives what the last peek found after the length, for
/// peek_again.
int16_t read_length(Context& ctx, int16_t& peeked);

}  // namespace kantel
