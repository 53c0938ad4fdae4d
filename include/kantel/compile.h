// kantel as a library: compiles a score given as named files in memory (or
// found on disk) into a Standard MIDI File, and returns the bytes, the
// console text and the errors, warnings, tracks and events as data. Standard
// library only; kantel/kantel.h is the same for C and other languages.
//
// A whole use of it (the tests build and run this example):
//
//   #include <cstdio>
//   #include <kantel/compile.h>
//
//   int main() {
//     std::vector<kantel::SourceFile> files = {
//         {"song.mml", "#include \"bass.mml\"\nA o4 l8 cdefgab>c\n"},
//         {"bass.mml", "B o2 c2 g2\n"}};
//     kantel::CompileOptions options;
//     options.positions = true;  // every event with the command that wrote it
//     kantel::CompileResult r = kantel::compile("song.mml", files, options);
//     for (const kantel::Diagnostic& d : r.diagnostics)
//       std::printf("%s:%d:%d: %s [%s]\n", d.file.c_str(), d.line, d.column,
//                   d.message.c_str(), kantel::code_name(d.code));
//     if (r.status != kantel::Status::ok) return 1;
//     for (const kantel::TrackSummary& t : r.tracks)
//       std::printf("track %s: %d steps\n", t.name.c_str(), t.steps);
//     for (const kantel::EventSource& e : r.events)
//       if (e.pos.file >= 0)
//         std::printf("event at step %d: %s:%d:%d\n", e.step,
//                     r.files[e.pos.file].c_str(), e.pos.line, e.pos.column);
//     std::printf("%zu bytes of MIDI\n", r.midi.size());
//     return 0;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kantel/codes.h"
#include "kantel/export.h"
#include "kantel/options.h"
#include "kantel/version.h"

namespace kantel {

/// One file of a compilation, named as the score (or the caller) names it.
struct SourceFile {
  std::string name;   // "song.mml", "drums.mml"
  std::string bytes;  // its whole content
};

enum class Status { ok = 0, failed = 1 };  // the numbers are the program's exit status

enum class Severity { error, warning };

struct Diagnostic {
  Severity severity = Severity::error;
  Code code = Code::none;  // what it is about; code_name(code) as text
  std::string message;     // the message text alone, e.g. "loop end ']' is missing"
  std::string file;        // the main source as named, an include where it was found; "" none
  int line = 0;            // 1-based physical line; 0 when the message names none
  int column = 0;          // 1-based byte column; 0 when not known (kept with `positions`,
                           // `lint` or the gnu message format)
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

/// One event of the file written, with the command that wrote it: the source
/// map as data.
struct EventSource {
  int track = 0;        // index of the track chunk in the file, 0 = the first MTrk chunk
  int32_t step = 0;     // absolute step of the event
  uint32_t offset = 0;  // byte offset in `midi` of the event's first byte (its status byte,
                        // or its first data byte under running status)
  uint8_t status_byte = 0;  // its status byte (also under running status): 0x90 | channel for a
                        // note on, 0xFF a meta event, 0xF0 an exclusive message
  int key = -1;         // the key of a note on or off, -1 for other events
  SourcePosition pos;   // the command that wrote it (in a macro: in its definition); file -1
                        // for the ends of the tracks and an empty copyright
  SourcePosition call;  // the macro call that brought it, file -1 when none
};

struct CompileResult {
  Status status = Status::failed;
  std::vector<uint8_t> midi;            // the Standard MIDI File; empty after a failure
  std::string console;                  // console text as the program prints it, without banner
  std::string errors;                   // with the gnu message format: the messages as the
                                        // program writes them to standard error
  std::vector<Diagnostic> diagnostics;  // every error and warning shown, in order
  std::vector<TrackSummary> tracks;     // one per compiled track, in order
  std::vector<std::string> files;       // files read: [0] the main source, then each include
  std::vector<EventSource> events;      // with options.positions: one per event of `midi`,
                                        // in file order
};

/// Compiles `main_name` (looked up in `files`, or on disk when read_disk). No process state is
/// touched: nothing printed, no environment read, no file written, no working directory used
/// unless read_disk. Safe to call from several threads at once.
KANTEL_API CompileResult compile(const std::string& main_name,
                                 const std::vector<SourceFile>& files,
                                 const CompileOptions& options = {});

/// A command line as options: what parse_switches() found.
struct ParsedSwitches {
  Status status = Status::ok;           // failed: a switch was refused (the last diagnostic)
  CompileOptions options;               // what the switches set, from the defaults
  std::vector<std::string> names;       // the other arguments, the file names (at most two)
  std::vector<Diagnostic> diagnostics;  // notes (an obsolete switch) and the refusal, in order
  std::string console;                  // the same as the console form words them
};

/// Reads switches as the kantel program does: `env_options` (the value of
/// KANTEL_OPTIONS, split at white space) first, then `args` (the command line
/// without the program's name). Each switch letter flips its setting from the
/// default; "-t" and "-I" take the rest of their group or the next argument;
/// after "--" every argument is a name. The first malformed switch ends the
/// parse with a diagnostic; what came before stays.
KANTEL_API ParsedSwitches parse_switches(const std::vector<std::string>& args,
                                         std::string_view env_options = {});

}  // namespace kantel
