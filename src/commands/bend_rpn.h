// Pitch bend, RPN, NRPN, filter and modulation commands.
#pragma once

#include "compiler/track_compiler.h"

namespace kantel {

void cmd_bend_family(TrackCompiler& ctx);  // "B": BB, BS, BW, BR, BT
void cmd_bend_tilde(TrackCompiler& ctx);   // "~": as BS
void cmd_filter(TrackCompiler& ctx);       // "T": TC, TR
void cmd_modulation(TrackCompiler& ctx);   // "M": MON, MOF, delayed M
void cmd_nrpn(TrackCompiler& ctx);         // "N"
void cmd_detune(TrackCompiler& ctx);       // "D"

}  // namespace kantel
