// Stand-ins until these commands are built.
#include "commands/channel_voice.h"

#include "commands/pending.h"

namespace kantel {

void cmd_channel(Context& ctx) { not_built(ctx, "C"); }
void cmd_volume(Context& ctx) { not_built(ctx, "v"); }
void cmd_expression(Context& ctx) { not_built(ctx, "E"); }
void cmd_pan(Context& ctx) { not_built(ctx, "p"); }
void cmd_pressure(Context& ctx) { not_built(ctx, "G"); }
void cmd_program(Context& ctx) { not_built(ctx, "@"); }
void cmd_bank(Context& ctx) { not_built(ctx, "H"); }
void cmd_control(Context& ctx) { not_built(ctx, "y"); }
void cmd_sustain_on(Context& ctx) { not_built(ctx, "P"); }
void cmd_sustain_off(Context& ctx) { not_built(ctx, "X"); }
void cmd_resend(Context& ctx) { not_built(ctx, "s"); }
void cmd_velocity(Context& ctx) { not_built(ctx, "k"); }
void cmd_velocity_up(Context& ctx) { not_built(ctx, ")"); }
void cmd_velocity_down(Context& ctx) { not_built(ctx, "("); }
void cmd_rel_vel_step(Context& ctx) { not_built(ctx, "V"); }
void cmd_keyoff_velocity(Context& ctx) { not_built(ctx, "w"); }
void cmd_mute(Context& ctx) { not_built(ctx, "="); }

}  // namespace kantel
