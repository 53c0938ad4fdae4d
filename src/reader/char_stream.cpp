// Stand-in until the character stream is built.
#include "reader/char_stream.h"

namespace kantel {

int16_t next_char(Context& ctx, int16_t mode, int16_t) {
  if (mode == nc_reset) ctx.rd.reader_state = need_line;
  return mode == nc_reset ? 0 : -1;
}

}  // namespace kantel
