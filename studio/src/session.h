// The studio's state: the score, its latest compilation as the JSON the page
// receives, the last good result and its rendered sound. Recompiling bumps
// the version and wakes everyone waiting for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "payload.h"
#include "synth.h"

namespace studio {

class Session {
 public:
  Session(std::filesystem::path score, Synth& synth);

  /// Compiles the score again and publishes the result.
  void recompile();
  /// The latest state and its version.
  std::pair<int, std::string> state() const;
  /// Waits until the version passes `seen` or the time is up; the new state
  /// if it came, nothing otherwise (or after close()).
  std::optional<std::pair<int, std::string>> wait_for_change(int seen,
                                                             std::chrono::milliseconds timeout);
  /// Wakes every waiter for good.
  void close();
  bool closed() const;

  /// Every file the last compilation read: the ones to watch.
  std::vector<std::filesystem::path> files() const;
  const std::filesystem::path& score() const { return score_; }
  /// The MIDI file of the last good result, empty when there is none.
  std::vector<uint8_t> midi() const;
  /// The last good result's sound as WAV, rendered once per version.
  std::vector<uint8_t> audio();
  const SoundStatus& sound() const { return synth_.status(); }

 private:
  std::filesystem::path score_;
  Synth& synth_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int version_ = 0;
  bool closed_ = false;
  std::string state_;
  std::vector<std::filesystem::path> files_;
  std::shared_ptr<const GoodResult> good_;
  std::mutex audio_mutex_;  // one rendering at a time; the state stays readable meanwhile
  int audio_version_ = 0;
  std::shared_ptr<const std::vector<uint8_t>> audio_;
};

}  // namespace studio
