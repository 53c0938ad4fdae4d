// How the MIDI layer reports data it cannot write or merge: a code and the
// offending value go to a sink that the compilation provides, which words
// the message and ends the run. The MIDI layer itself never words console
// text.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace kantel {

enum class MidiFailure : int16_t {
  delta_out_of_range,      // a delta below 0 or beyond four 7-bit groups; value: the delta
  tempo_pop_without_push,  // "t)" with no saved tempo in the conductor list
  merge_no_track_end,      // a track's data ends before its end of track
  merge_abnormal_code,     // a byte that begins no event; value: the byte
  merge_abnormal_end,      // an end of track whose length is not 0; value: the length
};

class MidiFailureSink {
 public:
  /// Reports the failure; does not return.
  [[noreturn]] void fail(MidiFailure failure, int32_t value) {
    midi_failed(failure, value);
    std::abort();  // not reached: midi_failed throws
  }

 protected:
  ~MidiFailureSink() = default;
  /// Words the failure and unwinds; never returns.
  virtual void midi_failed(MidiFailure failure, int32_t value) = 0;
};

}  // namespace kantel
