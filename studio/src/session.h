// The studio's state: the score, its latest compilation as the JSON the page
// receives, and the last good result in its compact form. Recompiling bumps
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

  /// Compiles the score again and publishes the result. Never throws: a
  /// compilation that fails (even for lack of memory) is a failed state.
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

  /// Every file of the last compilation and of the last good one: the ones
  /// to watch, the score always among them.
  std::vector<std::filesystem::path> files() const;
  const std::filesystem::path& score() const { return score_; }
  /// The last good result, null when there is none.
  std::shared_ptr<const GoodResult> good() const;
  Synth& synth() { return synth_; }
  const SoundStatus& sound() const { return synth_.status(); }

 private:
  void publish(int version, std::string state, std::vector<std::filesystem::path> files,
               std::shared_ptr<const GoodResult> good);

  std::filesystem::path score_;
  Synth& synth_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int version_ = 0;
  bool closed_ = false;
  std::string state_;
  std::vector<std::filesystem::path> files_;
  std::shared_ptr<const GoodResult> good_;
};

}  // namespace studio
