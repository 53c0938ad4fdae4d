// Stand-in until the envelope and LFO generators are built.
#include "compiler/generators.h"

namespace kantel {

void envelope_step(Context&, int16_t, bool, int) {}
void lfo_step(Context&, int16_t, bool, int) {}

}  // namespace kantel
