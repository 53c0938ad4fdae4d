#include "watcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace studio {

namespace fs = std::filesystem;

namespace {

// A file counts as saved once it is closed after writing or renamed into
// place; its creation is not watched, as it is still empty then. A folder
// that goes (a checkout that replaces it) is watched again once it is back.
constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM |
                           IN_DELETE_SELF | IN_MOVE_SELF;
// Saves come in bursts (write, close, rename): one compilation after the
// burst, not one per event.
constexpr int kQuietMs = 8;
// How often folders that are missing are looked for again.
constexpr auto kRetry = std::chrono::milliseconds(250);

fs::path whole(const fs::path& f) {
  std::error_code ec;
  return fs::absolute(f, ec).lexically_normal();
}

}  // namespace

Watcher::Watcher(std::function<std::vector<fs::path>()> files, std::function<void()> changed)
    : files_(std::move(files)), changed_(std::move(changed)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot watch files (inotify)");
  watch_folders();
  thread_ = std::thread([this] { run(); });
}

Watcher::~Watcher() {
  stop_ = true;
  thread_.join();
  close(fd_);
}

// Watches the folders of the files now wanted and no others; a folder
// watched already keeps its watch, so that no event between is missed.
void Watcher::watch_folders() {
  watched_.clear();
  wanted_.clear();
  for (const auto& f : files_()) {
    fs::path abs = whole(f);
    watched_.insert(abs);
    wanted_.insert(abs.parent_path());
  }
  std::set<fs::path> have;
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (wanted_.count(it->second)) {
      have.insert(it->second);
      ++it;
    } else {
      inotify_rm_watch(fd_, it->first);
      it = folders_.erase(it);
    }
  }
  lost_ = false;
  for (const auto& folder : wanted_) {
    if (have.count(folder)) continue;
    int wd = inotify_add_watch(fd_, folder.c_str(), kMask);
    if (wd >= 0)
      folders_[wd] = folder;
    else
      lost_ = true;
  }
}

// A watched file by its whole path, or a score beside one (an include
// that was missing may have just been created).
bool Watcher::relevant(int wd, const fs::path& name) const {
  auto it = folders_.find(wd);
  if (it == folders_.end()) return false;
  return watched_.count(it->second / name) > 0 || name.extension() == ".mml";
}

// True when an event named a watched file or took a watched folder away.
bool Watcher::wait_for_event(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  alignas(inotify_event) char buf[8192];
  bool hit = false;
  ssize_t n;
  while ((n = read(fd_, buf, sizeof buf)) > 0) {
    for (char* at = buf; at < buf + n;) {
      auto* e = reinterpret_cast<inotify_event*>(at);
      // A watched folder gone; the end of a watch taken away here is not news.
      if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) && folders_.count(e->wd)) {
        inotify_rm_watch(fd_, e->wd);
        folders_.erase(e->wd);
        lost_ = true;
        hit = true;
      } else if (e->len > 0 && relevant(e->wd, e->name)) {
        hit = true;
      }
      at += sizeof(inotify_event) + e->len;
    }
  }
  return hit;
}

void Watcher::run() {
  auto last_try = std::chrono::steady_clock::now();
  while (!stop_) {
    if (!wait_for_event(50)) {
      // A folder that was missing may be back: watch it, and compile, as
      // its files may have come with it.
      if (lost_ && std::chrono::steady_clock::now() - last_try > kRetry) {
        last_try = std::chrono::steady_clock::now();
        bool all_there = true;
        for (const auto& folder : wanted_) {
          std::error_code ec;
          all_there &= fs::is_directory(folder, ec);
        }
        if (all_there) {
          changed_();
          watch_folders();
        }
      }
      continue;
    }
    while (wait_for_event(kQuietMs)) {
    }
    changed_();
    watch_folders();
  }
}

}  // namespace studio
