// The macro table: every "$" definition line of fp1, stored with its loops
// unrolled and earlier macros inserted.
#pragma once

#include "compiler/context.h"

namespace kantel {

void alloc_macros(Context& ctx);
/// Reads fp1 from its current position to its end and stores every definition.
void collect_macros(Context& ctx);
void free_macros(Context& ctx);

}  // namespace kantel
