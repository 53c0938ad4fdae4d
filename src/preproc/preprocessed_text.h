// The preprocessed text: what the preprocessor makes of the source and its
// include files, and what every track pass then reads.
#pragma once

#include <vector>

#include "base/mfile.h"

namespace kantel {

struct PreprocessedText {
  MFile bytes;  // its lines, in memory only (never on disk)
  // Which lines came from a file in UTF-8, whose strings hold no Shift-JIS
  // characters: [n - 1] for line n.
  std::vector<bool> utf8_lines;
};

}  // namespace kantel
