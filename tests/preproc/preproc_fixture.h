// Runs the preprocessor in-process over a memory file store: the source is
// given as bytes, include files sit beside it, and the result is the
// intermediate text, the console and the error text of a stopped run.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "base/run.h"
#include "base/settings.h"
#include "preproc/preprocess.h"

namespace kantel {

struct PreprocResult {
  std::string intermediate;      // the intermediate text written before the run ended
  std::string console;  // what was printed at once (the echo lines)
  std::string error;    // the text of the stopping error; empty when none
};

// One run's I/O and settings per object: build one per table row so that
// settings never carry over from one case to the next.
struct Preproc {
  std::ostringstream console;
  MemoryStore store;
  Run run_io{console, store};
  Settings settings;

  void add_file(const std::string& name, const std::string& content) {
    store.files[name] = Bytes(content.begin(), content.end());
  }

  PreprocResult run(const std::string& source) {
    MFile in;
    in.buf.assign(source.begin(), source.end());
    in.end = in.buf.size();
    in.mode = 0;
    PreprocessedText text;
    const MFile* out = &text.bytes;
    PreprocResult r;
    try {
      preprocess(run_io, settings, nullptr, in, text);
    } catch (Fatal& e) {
      r.error = e.text;
      EXPECT_FALSE(r.error.empty());
    }
    r.intermediate.assign(out->buf.begin(), out->buf.begin() + std::max(out->end, out->cur));
    r.console = console.str();
    return r;
  }

  // The intermediate text of a run that must succeed.
  std::string text_of(const std::string& source) {
    PreprocResult r = run(source);
    EXPECT_EQ(r.error, "") << "source: " << source;
    return r.intermediate;
  }

  // The error text of a run that must stop.
  std::string error_of(const std::string& source) {
    PreprocResult r = run(source);
    EXPECT_NE(r.error, "") << "source: " << source;
    return r.error;
  }
};

inline std::string text_of(const std::string& source) {
  return Preproc().text_of(source);
}
inline std::string error_of(const std::string& source) {
  return Preproc().error_of(source);
}

}  // namespace kantel
