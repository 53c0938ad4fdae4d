// Stand-ins until these commands are built.
#include "commands/tempo_meter.h"

#include "commands/pending.h"

namespace kantel {

void cmd_tempo(Context& ctx) { not_built(ctx, "t"); }
void cmd_beat(Context& ctx) { not_built(ctx, "BT"); }

}  // namespace kantel
