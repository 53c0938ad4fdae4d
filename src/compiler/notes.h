#pragma once

#include "compiler/context.h"

namespace kantel {

/// Compiles one element: a note letter, "r", "\\", or the prefixes "K" and "A",
/// with its first character already consumed.
void play_note(Context& ctx, int ch);

}  // namespace kantel
