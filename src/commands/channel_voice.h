// Channel voice commands: channel, velocity, levels, program, bank, control
// changes, sustain, key-off velocity and the mute switch.
#pragma once

#include <cstdint>

#include "compiler/track_compiler.h"

namespace kantel {

/// A level 0..127: plain, or relative to `current`; -1 when omitted.
int16_t read_level(const NumberParts& parts, int16_t current);
/// As read_level, but an omitted number keeps `current`.
int16_t read_level_keep(const NumberParts& parts, int16_t current);
/// The level command of kind k ("v", "E", "p", "G", "TC", "TR"); `error` is
/// raised when the number is missing (0: none, as for pan).
void level_command(TrackCompiler& ctx, int kind, ErrorCode error);

void cmd_channel(TrackCompiler& ctx);          // "C"
void cmd_volume(TrackCompiler& ctx);           // "v"
void cmd_expression(TrackCompiler& ctx);       // "E", or "EX"/"EE"
void cmd_pan(TrackCompiler& ctx);              // "p"
void cmd_pressure(TrackCompiler& ctx);         // "G"
void cmd_program(TrackCompiler& ctx);          // "@"
void cmd_bank(TrackCompiler& ctx);             // "H"
void cmd_control(TrackCompiler& ctx);          // "y"
void cmd_sustain_on(TrackCompiler& ctx);       // "P"
void cmd_sustain_off(TrackCompiler& ctx);      // "X"
void cmd_resend(TrackCompiler& ctx);           // "s"
void cmd_velocity(TrackCompiler& ctx);         // "k", or "kr"
void cmd_velocity_up(TrackCompiler& ctx);      // ")"
void cmd_velocity_down(TrackCompiler& ctx);    // "("
void cmd_rel_vel_step(TrackCompiler& ctx);     // "V"
void cmd_keyoff_velocity(TrackCompiler& ctx);  // "w"
void cmd_mute(TrackCompiler& ctx);             // "="

}  // namespace kantel
