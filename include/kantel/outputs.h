// For a caller that writes the result itself, as the kantel program does:
// the MIDI file and the source map handed to sinks under their names, the
// console text handed on piece by piece as it is printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kantel/compile.h"

namespace kantel {

/// Where a file the compilation makes goes: asked before anything is
/// compiled whether it can take the file, then handed the bytes straight from
/// the compilation's own buffers once it has succeeded, so that they are
/// never copied.
class KANTEL_API OutputSink {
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

struct Outputs {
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

/// compile(), with the results going where `outputs` says.
KANTEL_API CompileResult compile(const std::string& main_name,
                                 const std::vector<SourceFile>& files,
                                 const CompileOptions& options, const Outputs& outputs);

}  // namespace kantel
