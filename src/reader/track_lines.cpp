// Stand-in until line selection is built.
#include "reader/track_lines.h"

namespace kantel {

int16_t start_next_line(Context&) { return -1; }
void track_time_bookkeeping(Context&) {}

}  // namespace kantel
