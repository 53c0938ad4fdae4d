// The one exception of the compiler. A routine that finds a fatal error
// builds the console text and throws; the entry point catches it and prints
// the text. What the run holds is released by its owners' destructors: a
// write stream dropped unwritten leaves its file as it was.
#pragma once

#include <string>

namespace kantel {

struct Fatal {
  std::string text;  // console text still to be printed, in order
};

}  // namespace kantel
