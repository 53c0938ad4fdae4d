// The sound: a General MIDI synthesizer with a SoundFont renders a
// compilation's MIDI file into a WAV file in memory, which the page plays.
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
  /// The first `seconds` of the file (its length) and a short tail for the
  /// last notes to ring, as 16-bit stereo WAV; empty when there is no sound.
  /// Never more than ten minutes, which is some 100 MB.
  std::vector<uint8_t> render_wav(const std::vector<uint8_t>& midi, double seconds);

  static constexpr int kSampleRate = 44100;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  SoundStatus status_;
  std::mutex mutex_;  // one rendering at a time: the synthesizer is shared
};

/// The first of Debian's General MIDI SoundFonts that exists, "" when none.
std::string find_soundfont();

/// A RIFF WAV header and the samples (interleaved stereo).
std::vector<uint8_t> wav_file(const std::vector<int16_t>& samples, int rate);

}  // namespace studio
