// Pitch bend, RPN, NRPN, filter and modulation commands.
#pragma once

#include "compiler/context.h"

namespace kantel {

void cmd_bend_family(Context& ctx);  // "B": BB, BS, BW, BR, BT
void cmd_bend_tilde(Context& ctx);   // "~": as BS
void cmd_filter(Context& ctx);       // "T": TC, TR
void cmd_modulation(Context& ctx);   // "M": MON, MOF, delayed M
void cmd_nrpn(Context& ctx);         // "N"
void cmd_detune(Context& ctx);       // "D"

}  // namespace kantel
