// Selection of the lines of the preprocessed text that belong to the track being compiled, the
// line markers that name the source line of every message, and the time
// positions that keep the sub-parts of a letter in step with its Master Part.
#pragma once

#include <cstdint>

#include "reader/track_reader.h"

namespace kantel {

/// Room for the Master Part's table of line positions, kept for the run.
void begin_reader_run(TrackReader& reader);
/// The pass of track `letter` (0..25), `digit` (0 the Master Part, 1..9 a
/// sub-part) reads from the start of the text: the Master Part's pass
/// records its lines' time positions afresh, a sub-part's follows them.
void begin_track_pass(TrackReader& reader, int letter, int digit);
/// Per-pass reading state: line_no 1, no line marker, no open loop, no
/// time position pending.
void begin_reader_pass(TrackReader& ctx);
/// Leaves the text's stream at the next line of the current track; -1 when
/// there is none (end of the text, or a sub-part past the end of its Master Part).
int16_t start_next_line(TrackReader& ctx);
/// Counts `bytes` of the text passed over without being delivered (and one for
/// the passing itself) towards the run's bound on reading: about the time of
/// one character the compiler gets for every four bytes a search passes.
void count_passed(TrackReader& ctx, size_t bytes);

/// Whether the time bookkeeping has work: a Master Part line whose start is
/// not yet known, or a sub-part line's step to move to. Most characters find
/// none.
inline bool line_time_pending(const TrackReader& ctx) {
  const ReaderState& state = ctx.state;
  if (ctx.cur_digit != 0) return state.line_step >= 0;
  return state.master_index > 0 && state.master_table[state.master_index - 1].step == kStepNotKnown;
}

/// A line marker after its "#": from here on messages name its file and
/// count its lines from its number.
void read_marker(TrackReader& ctx);

/// Makes sure entry master_index of the master table exists.
void grow_master_table(TrackReader& ctx);

}  // namespace kantel
