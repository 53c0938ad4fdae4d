// One preprocessing run over the source and its include files, shared by
// the line loop, the directives and the include recursion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/run.h"
#include "base/settings.h"
#include "preproc/line_reader.h"

namespace kantel {

// Include files nest at most this deep below the source; a file that
// includes itself stops here instead of exhausting memory.
constexpr int16_t kMaxIncludeDepth = 16;

struct PreprocRun {
  Run& io;                              // the run's I/O
  Settings& settings;                   // the directives set what they name
  MFile& out;                           // the preprocessed text
  std::vector<bool>& utf8_lines;        // which of its lines came from a UTF-8 file
  int16_t depth = 0;                    // include files open below the source
  int32_t inclusions = 0;               // include directives carried out so far
  const LineReader* reading = nullptr;  // the file being read, for the line of a message
  int32_t file = 0;                     // index in the source map of the file being read
  bool in_utf8 = false;                 // the file being read is in UTF-8 (its lines are marked so)
};

/// Preprocesses one file into run.out; `file_name` as for LineReader.
void preprocess_file(PreprocRun& run, const std::string* file_name, MFile& in);

/// Ends one line of the intermediate text.
void end_out_line(PreprocRun& run);

/// Writes the marker line for line n: own_name when given, else name, else
/// an empty name (the source).
void write_marker(PreprocRun& run, int32_t n, const std::string* name, const std::string* own_name);

/// Executes the directive or line marker in reader.buf (which begins with "#").
void run_directive(PreprocRun& run, LineReader& reader);

}  // namespace kantel
