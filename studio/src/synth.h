// The sound: a General MIDI synthesizer with a SoundFont renders a
// compilation's MIDI file piece by piece as the page plays it: the part
// about to sound first, the rest while it plays, so that the first sound
// comes at once and a score of any length plays to its end.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace studio {

struct SoundStatus {
  bool available = false;
  std::string soundfont;  // the SoundFont in use
  std::string missing;    // what to install when there is no sound
  std::string problem;    // why there is none when installing would not help
};

/// One playback: what to render, from where, to where and how fast.
struct Rendering {
  std::string id;                           // the page's name for it
  std::shared_ptr<const std::vector<uint8_t>> midi;
  uint64_t from = 0;                        // step to start at
  uint64_t to = 0;                          // step to end at; the file's end when 0
  uint64_t end = 0;                         // the file's last step
  double speed = 1;                         // 0.25 to 4, the file's tempo times this
};

struct Chunk {
  std::vector<uint8_t> wav;  // empty: the rendering is not the current one
  bool last = false;         // the rendering ends with this one
};

class Synth {
 public:
  /// `soundfont` empty: the first General MIDI SoundFont found where Debian's
  /// packages put them.
  explicit Synth(const std::string& soundfont);
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  const SoundStatus& status() const { return status_; }

  /// Chunk `number` of a rendering as 16-bit stereo WAV: number 0 starts it
  /// (and ends any other), each next one continues it where the last ended.
  /// One rendering at a time: the synthesizer is shared.
  Chunk render(const Rendering& r, int number);

  /// Seconds of sound in chunk `number`: short at first, for the first
  /// sound to come at once, longer later.
  static double chunk_seconds(int number);

  static constexpr int kSampleRate = 44100;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  SoundStatus status_;
  std::mutex mutex_;
};

/// The first of Debian's General MIDI SoundFonts that exists, "" when none.
std::string find_soundfont();

/// A RIFF WAV header and the samples (interleaved stereo).
std::vector<uint8_t> wav_file(const std::vector<int16_t>& samples, int rate);

/// Turns every note-on of the given track chunks into a note-off, in place:
/// the tracks are silent and every other byte stays where it was.
void silence_tracks(std::vector<uint8_t>& midi, const std::vector<int>& tracks);

}  // namespace studio
