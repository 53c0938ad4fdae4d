// Stand-ins until these commands are built.
#include "commands/sweeps.h"

#include "commands/pending.h"

namespace kantel {

void cmd_sweep(Context& ctx) { not_built(ctx, "U"); }
void cmd_envelope(Context& ctx) { not_built(ctx, "F"); }
void cmd_lfo(Context& ctx) { not_built(ctx, "I"); }

}  // namespace kantel
namespace kantel {
void start_sweep(Context&, int32_t, int) {}
}  // namespace kantel
