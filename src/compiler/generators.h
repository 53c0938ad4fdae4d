// Envelope and LFO generators, run by every note for the kinds switched on.
#pragma once

#include <cstdint>

#include "compiler/track_compiler.h"

namespace kantel {

/// k = -1 resets the working state of every kind.
void envelope_step(TrackCompiler& ctx, int16_t gate, bool continuing, int k);
void lfo_step(TrackCompiler& ctx, int16_t gate, bool continuing, int k);

}  // namespace kantel
