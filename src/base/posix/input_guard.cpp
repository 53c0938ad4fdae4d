/*
 * Identifies files by device and inode, tells whether a name leads to standard output, and reads
 * regular files through POSIX calls. Both readers open first and then judge the open descriptor
 * with fstat, so the file checked is the file read even if the name changes meanwhile. The loops
 * shared by all systems do the reading, with read_piece as their only system call.
 */
#include "base/input_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/read_to_end.h"

namespace kantel {

namespace {

// One piece of the file, read again when a signal interrupts it.
int64_t read_piece(int fd, uint8_t* at, size_t room) {
  for (;;) {
    const ssize_t n = ::read(fd, at, room);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

bool identify_file(const std::string& name, FileIdentity& id) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return false;
  id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool is_standard_output(const std::string& name) {
  struct stat out {};
  FileIdentity id;
  // When standard output is closed, fstat fails and the answer is false.
  return fstat(STDOUT_FILENO, &out) == 0 && !S_ISCHR(out.st_mode) && identify_file(name, id) &&
         id == FileIdentity{static_cast<uint64_t>(out.st_dev), static_cast<uint64_t>(out.st_ino)};
}

ReadStatus read_regular_file(const std::string& name, DataBlock& block, size_t limit,
                             FileIdentity& id) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  // A directory that may not be listed does not open either.
  if (fd < 0)
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ReadStatus::directory
                                                               : ReadStatus::cannot_open;
  // A size equal to the limit passes. The measured size only refuses early: read_to_end checks the
  // limit again as bytes arrive, since the file may grow.
  ReadStatus status = ReadStatus::ok;
  if (fstat(fd, &st) != 0)
    status = ReadStatus::cannot_open;
  else if (S_ISDIR(st.st_mode))
    status = ReadStatus::directory;
  else if (!S_ISREG(st.st_mode))
    status = ReadStatus::not_regular;
  else if (static_cast<uint64_t>(st.st_size) > limit)
    status = ReadStatus::too_large;
  else
    status = read_to_end(block, static_cast<size_t>(st.st_size), limit,
                         [fd](uint8_t* at, size_t room) { return read_piece(fd, at, room); });
  // Set whatever the status, though InputGuard::read keeps it only after ok; a failed open returns
  // earlier and leaves id untouched.
  id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  close(fd);
  return status;
}

bool read_regular_start(const std::string& name, size_t count, std::vector<uint8_t>& start) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The tests run in this order so that only a regular file is read; one shorter than count still
  // succeeds, with fewer bytes.
  const bool ok =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      read_start(count, start, [fd](uint8_t* at, size_t room) { return read_piece(fd, at, room); });
  close(fd);
  return ok;
}

}  // namespace kantel
