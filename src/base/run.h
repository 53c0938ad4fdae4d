// What every part of one compilation shares: the console, the file store, the
// switches and directives, the streams and the console text waiting to be
// printed. The reader's and the compiler's state build on it, so that the
// preprocessor sees no more than this.
#pragma once

#include <cstdint>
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

// Switches of the command line and KANTEL_OPTIONS; each one flips its flag.
struct Options {
  int16_t opt_format1 = 1;        // 1 format 1 output; 0 merged format 0 ("-f")
  int16_t opt_transpose = 0;      // semitones added to every note ("-t")
  int16_t opt_swap_octave = 0;    // ">" and "<" exchanged ("-x", "#swap <>")
  int16_t opt_swap_velocity = 0;  // ")" and "(" exchanged ("-v", "#swap ()")
  int16_t opt_kanji = 1;          // Shift-JIS lead bytes in strings ("-m" turns off)
  int16_t opt_warn_only = 0;      // unknown characters only warn ("-w")
  int16_t opt_classic = 0;        // older handling of comments and macro texts ("-c")
  MessageFormat message_format = MessageFormat::console;  // "--message-format"
  bool opt_lint = false;  // warnings for probable mistakes ("--lint")

  // Not flags: "-I" adds a directory, "--seed" sets the seed.
  std::vector<std::string> include_dirs;  // searched for include files, in order
  std::optional<uint32_t> seed;           // of the random velocity spread; none: the clock
};

// Settings of the source's directives.
struct Directives {
  std::optional<std::string> title_text;      // "#title", first meta event of the conductor
  std::optional<std::string> copyright_text;  // "#copyright"
  int16_t timebase = 48;                      // steps per quarter note ("#timebase")
  int16_t xtempo = 100;                       // tempo scale in percent ("#xtempo")
  int16_t german = 0;                         // German note names ("#german", toggles)
  int16_t bc525 = 0;                          // compatibility mode ("#bc525")
};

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

  Options opt;
  Directives dir;
  Limits limits;  // bounds against runaway scores

  // Console text: pieces collect in msg_buf until a warning, a track end, an
  // echo or the end of the run prints it.
  std::string msg_buf;

  // Streams.
  std::string out_name;  // output file name
  MFilePtr in_fp;        // the source
  MFilePtr out_fp;       // output file: header and conductor track
  MFilePtr fp1;          // the intermediate text (memory only, never on disk)
  MFilePtr fp2;          // every compiled track chunk, one after the other
  MFilePtr fp4;          // the format 0 file while it is built

  // Where the intermediate text came from; engaged (before preprocessing)
  // only by a run that asks for positions, so other runs build none of it.
  std::optional<SourceMap> source_map;
  // Which lines of fp1 came from a file in UTF-8, whose strings hold no
  // Shift-JIS characters: [n - 1] for line n.
  std::vector<bool> utf8_lines;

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
