// One element that takes musical time, as parsed, and the helpers that the
// note compiler shares between its files.
#pragma once

#include <cstdint>

#include "compiler/track_compiler.h"

namespace kantel {

enum NotePrefix : int16_t {
  prefix_note = 0,          // plain note
  prefix_rest = 1,          // "r"
  prefix_continuation = 3,  // "\\": rest-like, always tied to the next element
  prefix_note_on = 4,       // "K": note-on only
  prefix_key_press = 8,     // "A": polyphonic key pressure
};

struct NoteRecord {
  int16_t key = 0;     // MIDI key 0..127 (letters only)
  int16_t length = 0;  // length in steps
  int16_t prefix = prefix_note;
  int16_t vel = 0;      // note-on velocity, or the pressure value of "A"
  int16_t gate = 0;     // gate parameter: steps cut off, or negative to hold
  int16_t off_vel = 0;  // velocity of the note's end
};

inline bool is_rest_like(const NoteRecord& n) {
  return n.prefix == prefix_rest || n.prefix == prefix_continuation;
}

/// The automatic pan and velocity steps at the start of a plain note.
void step_pan(TrackCompiler& ctx);
void step_velocity(TrackCompiler& ctx);
/// The velocity with the random spread applied.
int16_t spread_velocity(TrackCompiler& ctx, int16_t vel);

/// The gate parameter a note of `length` steps gets without one written.
inline int16_t default_gate(const TrackState& ts, int16_t length) {
  auto cut = static_cast<int16_t>(length * (8 - ts.gate_ratio));
  return static_cast<int16_t>(cut / 8 + ts.gate_cut);
}

/// Writes the events of a parsed element and lets its time pass.
/// `peeked` is what the last peek found after the element's text, or -1.
void write_element(TrackCompiler& ctx, const NoteRecord& n, int16_t peeked = -1);

}  // namespace kantel
