// Calls back when a watched file is saved: editors write in place, or write
// a new file and rename it over the old one, or delete it and write it
// anew, so the folders of the files are watched, not the files.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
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
  bool relevant(int wd, const std::filesystem::path& name) const;

  std::function<std::vector<std::filesystem::path>()> files_;
  std::function<void()> changed_;
  int fd_ = -1;
  std::map<int, std::filesystem::path> folders_;  // by watch descriptor
  std::set<std::filesystem::path> watched_;       // the files that count, whole paths
  std::set<std::filesystem::path> wanted_;        // the folders to watch, there or not
  bool lost_ = false;                             // a folder went or could not be watched
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace studio
