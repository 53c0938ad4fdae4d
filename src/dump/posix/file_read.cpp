#include "dump/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kantel::dump {

namespace {

// The whole file into `bytes`; the reason it was not read, or "".
std::string read_all(int fd, const std::string& name, size_t size, std::vector<uint8_t>& bytes) {
  // One byte more than measured: the end of a file that has not grown is
  // read without growing the buffer, which would double it.
  bytes.resize(size + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > max_file_bytes) return "'" + name + "' is too large (limit 256 MB)";
      bytes.resize(got + 65536);  // the file has grown since it was measured
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot read '" + name + "': " + std::strerror(errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return "";
}

}  // namespace

std::string read_file(const std::string& name, std::vector<uint8_t>& bytes) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "cannot read '" + name + "'";
  struct stat st {};
  std::string why;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    why = "cannot read '" + name + "'";
  else if (!S_ISREG(st.st_mode))
    why = "'" + name + "' is not a regular file";
  else if (static_cast<uint64_t>(st.st_size) > max_file_bytes)
    why = "'" + name + "' is too large (limit 256 MB)";
  else
    why = read_all(fd, name, static_cast<size_t>(st.st_size), bytes);
  close(fd);
  return why;
}

}  // namespace kantel::dump
