// Tempo and time signature commands; they append to the conductor list.
#pragma once

#include "compiler/track_compiler.h"

namespace kantel {

void cmd_tempo(TrackCompiler& ctx);  // "t", "t(", "t)"
void cmd_beat(TrackCompiler& ctx);   // "BT", reached through the "B" family

}  // namespace kantel
