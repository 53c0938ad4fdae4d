// The piano roll of a file as an SVG picture: time runs to the right, pitch
// upwards, one colour per track, a line at every bar.
//
// Size rule (all in pixels):
//   roll width  = 24 per quarter note of the file's length (per second for
//                 SMPTE-timed files), at least 96 and at most 4000;
//   roll height = 8 per semitone from the lowest to the highest note played
//                 (c4 to b4 when the file has no notes);
//   picture     = 40 + roll width + 10 wide,
//                 20 + roll height + 10 + 14 per track with notes high
//                 (the 40 on the left hold the names of the c keys, the 20 on
//                 top the bar numbers, the lines at the bottom the legend).
// The length is the last step of any track (its end-of-track event or the
// end of its last note). In a format 2 file every track is drawn from step 0.
// The notes of one key row of a track whose pixels meet are drawn as one
// rectangle, so the picture's size follows its pixels, not its notes.
#pragma once

#include <ostream>

#include "dump/map_match.h"
#include "dump/smf.h"

namespace kantel::dump {

struct RollSize {
  int width = 0;   // of the whole picture
  int height = 0;  // of the whole picture
};

/// Draws the notes of the file in `bytes` when it is a sound file (else
/// writes nothing); returns the file as read, and the picture's size in
/// `size`. The file is read twice and no note is kept. With `map`, each
/// note's tooltip names the place in the score that wrote it.
SmfFile write_piano_roll(std::span<const uint8_t> bytes, std::ostream& out,
                         RollSize* size = nullptr, const MatchedMap* map = nullptr);

}  // namespace kantel::dump
