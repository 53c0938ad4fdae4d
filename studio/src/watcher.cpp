#include "watcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace studio {

namespace fs = std::filesystem;

namespace {

// A file counts as saved once it is closed after writing or renamed into
// place; its creation is not watched, as it is still empty then.
constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
// Saves come in bursts (write, close, rename): one compilation after the
// burst, not one per event.
constexpr int kQuietMs = 8;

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

void Watcher::watch_folders() {
  for (int wd : watches_)
    inotify_rm_watch(fd_, wd);
  watches_.clear();
  watched_.clear();
  std::set<fs::path> folders;
  for (const auto& f : files_()) {
    std::error_code ec;
    fs::path abs = fs::absolute(f, ec).lexically_normal();
    watched_.push_back(abs);
    folders.insert(abs.parent_path());
  }
  for (const auto& folder : folders) {
    int wd = inotify_add_watch(fd_, folder.c_str(), kMask);
    if (wd >= 0) watches_.push_back(wd);
  }
}

// True when an event named a watched file, or a score beside them (an
// include that was missing may have just been created).
bool Watcher::wait_for_event(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  alignas(inotify_event) char buf[8192];
  bool relevant = false;
  ssize_t n;
  while ((n = read(fd_, buf, sizeof buf)) > 0) {
    for (char* at = buf; at < buf + n;) {
      auto* e = reinterpret_cast<inotify_event*>(at);
      if (e->len > 0) {
        fs::path name = e->name;
        relevant |= name.extension() == ".mml" ||
                    std::any_of(watched_.begin(), watched_.end(),
                                [&](const fs::path& w) { return w.filename() == name; });
      }
      at += sizeof(inotify_event) + e->len;
    }
  }
  return relevant;
}

void Watcher::run() {
  while (!stop_) {
    if (!wait_for_event(50)) continue;
    while (wait_for_event(kQuietMs)) {
    }
    changed_();
    watch_folders();
  }
}

}  // namespace studio
