// kantel as a library: compiles a score given as named files in memory (or
// found on disk) into a Standard MIDI File, and returns the bytes, the
// console text and the errors, warnings and tracks as data. Standard library
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kantel {

/// One file of a compilation, named as the score (or the caller) names it.
struct SourceFile {
  std::string name;   // "song.mml", "drums.mml"
  std::string bytes;  // its whole content
};

/// Where a file the compilation makes (the MIDI file) goes when the caller
/// writes it itself, as the kantel program does: asked before anything is
/// compiled whether it can take the file, then handed the bytes straight from
/// the compilation's own buffers once it has succeeded, so that they are
/// never copied.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  /// Before the first track is compiled; false ends the compilation with
  /// "Unable to open" and the output's name.
  virtual bool open() = 0;
  /// The whole file as two pieces, in order; false (not every byte landed)
  /// ends the compilation with "Unable to write" and the output's name.
  virtual bool write(const uint8_t* head, size_t head_size, const uint8_t* tail,
                     size_t tail_size) = 0;
  /// The compilation failed after open: nothing will be written.
  virtual void discard() {}
};

struct CompileOptions {
  std::vector<std::string> switches;      // command-line switches as typed: "-f", "-t2", "-m",
                                          // "--lint", "--message-format=gnu";
                                          // "-t" may take the next entry as its value
  std::vector<std::string> include_dirs;  // searched for include files, in order (after any -I)
  std::optional<uint32_t> seed;           // seed of the random velocity spread; none: the clock
  bool read_disk = false;                 // files not given in memory are read from disk
  bool positions = false;                 // collect source positions (events); free when off

  // For a caller that writes the result itself (the kantel program).
  // The output's name: refused when it names a file the compilation reads
  // (on disk whatever the spelling), and named in the messages about the
  // output; "" none.
  std::string output_name = "";
  // Takes the MIDI file; CompileResult::midi then stays empty.
  OutputSink* midi_sink = nullptr;
  // The source map (JSON, as "--map" writes it) goes here under map_name,
  // after the MIDI file; refused like the output when it names a file read.
  std::string map_name = "";
  OutputSink* map_sink = nullptr;
  // The console text as it is printed, each track's line when the track
  // ends; CompileResult::console then stays empty.
  std::function<void(std::string_view text)> console_sink = nullptr;
  // The same for CompileResult::errors, each message as it is written.
  std::function<void(std::string_view text)> errors_sink = nullptr;
};

enum class Severity { error, warning };

struct Diagnostic {
  Severity severity;
  std::string code;     // the named code as text, e.g. "loop_end_missing"
  std::string message;  // the message text alone, e.g. "loop end ']' is missing"
  std::string file;     // the file as named, the main source's name too; "" when no file
  int line = 0;         // 1-based physical line; 0 when the message names none
  int column = 0;       // 1-based byte column; 0 when not known (kept with `positions`,
                        // "--lint" or "--message-format=gnu")
};

struct TrackSummary {
  std::string name;   // "A", "1A" as the console prints it
  int32_t steps = 0;  // the track's length in steps
  std::string title;  // its title ("" none)
};

/// A place in a file of the compilation.
struct SourcePosition {
  int file = -1;   // index into CompileResult::files, -1 none
  int line = 0;    // 1-based physical line
  int column = 0;  // 1-based byte column
};

/// One event of the file written, with the command that wrote it.
struct EventSource {
  int track = 0;        // index of the track chunk in the file, 0 = the first MTrk chunk
  int32_t step = 0;     // absolute step of the event
  uint32_t offset = 0;  // byte offset in `midi` of the event's first byte (its status byte,
                        // or its first data byte under running status)
  SourcePosition pos;   // the command that wrote it (in a macro: in its definition); file -1
                        // for the ends of the tracks and an empty copyright
  SourcePosition call;  // the macro call that brought it, file -1 when none
};

struct CompileResult {
  int status = 1;                       // 0 completed, 1 failed (the program's exit status)
  std::vector<uint8_t> midi;            // the Standard MIDI File; empty after a failure
  std::string console;                  // console text as the program prints it, without banner
  std::string errors;                   // with "--message-format=gnu" among the switches: the
                                        // messages as the program writes them to standard error
  std::vector<Diagnostic> diagnostics;  // every error and warning shown, in order
  std::vector<TrackSummary> tracks;     // one per compiled track, in order
  std::vector<std::string> files;       // files read: [0] the main source, then each include
  std::vector<EventSource> events;      // with options.positions: one per event of `midi`
};

/// Compiles `main_name` (looked up in `files`, or on disk when read_disk). No process state is
/// touched: nothing printed, no environment read, no file written, no working directory used
/// unless read_disk. Safe to call from several threads at once.
CompileResult compile(const std::string& main_name, const std::vector<SourceFile>& files,
                      const CompileOptions& options = {});

}  // namespace kantel
