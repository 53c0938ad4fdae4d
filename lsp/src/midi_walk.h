// The events of a compiled file in file order, read from its bytes, and
// the bars its time signatures make: what a hover on a note tells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lsp {

struct WalkedEvent {
  uint32_t offset;  // of the event's first byte in the file, as the compiler gives it
  int32_t step;     // absolute step
  uint16_t track;   // index of the MTrk chunk
  uint8_t status;   // with running status resolved; 0xFF meta, 0xF0/0xF7 exclusive
  uint8_t data1;    // key or controller; the meta type for a meta event
  uint8_t data2;    // velocity or value
};

struct Meter {
  int32_t step;  // where it starts
  int beats;     // numerator
  int unit;      // denominator (4 = quarter notes)
};

struct BarBeat {
  int bar = 1;        // 1-based
  int beat = 1;       // 1-based, in the meter's unit
  int32_t extra = 0;  // steps after that beat
};

class MidiWalk {
 public:
  /// Reads a whole file; a part it cannot read ends the walk there.
  explicit MidiWalk(const std::vector<uint8_t>& file);

  const std::vector<WalkedEvent>& events() const { return events_; }
  int division() const { return division_; }

  /// The index of the event at `offset`, -1 when none starts there.
  long find(uint32_t offset) const;
  /// Steps until the note of the note-on `index` ends; -1 when it never does.
  int32_t note_length(size_t index) const;
  /// Bar and beat of a step.
  BarBeat bar_beat(int32_t step) const;

 private:
  void walk_track(const std::vector<uint8_t>& file, size_t at, size_t end, uint16_t track);

  std::vector<WalkedEvent> events_;  // in file order
  std::vector<Meter> meters_;        // in step order, the first at step 0
  int division_ = 48;                // steps per quarter note
};

/// "C4", "F#5": the name of a key number, C4 = 60.
std::string key_name(int key);

}  // namespace lsp
