// Delta times and the pending-delta rule.
#include "midi/event_writer.h"

namespace kantel {

void write_vlq_groups(MFile& f, uint32_t value) {
  mf_commit(f, store_vlq(mf_reserve(f, 5), value));
}

void delta_out_of_range(EventWriter& w, int32_t d) {
  w.failures->fail(MidiFailure::delta_out_of_range, d);
}

}  // namespace kantel
