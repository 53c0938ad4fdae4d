// Where the console text goes: standard output for the program, any stream
// for tests and the fuzz target. The program writes through stdio, so that it
// never starts the C++ stream machinery, which costs more than compiling a
// small score.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string_view>

namespace kantel {

class ConsoleOut {
 public:
  /// Text goes to the stream.
  ConsoleOut(std::ostream& stream) : stream_(&stream) {}  // NOLINT: converts on purpose
  /// Text goes to the C file (the program passes stdout).
  explicit ConsoleOut(std::FILE* file) : file_(file) {}

  ConsoleOut& operator<<(std::string_view text);
  ConsoleOut& operator<<(char c) { return *this << std::string_view(&c, 1); }
  void flush();

 private:
  std::ostream* stream_ = nullptr;
  std::FILE* file_ = nullptr;
};

}  // namespace kantel
