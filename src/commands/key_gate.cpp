// Stand-ins until these commands are built.
#include "commands/key_gate.h"

#include "commands/pending.h"

namespace kantel {

void cmd_octave(Context& ctx) { not_built(ctx, "o"); }
void cmd_transpose(Context& ctx) { not_built(ctx, "_"); }
void cmd_rel_transpose(Context& ctx) { not_built(ctx, "__"); }
void cmd_key_signature(Context& ctx) { not_built(ctx, "K"); }
void cmd_fixed_key(Context& ctx) { not_built(ctx, "J"); }
void cmd_gate_ratio(Context& ctx) { not_built(ctx, "Q"); }
void cmd_gate_cut(Context& ctx) { not_built(ctx, "q"); }
void cmd_rhythm(Context& ctx) { not_built(ctx, "R"); }
void cmd_variables(Context& ctx) { not_built(ctx, "Z"); }

}  // namespace kantel
