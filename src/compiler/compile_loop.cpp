// Stand-in until the compile loop is built: every track is empty.
#include "compiler/compile_loop.h"

#include "reader/char_stream.h"

namespace kantel {

int compile_track(Context& ctx) {
  next_char(ctx, nc_reset);
  return -1;
}

void dispatch(Context&, int) {}

}  // namespace kantel
