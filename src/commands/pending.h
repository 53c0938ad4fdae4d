// Stand-in for commands whose handler is not built yet.
#pragma once

#include <string>

#include "compiler/context.h"

namespace kantel {

[[noreturn]] inline void not_built(Context& ctx, const char* command) {
  ctx.msg_buf += std::string("ERROR!  command '") + command + "' is not available yet\n";
  fatal(ctx, Stage::run);
}

}  // namespace kantel
