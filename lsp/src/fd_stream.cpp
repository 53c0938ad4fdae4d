/*
 * Refills a stream buffer from a descriptor, looking at the stop flag between short polls; the end
 * of the input, a failed call and a stop all reach the reader as eof.
 */
#include "fd_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lsp {

FdInput::int_type FdInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, 100);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return traits_type::eof();
    if (ready == 0) continue;
    ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return traits_type::eof();
    setg(buf_, buf_, buf_ + n);
    return traits_type::to_int_type(*gptr());
  }
  return traits_type::eof();
}

}  // namespace lsp
