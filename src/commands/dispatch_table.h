// The command dispatcher as data: one handler per command character.
#pragma once

#include <array>

#include "compiler/track_compiler.h"

namespace kantel {

/// A handler is called with its command character already consumed.
using CommandHandler = void (*)(TrackCompiler& ctx, int ch);

}  // namespace kantel
