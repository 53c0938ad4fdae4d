// Where the console text goes: standard output for the program, any stream
// for tests and the fuzz target. The program writes through stdio, so that it
// never starts the C++ stream machinery, which costs more than compiling a
// small score. A stream is reached through two functions made where the
// stream is handed over, so that the program does not even link that
// machinery (half a megabyte of a static program, its start-up relocations
// spread over pages that every start then faults in).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace kantel {

class ConsoleOut {
 public:
  /// Text goes to the stream.
  template <class Stream>
    requires std::derived_from<Stream, std::ostream>
  ConsoleOut(Stream& stream)  // NOLINT: converts on purpose
      : stream_(&stream),
        stream_write_([](void* to, std::string_view text) {
          static_cast<Stream*>(to)->write(text.data(), static_cast<std::ptrdiff_t>(text.size()));
        }),
        stream_flush_([](void* to) { static_cast<Stream*>(to)->flush(); }) {}
  /// Text goes to the C file (the program passes stdout), or to `alternate`
  /// (stderr) once use_alternate is called. With an alternate, text is held
  /// until settle, so that none of it lands in the file given up.
  explicit ConsoleOut(std::FILE* file, std::FILE* alternate = nullptr)
      : file_(file), alternate_(alternate), holding_(alternate != nullptr) {}
  /// Text is appended to the string (the library's console text).
  explicit ConsoleOut(std::string* text) : text_(text) {}
  /// Text is handed to the function at each flush, in the pieces the run
  /// prints (a library caller's console).
  explicit ConsoleOut(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

  ConsoleOut& operator<<(std::string_view text);
  ConsoleOut& operator<<(char c) { return *this << std::string_view(&c, 1); }
  void flush();

  /// Text held and to come goes to the alternate file (when there is one).
  void use_alternate();
  /// The reason text written to a file was lost (errno, or -1 when none
  /// was given), 0 when all of it landed so far.
  int lost() const { return lost_; }
  /// Writes the held text out; from now on text goes straight to its file.
  void settle();

 private:
  void* stream_ = nullptr;                                   // the stream, or null
  void (*stream_write_)(void*, std::string_view) = nullptr;  // writes to it
  void (*stream_flush_)(void*) = nullptr;                    // flushes it
  std::FILE* file_ = nullptr;
  std::FILE* alternate_ = nullptr;
  bool holding_ = false;  // text collects in held_ until settle
  std::string held_;
  std::string* text_ = nullptr;
  std::function<void(std::string_view)> sink_;  // with held_ holding the text until flush
  int lost_ = 0;  // why text written to file_ was lost (errno, -1 unknown); 0 none
  void note_loss();
};

}  // namespace kantel
