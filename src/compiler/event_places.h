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

/// The places of the origins of a run, each worked out once however many
/// events it wrote.
class PlaceCache {
 public:
  explicit PlaceCache(const Context& ctx);
  /// The command of `origin`, and the macro call it came through; none for 0.
  const SourceRef& operator()(uint32_t origin);

 private:
  const Context& ctx_;
  std::vector<bool> known_;
  std::vector<SourceRef> places_;
  SourceRef none_;
};

}  // namespace kantel
