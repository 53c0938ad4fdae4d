#include "dump/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kantel::dump {

namespace {

// One piece of the file, read again when a signal interrupts it.
int64_t read_piece(int fd, uint8_t* at, size_t room) {
  for (;;) {
    const ssize_t n = ::read(fd, at, room);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::string read_file(const std::string& name, std::vector<uint8_t>& bytes) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  // A directory that may not be listed does not open either.
  if (fd < 0)
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? not_regular_text(name)
                                                               : "cannot read '" + name + "'";
  std::string why;
  if (fstat(fd, &st) != 0)
    why = "cannot read '" + name + "'";
  else if (!S_ISREG(st.st_mode))
    why = not_regular_text(name);
  else if (static_cast<uint64_t>(st.st_size) > max_file_bytes)
    why = too_large_text(name);
  else
    why = read_growing(
        name, static_cast<size_t>(st.st_size), bytes,
        [fd](uint8_t* at, size_t room) { return read_piece(fd, at, room); },
        [&name] { return "cannot read '" + name + "': " + std::strerror(errno); });
  close(fd);
  return why;
}

}  // namespace kantel::dump
