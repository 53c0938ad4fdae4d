// What the page draws and plays, read from the compiled MIDI file: the notes
// with their times, the tempo map and the bars.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace studio {

struct Note {
  int track = 0;        // index of the track chunk, 0 = the first MTrk chunk
  int channel = 0;      // 0-15
  int key = 0;          // 0-127
  int velocity = 0;     // of the note-on
  uint64_t start = 0;   // step of the note-on
  uint64_t end = 0;     // step of its note-off (the track's end when none)
  uint32_t offset = 0;  // byte offset of the note-on event in the file
};

struct Tempo {
  uint64_t step = 0;
  uint32_t usec_per_quarter = 500000;
  double seconds = 0;  // time of `step` from the start
};

// A channel event other than a note, for the lanes under the roll.
struct Control {
  uint64_t step = 0;
  int track = 0;
  int channel = 0;
  int kind = 0;   // 0-127 a controller; kPitchBend, kProgram, kPressure
  int value = 0;  // the controller's value, the program, or the bend from -8192 to 8191
};
constexpr int kPitchBend = 128;
constexpr int kProgram = 129;
constexpr int kPressure = 130;

// A text meta event (text, lyric, marker, cue point), shown on the ruler.
struct TextEvent {
  uint64_t step = 0;
  int track = 0;
  int type = 0;  // the meta type, 1-15
  std::string text;
};

struct MeterChange {
  uint64_t step = 0;
  int numerator = 4;
  int denominator = 4;
};

struct ChunkInfo {
  std::string name;  // the chunk's first track-name text, "" when none
  int channel = -1;  // channel of its first channel event, -1 when none
};

struct ScoreModel {
  int format = 1;
  int division = 48;              // steps per quarter note
  uint64_t end_step = 0;          // the last event's step over all chunks
  std::vector<ChunkInfo> chunks;  // one per MTrk chunk
  std::vector<Note> notes;        // by start step, then chunk
  std::vector<Tempo> tempos;      // starts with the tempo in force at step 0
  std::vector<uint64_t> bars;     // the step where each bar starts
  std::vector<MeterChange> meters;  // by step
  std::vector<Control> controls;    // by chunk, then step
  std::vector<TextEvent> texts;     // by chunk, then step
  std::string error;              // the reader's complaint, "" for a sound file

  double seconds(uint64_t step) const;
};

/// Reads a Standard MIDI File written by the compiler.
ScoreModel read_score_model(std::span<const uint8_t> midi);

}  // namespace studio
