#include "base/atomic_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/input_guard.h"
#include "base/signal_cleanup.h"

namespace kantel {

namespace {

constexpr int kMaxLinkHops = 40;  // as the system's own limit on symlink chains
constexpr int kNameTries = 100;   // temporary names tried before giving up

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name in the target's directory that no other run picks: the process id
// and a counter, mixed with the clock against a name left by a killed run
// of the same id. The target's own name in it tells what it was for.
std::string temp_name(const std::string& target, unsigned attempt) {
  static unsigned counter = 0;
  auto clock =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char tag[64];
  std::snprintf(tag, sizeof tag, ".%ld-%u-%llx.tmp", static_cast<long>(getpid()), counter++,
                (clock ^ (clock >> 17)) + attempt);
  std::string base = base_of(target).substr(0, 120);  // leaves room in a 255-byte name
  return directory_of(target) + "." + base + tag;
}

bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string resolve_output_target(const std::string& name, bool& direct) {
  std::string path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) return path;
    std::string to(link, static_cast<size_t>(n));
    if (to.rfind("/proc/", 0) == 0) {
      direct = true;
      return name;
    }
    path = to[0] == '/' ? to : directory_of(path) + to;
  }
  return "";  // a loop of links, which the system would not open either
}

bool AtomicOutput::begin(const std::string& name) {
  discard();
  // Also for an output written directly: a write beyond the file size limit
  // is then a failed write, not the end of the process.
  install_cleanup_handlers();
  // A name that reaches standard output (/dev/stdout, /dev/fd/1, or the
  // file it is redirected to) is written through that descriptor: opened
  // anew it would start at offset 0, over what ">>" appends to.
  if (name == "-" || is_standard_output(name)) return begin_standard_output();
  struct stat st {};
  if (stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) return begin_direct(name);
  }
  bool direct = false;
  std::string target = resolve_output_target(name, direct);
  if (direct) return begin_direct(name);
  return !target.empty() && begin_replacement(target);
}

bool AtomicOutput::begin_standard_output() {
  fd_ = STDOUT_FILENO;
  direct_ = true;
  return true;
}

bool AtomicOutput::written_in_place(const std::string& name) {
  if (name == "-" || is_standard_output(name)) return true;
  struct stat st {};
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  bool direct = false;
  resolve_output_target(name, direct);
  return direct;
}

// A terminal, a pipe or a device keeps its name and its node: it is opened
// as it is, neither created, emptied, replaced nor removed.
bool AtomicOutput::begin_direct(const std::string& name) {
  fd_ = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  direct_ = fd_ >= 0;
  return direct_;
}

bool AtomicOutput::begin_replacement(const std::string& target) {
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && (S_ISDIR(old.st_mode) || access(target.c_str(), W_OK) != 0)) return false;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string temp = temp_name(target, static_cast<unsigned>(attempt));
    SignalsHeld held;
    fd_ = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    slot_ = register_temp_file(temp.c_str());
    temp_ = temp;
    target_ = target;
    // The new file keeps the old one's permissions; a new one gets those of
    // any new file (the umask applied to 0666).
    if (exists) fchmod(fd_, old.st_mode & 07777);
    return true;
  }
  return false;
}

bool AtomicOutput::commit(const uint8_t* head, size_t head_size, const uint8_t* tail,
                          size_t tail_size) {
  return write_out(head, head_size, tail, tail_size) && publish();
}

bool AtomicOutput::write_out(const uint8_t* head, size_t head_size, const uint8_t* tail,
                             size_t tail_size) {
  if (fd_ < 0) return false;
  bool ok = write_all(fd_, head, head_size) && write_all(fd_, tail, tail_size);
  if (direct_) {
    if (fd_ != STDOUT_FILENO) ok = close(fd_) == 0 && ok;
    fd_ = -1;
    direct_ = false;
    return ok;
  }
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  if (!ok) discard();
  return ok;
}

bool AtomicOutput::publish() {
  if (temp_.empty()) return true;  // written directly
  SignalsHeld held;
  bool ok = true;
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    unlink(temp_.c_str());
    ok = false;
  }
  release_temp_file(slot_);
  slot_ = -1;
  temp_.clear();
  return ok;
}

PublishLock::PublishLock(const std::string& directory) {
  const std::string dir = directory.empty() ? "." : directory;
  fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without the lock (a file system that has none) the renames still
  // happen, only without the guard against another run.
  if (fd_ >= 0) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

PublishLock::~PublishLock() {
  if (fd_ >= 0) close(fd_);  // closing drops the lock
}

void AtomicOutput::discard() {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
  fd_ = -1;
  direct_ = false;
  if (!temp_.empty()) {
    SignalsHeld held;
    unlink(temp_.c_str());
    release_temp_file(slot_);
    slot_ = -1;
    temp_.clear();
  }
}

}  // namespace kantel
