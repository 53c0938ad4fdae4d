// The one exception of the compiler. A routine that finds a fatal error
// builds the console text and throws; the entry point catches it, runs the
// exit chain from the stage named here and prints the text last.
#pragma once

#include <string>

namespace kantel {

// The stages of a run, latest first. Each stage cleans up what exists at its
// point and then everything the later entries clean up.
enum class Stage {
  run,     // macro table exists: everything below too
  fp2,     // the track stream exists
  fp1,     // preprocessing has begun: the intermediate text exists
  output,  // the output file has been created and must be deleted
  exit,    // nothing to clean up: print and end
};

struct Fatal {
  Stage stage;       // where the exit chain starts
  std::string text;  // console text still to be printed, in order
};

}  // namespace kantel
