// Runs of plain notes and rests: elements that carry nothing but an
// accidental and a length in digits, read from the line in place and written
// in one store each, while the track's state adds nothing around them.
#pragma once

#include "compiler/note_key.h"
#include "compiler/track_compiler.h"

namespace kantel {

/// What a run leaves to the general note compiler.
struct LeftOver {
  int ch = -1;  // the character of an element got and checked as a command; -1 none
  int16_t first_peek = kNotPeeked;  // what a look just after a note's letter found
};

/// Takes the plain elements that follow one another from `ch` on (the
/// character just got), and the octave steps between them. The run ends
/// before a command that is no plain element, left in the stream for the
/// compile loop, or leaves an element to the general note compiler.
LeftOver play_plain_run(TrackCompiler& ctx, int ch);

}  // namespace kantel
