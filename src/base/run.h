// The run's I/O, which every part of one compilation writes to: the console,
// the file store, the bounds, the console text waiting to be printed and the
// reports a caller reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/console_out.h"
#include "base/fatal.h"
#include "base/file_store.h"
#include "base/limits.h"
#include "base/message_form.h"
#include "base/mfile.h"
#include "base/source_map.h"
#include "kantel/codes.h"

namespace kantel {

// One error or warning as data, beside the console text that words it.
struct Report {
  bool warning = false;  // false: an error
  Code code = Code::none;  // what it is about, such as Code::loop_end_missing
  std::string message;   // the words alone, without "ERROR!" or the line
  std::string file;      // the file as the score names it; "" none
  int line = 0;          // 1-based line in that file; 0 none
  int column = 0;        // 1-based byte column in that line; 0 not known
};

struct Run {
  Run(ConsoleOut console_out, FileStore& file_store)
      : console(console_out), errors(console_out), files(&file_store) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  ConsoleOut console;  // standard output of the program
  ConsoleOut errors;   // standard error: the messages in the GNU form
  FileStore* files;    // where every stream opens its file
  MessageFormat message_format = MessageFormat::console;  // "--message-format"
  Limits limits;  // bounds against runaway scores

  // Console text: pieces collect in msg_buf until a warning, a track end, an
  // echo or the end of the run prints it.
  std::string msg_buf;

  // Where the intermediate text came from; engaged (before preprocessing)
  // only by a run that asks for positions, so other runs build none of it.
  std::optional<SourceMap> source_map;

  // What a caller of the library reads besides the console text.
  std::string source_name;              // the main source as opened
  std::vector<std::string> files_read;  // the main source, then each include file opened
  std::vector<Report> reports;          // every error and warning shown, in order
};

/// Records an error or warning as data. In the GNU form it is also written
/// to the error stream at once, and the result is false: the caller words
/// it on the console only when this returns true.
bool report(Run& run, bool warning, Code code, std::string message, std::string file = "",
            int line = 0, int column = 0);

/// Moves the pending console text into the exception and unwinds to the
/// entry point, which prints it.
[[noreturn]] inline void fatal(Run& run) {
  std::string text;
  text.swap(run.msg_buf);
  throw Fatal{std::move(text)};
}

/// Prints the pending console text and empties it.
inline void flush_msg(Run& run) {
  run.console << run.msg_buf;
  run.console.flush();
  run.msg_buf.clear();
}

}  // namespace kantel
