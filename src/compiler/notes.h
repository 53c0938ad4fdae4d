#pragma once

#include "compiler/track_compiler.h"

namespace kantel {

/// Compiles one element: a note letter, "r", "\\", or the prefixes "K" and "A",
/// with its first character already consumed.
void play_note(TrackCompiler& ctx, int ch);

}  // namespace kantel
