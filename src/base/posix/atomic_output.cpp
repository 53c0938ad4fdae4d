#include "base/atomic_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/random.h>
#endif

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

// Bits that differ from one run to the next. Random bytes from the system
// where it has the call: reading the clock faults in the page the system
// keeps its time on, which a run that writes one small file pays for.
unsigned long long run_bits() {
#if defined(__linux__)
  unsigned long long bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == sizeof bits) return bits;
#endif
  auto clock =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  return clock ^ (clock >> 17);
}

// A name in the target's directory that no other run picks: the process id
// and a counter, mixed with bits of this run against a name left by a killed
// run of the same id. The target's own name in it tells what it was for.
std::string temp_name(const std::string& target, unsigned attempt) {
  static unsigned counter = 0;
  char tag[64];
  std::snprintf(tag, sizeof tag, ".%ld-%u-%llx.tmp", static_cast<long>(getpid()), counter++,
                run_bits() + attempt);
  std::string base = base_of(target).substr(0, 120);  // leaves room in a 255-byte name
  return directory_of(target) + "." + base + tag;
}

// Both pieces in one call where the system takes them whole, as one write
// would take one piece; a pipe or a signal may take less, and the rest
// follows.
bool write_all(int fd, const uint8_t* head, size_t head_size, const uint8_t* tail,
               size_t tail_size) {
  iovec pieces[2] = {{const_cast<uint8_t*>(head), head_size},
                     {const_cast<uint8_t*>(tail), tail_size}};
  iovec* left = pieces;
  int count = 2;
  while (count > 0 && left->iov_len == 0) {
    ++left;
    --count;
  }
  while (count > 0) {
    ssize_t n = ::writev(fd, left, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size_t done = static_cast<size_t>(n);
    while (count > 0 && done >= left->iov_len) {
      done -= left->iov_len;
      ++left;
      --count;
    }
    if (count > 0) {
      left->iov_base = static_cast<uint8_t*>(left->iov_base) + done;
      left->iov_len -= done;
    }
  }
  return true;
}

}  // namespace

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// What an output's name reaches, looked at once for every question a run
// asks of it before writing.
struct OutputLook {
  std::string target;   // the name the temporary file is renamed to; empty for a loop of links
  bool direct = false;  // the name stands for a descriptor (a link into /proc)
  bool exists = false;  // `st` holds what the name reaches
  struct stat st {};    // that file's status, as stat(2) of the name gives it
};

// The text of the symlink `path`; false when it cannot be read whole. Out of
// line, so that its buffer takes stack room only for a name that is a link.
[[gnu::noinline]] bool read_link(const std::string& path, std::string& to) {
  char link[PATH_MAX];
  ssize_t n = readlink(path.c_str(), link, sizeof link);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof link) return false;
  to.assign(link, static_cast<size_t>(n));
  return true;
}

// Follows the symlinks of `name`'s last component, one hop after the other,
// from its status `st` (as lstat(2) gives it).
std::string follow_links(const std::string& name, struct stat st, bool& direct) {
  std::string path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::string to;
    if (!S_ISLNK(st.st_mode) || !read_link(path, to)) return path;
    if (to.rfind("/proc/", 0) == 0) {
      direct = true;
      return name;
    }
    path = to[0] == '/' ? to : directory_of(path) + to;
    if (lstat(path.c_str(), &st) != 0) return path;
  }
  return "";  // a loop of links, which the system would not open either
}

// A name that is no link (the usual output) takes one lstat. For a link the
// system's own stat says what it reaches: a link may lead through a linked
// directory into /proc (/dev/fd/1), whose links name pipes, not places.
OutputLook look_at_output(const std::string& name) {
  OutputLook look;
  if (lstat(name.c_str(), &look.st) != 0) {
    look.target = name;
    return look;
  }
  if (!S_ISLNK(look.st.st_mode)) {
    look.exists = true;
    look.target = name;
    return look;
  }
  const struct stat link = look.st;
  look.exists = stat(name.c_str(), &look.st) == 0;
  look.target = follow_links(name, link, look.direct);
  return look;
}

// True when the file of `st` is the pipe or file that standard output
// writes to (a device such as /dev/null or a terminal takes both).
bool reaches_standard_output(const struct stat& st) {
  struct stat out {};
  return fstat(STDOUT_FILENO, &out) == 0 && !S_ISCHR(out.st_mode) && st.st_dev == out.st_dev &&
         st.st_ino == out.st_ino;
}

}  // namespace

std::string resolve_output_target(const std::string& name, bool& direct) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) return name;
  return follow_links(name, st, direct);
}

bool AtomicOutput::begin(const std::string& name) {
  discard();
  // Also for an output written directly: a write beyond the file size limit
  // is then a failed write, not the end of the process. The handlers that
  // remove a temporary file come with the first one (register_temp_file).
  keep_file_size_limit_a_failed_write();
  if (name == "-") return begin_standard_output();
  const OutputLook look = look_at_output(name);
  if (look.exists) {
    // A name that reaches standard output (/dev/stdout, /dev/fd/1, or the
    // file it is redirected to) is written through that descriptor: opened
    // anew it would start at offset 0, over what ">>" appends to.
    if (reaches_standard_output(look.st)) return begin_standard_output();
    if (S_ISDIR(look.st.st_mode)) return false;
    if (!S_ISREG(look.st.st_mode)) return begin_direct(name);
  }
  if (look.direct) return begin_direct(name);
  return !look.target.empty() &&
         begin_replacement(look.target,
                           look.exists ? static_cast<int>(look.st.st_mode & 07777) : -1);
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

bool AtomicOutput::begin_replacement(const std::string& target, int old_mode) {
  if (old_mode >= 0 && access(target.c_str(), W_OK) != 0) return false;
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
    if (old_mode >= 0) fchmod(fd_, static_cast<mode_t>(old_mode));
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
  bool ok = write_all(fd_, head, head_size, tail, tail_size);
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
