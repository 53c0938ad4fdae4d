// The macro table: every "$" definition line of fp1, stored with its loops
// unrolled and earlier macros inserted, so that a call is a plain copy.
#pragma once

#include <string>

#include "reader/reader_run.h"

namespace kantel {

void alloc_macros(ReaderRun& ctx);
/// Reads fp1 from its current position (the driver rewinds it) to its end
/// and stores every definition.
void collect_macros(ReaderRun& ctx);
/// Reads one definition; fp1 stands right after the "$" that starts its line.
void define_macro(ReaderRun& ctx);
/// The body of a definition with its loops written out.
std::string unroll_loops(ReaderRun& ctx, const std::string& src);
void free_macros(ReaderRun& ctx);

}  // namespace kantel
