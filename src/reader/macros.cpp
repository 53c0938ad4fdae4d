// Stand-in until macros are built.
#include "reader/macros.h"

namespace kantel {

void alloc_macros(Context& ctx) {
  ctx.rd.macros_allocated = true;
}
void collect_macros(Context&) {}
void free_macros(Context& ctx) {
  for (auto& slot : ctx.rd.macro_table)
    slot.reset();
  ctx.rd.macros_allocated = false;
}

}  // namespace kantel
