// The time of the track's lines: where each Master Part line begins, and the
// step each sub-part line moves its track to, so that the sub-parts of a
// letter keep in step with its Master Part.
#include <algorithm>

#include "compiler/compile_loop.h"
#include "compiler/track_compiler.h"

namespace kantel {

void TrackCompiler::line_time() {
  ReaderState& r = reader.state;
  if (reader.cur_digit == 0) {
    // Lines whose start is still open begin here, at the first character read
    // since; lines without text take the step of the next line with text.
    for (int i = r.master_index - 1; i >= 0 && r.master_table[i].step == kStepNotKnown; --i)
      r.master_table[i].step = writer.cur_step;
    return;
  }
  if (r.line_step < 0) return;
  if (!track_started) {
    start_track(*this);
    track_started = true;
  }
  // A Master Part line that starts before the sub-part's current time cannot
  // take the track back in time: the line then goes on where the sub-part
  // is, its pending rests kept. A later one moves the track forward to it.
  if (r.line_step >= writer.cur_step) {
    withdraw_delta(writer, *streams.tracks);
    put_delta(writer, *streams.tracks, r.line_step - writer.cur_step);
  }
  r.line_step = -1;
}

}  // namespace kantel
