// Every event of a finished file with the place of the command that wrote
// it, for a run that keeps positions.
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/context.h"
#include "reader/source_position.h"

namespace kantel {

/// The events of `midi`, the file the run wrote: a format 1 file is the
/// header and conductor track (`conductor_size` bytes of out_fp) followed by
/// fp2; a format 0 file is the merge.
std::vector<EventPlace> place_events(const Context& ctx, const std::vector<uint8_t>& midi,
                                     size_t conductor_size);

}  // namespace kantel
