// Who wrote the events of a stream is not the MIDI layer's business: a
// writer may be handed a number with what it writes, and tells the offset of
// each event it writes to whoever keeps those numbers.
#pragma once

#include <cstdint>

namespace kantel {

class EventTagSink {
 public:
  /// From `offset` on, the stream's events carry `tag`.
  virtual void tag(uint32_t offset, uint32_t tag) = 0;

 protected:
  ~EventTagSink() = default;
};

}  // namespace kantel
