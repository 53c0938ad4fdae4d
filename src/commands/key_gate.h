// Octave, transposition, key, gate and variable commands.
#pragma once

#include "compiler/track_compiler.h"

namespace kantel {

void cmd_octave(TrackCompiler& ctx);         // "o"
void cmd_transpose(TrackCompiler& ctx);      // "_", or "__"
void cmd_rel_transpose(TrackCompiler& ctx);  // "__" and "*" (bc525)
void cmd_key_signature(TrackCompiler& ctx);  // "KJ", "KI" (the "K" consumed)
void cmd_fixed_key(TrackCompiler& ctx);      // "J"
void cmd_gate_ratio(TrackCompiler& ctx);     // "Q"
void cmd_gate_cut(TrackCompiler& ctx);       // "q"
void cmd_rhythm(TrackCompiler& ctx);         // "RT"
void cmd_variables(TrackCompiler& ctx);      // "Z"

}  // namespace kantel
