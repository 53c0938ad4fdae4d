// Calls back when a watched file is saved: editors write in place, or write
// a new file and rename it over the old one, so the folders are watched.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace studio {

class Watcher {
 public:
  /// `files` gives the files to watch, asked again after every change;
  /// `changed` runs on the watcher's thread.
  Watcher(std::function<std::vector<std::filesystem::path>()> files, std::function<void()> changed);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

 private:
  void run();
  void watch_folders();
  bool wait_for_event(int timeout_ms);

  std::function<std::vector<std::filesystem::path>()> files_;
  std::function<void()> changed_;
  int fd_ = -1;
  std::vector<int> watches_;
  std::vector<std::filesystem::path> watched_;  // the files that count
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace studio
