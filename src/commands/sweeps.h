// Sweeps, envelopes and LFOs.
#pragma once

#include <cstdint>

#include "compiler/context.h"

namespace kantel {

void cmd_sweep(Context& ctx);     // "U"
void cmd_envelope(Context& ctx);  // "F"
void cmd_lfo(Context& ctx);       // "I"
void start_sweep(Context& ctx, int32_t total, int kind);

}  // namespace kantel
