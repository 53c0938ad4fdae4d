// One compilation: every part of the run's state, owned by one object per
// run so that a test can compile twice in one process with nothing left
// over. Each part is handed only to the code that needs it.
#pragma once

#include "base/run.h"
#include "base/settings.h"
#include "base/streams.h"
#include "compiler/track_compiler.h"
#include "preproc/preprocessed_text.h"

namespace kantel {

struct Compilation {
  Compilation(ConsoleOut console_out, FileStore& file_store)
      : run(console_out, file_store), compiler(run, settings, streams, text) {}
  Compilation(const Compilation&) = delete;
  Compilation& operator=(const Compilation&) = delete;

  Run run;                 // the console, the file store, the reports, the bounds
  Settings settings;       // the switches and the directives
  Streams streams;         // the source, the output and the blocks it is built in
  PreprocessedText text;   // what the preprocessor made, which every track pass reads
  TrackCompiler compiler;  // the tracks' events, and the track reader it reads them with
};

}  // namespace kantel
