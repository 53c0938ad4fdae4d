// Sweeps, envelopes and LFOs.
#pragma once

#include <cstdint>

#include "compiler/track_compiler.h"

namespace kantel {

void cmd_sweep(TrackCompiler& ctx);     // "U"
void cmd_envelope(TrackCompiler& ctx);  // "F"
void cmd_lfo(TrackCompiler& ctx);       // "I"
void start_sweep(TrackCompiler& ctx, int32_t total, int kind);

}  // namespace kantel
