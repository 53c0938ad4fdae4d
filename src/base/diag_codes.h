// The codes of the errors and warnings that every layer may report; the
// compiler words them.
#pragma once

namespace kantel {

// Errors raised at limits of this compiler that a score can reach.
enum LimitError : int {
  err_macro_too_long = 70,    // a macro text longer than any real score needs
  err_loop_count = 71,        // a loop count above 32767 in track text
  err_macro_loop_count = 72,  // the same in a macro definition
  err_macro_loop_work = 73,   // a macro's loops repeat too often to be written out
  err_empty_loop = 74,        // track text repeats loops without delivering anything
  err_length_too_long = 75,   // a length beyond the 16 bits that hold it
  err_delta_too_long = 76,    // more time between two events than a delta can encode
  err_track_too_long = 77,    // a track position beyond 32 bits
  err_output_too_large = 78,  // the compiled tracks outgrow any real score
  err_text_repeats = 79,      // loops deliver more track text than any real score holds
  err_queue_full = 80,        // more pending sweep and envelope steps than any real score needs
  err_tempo_events = 81,      // more tempo and meter events than any real score holds
  err_state_lines = 82,       // more "S" state lines than anyone reads
  err_path_points = 83,       // sweeps, envelopes and LFOs compute more points than any real score
  err_master_lines = 84,      // a Master Part records more lines than any real score holds
  err_total_text = 85,        // the passes of a run read more text than any real score needs
};

}  // namespace kantel
