// Stand-in until the merge is built.
#include "midi/format0.h"

#include "driver/fatal.h"

namespace kantel {

MFilePtr to_format0(const MergeInput&, EventWriter&) {
  throw Fatal{Stage::fp2, "ERROR! format 0 output is not available yet\n"};
}

}  // namespace kantel
