// Tempo and time signature commands; they append to the conductor list.
#pragma once

#include "compiler/context.h"

namespace kantel {

void cmd_tempo(Context& ctx);  // "t", "t(", "t)"
void cmd_beat(Context& ctx);   // "BT", reached through the "B" family

}  // namespace kantel
