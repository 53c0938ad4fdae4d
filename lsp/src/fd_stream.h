// Standard input as a stream that a stop request ends: the reader thread
// waits for bytes a tenth of a second at a time, so that the server can end
// it and exit with no thread left blocked in a read.
#pragma once

#include <atomic>
#include <istream>
#include <streambuf>

namespace lsp {

class FdInput : public std::streambuf {
 public:
  FdInput(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}

 protected:
  int_type underflow() override;

 private:
  int fd_;
  const std::atomic<bool>& stop_;  // set: the input ends here
  char buf_[1 << 16];
};

}  // namespace lsp
