// Stand-in until numbers are built.
#include "compiler/numbers.h"

namespace kantel {

int16_t read_number(Context&, int16_t& form) {
  form = form_omitted;
  return 0;
}
int16_t read_length(Context& ctx) { return ctx.track_state.def_length; }

}  // namespace kantel
