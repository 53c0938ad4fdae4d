// The streams of one run: the source it reads, the output file and the
// blocks the output is built in.
#pragma once

#include <string>

#include "base/mfile.h"

namespace kantel {

struct Streams {
  std::string output_name;  // output file name
  MFilePtr source;          // the main source, until it is preprocessed
  MFilePtr output;          // output file: header and conductor track
  MFilePtr tracks;          // every compiled track chunk, one after the other
  MFilePtr merged;          // the format 0 file while it is built
};

}  // namespace kantel
