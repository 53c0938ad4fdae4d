// Octave, transposition, key, gate and variable commands.
#pragma once

#include "compiler/context.h"

namespace kantel {

void cmd_octave(Context& ctx);         // "o"
void cmd_transpose(Context& ctx);      // "_", or "__"
void cmd_rel_transpose(Context& ctx);  // "__" and "*" (bc525)
void cmd_key_signature(Context& ctx);  // "KJ", "KI" (the "K" consumed)
void cmd_fixed_key(Context& ctx);      // "J"
void cmd_gate_ratio(Context& ctx);     // "Q"
void cmd_gate_cut(Context& ctx);       // "q"
void cmd_rhythm(Context& ctx);         // "RT"
void cmd_variables(Context& ctx);      // "Z"

}  // namespace kantel
