// The conductor list written into the conductor track at the end of the run.
#pragma once

#include "compiler/track_compiler.h"

namespace kantel {

/// Writes the tempo and meter events of every track into the output; saved
/// tempos left open print a warning.
void write_conductor_events(TrackCompiler& ctx);

}  // namespace kantel
