// Source positions of a compilation: switched on before the run, they cost
// nothing for a run that does not ask for them.
#pragma once

#include <string>

#include "compiler/track_compiler.h"
#include "reader/source_position.h"

namespace kantel {

/// Makes the run keep positions; `main_name` names the main source in them.
/// Call before preprocessing.
void keep_positions(TrackCompiler& ctx, const std::string& main_name);
/// The first character of the command being dispatched (for a message of the
/// command, or the events it writes).
SourceRef command_position(const TrackCompiler& ctx);

}  // namespace kantel
