// The commands that the compile loop carries out itself: the default length,
// the octave steps and the state line.
#pragma once

#include "compiler/track_compiler.h"

namespace kantel {

void cmd_default_length(TrackCompiler& ctx);  // "l"
void cmd_octave_down(TrackCompiler& ctx);     // "<" ("-x" or the "<>" swap: up)
void cmd_octave_up(TrackCompiler& ctx);       // ">"
void cmd_state_line(TrackCompiler& ctx);      // "S"

/// Appends text to the pending console text; what has collected is printed
/// first when the text would no longer fit its capacity.
void append_msg(TrackCompiler& ctx, const std::string& text);

}  // namespace kantel
