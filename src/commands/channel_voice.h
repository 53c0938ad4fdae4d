// Channel voice commands: channel, velocity, levels, program, bank, control
// changes, sustain, key-off velocity and the mute switch.
#pragma once

#include <cstdint>

#include "compiler/context.h"

namespace kantel {

/// A level 0..127: plain, or relative to `current`; -1 when omitted.
int16_t read_level(Context& ctx, int16_t current);
/// As read_level, but an omitted number keeps `current`.
int16_t read_level_keep(Context& ctx, int16_t current);
/// The level command of kind k ("v", "E", "p", "G", "TC", "TR"); `error` is
/// raised when the number is missing (0: none, as for pan).
void level_command(Context& ctx, int kind, ErrorCode error);

void cmd_channel(Context& ctx);          // "C"
void cmd_volume(Context& ctx);           // "v"
void cmd_expression(Context& ctx);       // "E", or "EX"/"EE"
void cmd_pan(Context& ctx);              // "p"
void cmd_pressure(Context& ctx);         // "G"
void cmd_program(Context& ctx);          // "@"
void cmd_bank(Context& ctx);             // "H"
void cmd_control(Context& ctx);          // "y"
void cmd_sustain_on(Context& ctx);       // "P"
void cmd_sustain_off(Context& ctx);      // "X"
void cmd_resend(Context& ctx);           // "s"
void cmd_velocity(Context& ctx);         // "k", or "kr"
void cmd_velocity_up(Context& ctx);      // ")"
void cmd_velocity_down(Context& ctx);    // "("
void cmd_rel_vel_step(Context& ctx);     // "V"
void cmd_keyoff_velocity(Context& ctx);  // "w"
void cmd_mute(Context& ctx);             // "="

}  // namespace kantel
