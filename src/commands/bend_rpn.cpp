// Stand-ins until these commands are built.
#include "commands/bend_rpn.h"

#include "commands/pending.h"

namespace kantel {

void cmd_bend_family(Context& ctx) { not_built(ctx, "B"); }
void cmd_bend_tilde(Context& ctx) { not_built(ctx, "~"); }
void cmd_filter(Context& ctx) { not_built(ctx, "T"); }
void cmd_modulation(Context& ctx) { not_built(ctx, "M"); }
void cmd_nrpn(Context& ctx) { not_built(ctx, "N"); }
void cmd_detune(Context& ctx) { not_built(ctx, "D"); }

}  // namespace kantel
