// Delta times and the pending-delta rule.
#include <string>

#include "driver/fatal.h"
#include "midi/event_writer.h"

namespace kantel {

void write_vlq_groups(MFile& f, uint32_t value) {
  // Groups of 7 bits, most significant first; every byte but the last has bit 7 set.
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (n > 1)
    mf_putc(groups[--n] | 0x80, f);
  mf_putc(groups[0], f);
}

void delta_out_of_range(int32_t d) {
  throw Fatal{Stage::run, "ERROR! Delta time out of range (" + std::to_string(d) + " steps)\n"};
}

}  // namespace kantel
