// The command dispatcher as data: one handler per command character.
#pragma once

#include <array>

#include "compiler/context.h"

namespace kantel {

/// A handler is called with its command character already consumed.
using CommandHandler = void (*)(Context& ctx, int ch);

/// Indexed by the command character; null for characters that are no command.
const std::array<CommandHandler, 256>& dispatch_table();

}  // namespace kantel
