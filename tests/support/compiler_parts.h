// A track compiler on its own parts: the run (its console kept in memory),
// the settings, the streams and the text that a compilation would own. For
// the tests of code that takes the whole track compiler; the code that
// takes less is tested on the parts it takes.
#pragma once

#include <sstream>

#include "base/file_store.h"
#include "base/run.h"
#include "base/settings.h"
#include "base/streams.h"
#include "compiler/track_compiler.h"
#include "preproc/preprocessed_text.h"

namespace kantel_test {

struct CompilerParts {
  CompilerParts() : run(console, store), compiler(run, settings, streams, text) {}
  CompilerParts(const CompilerParts&) = delete;
  CompilerParts& operator=(const CompilerParts&) = delete;

  std::ostringstream console;
  kantel::MemoryStore store;
  kantel::Run run;
  kantel::Settings settings;
  kantel::Streams streams;
  kantel::PreprocessedText text;
  kantel::TrackCompiler compiler;
};

}  // namespace kantel_test
