// Delta times and the pending-delta rule.
#include <string>

#include "driver/fatal.h"
#include "midi/event_writer.h"

namespace kantel {

void write_vlq_groups(MFile& f, uint32_t value) {
  mf_commit(f, store_vlq(mf_reserve(f, 5), value));
}

void delta_out_of_range(int32_t d) {
  throw Fatal{Stage::run, "ERROR! Delta time out of range (" + std::to_string(d) + " steps)\n"};
}

}  // namespace kantel
