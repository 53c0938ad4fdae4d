// The macro table: every "$" definition line of the preprocessed text, stored with its loops
// unrolled and earlier macros inserted, so that a call is a plain copy.
#pragma once

#include <string>

#include "reader/track_reader.h"

namespace kantel {

void alloc_macros(TrackReader& ctx);
/// Reads the text from its current position (the driver rewinds it) to its end
/// and stores every definition.
void collect_macros(TrackReader& ctx);
/// Reads one definition; the text stands right after the "$" that starts its line.
void define_macro(TrackReader& ctx);
/// The body of a definition with its loops written out.
std::string unroll_loops(TrackReader& ctx, const std::string& src);
void free_macros(TrackReader& ctx);

}  // namespace kantel
