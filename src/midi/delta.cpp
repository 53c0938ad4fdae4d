// Delta times and the pending-delta rule.
#include <string>

#include "driver/fatal.h"
#include "midi/event_writer.h"

namespace kantel {

void write_vlq(MFile& f, uint32_t value) {
  if (value < 0x80) {  // most deltas: one byte
    mf_putc(static_cast<int>(value), f);
    return;
  }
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

void put_delta(EventWriter& w, MFile& f, int32_t d) {
  // A delta time has at most four 7-bit groups and cannot go back in time;
  // anything else would make the file unreadable from this point on.
  if (d < 0 || d > kMaxDeltaTime) {
    throw Fatal{Stage::run, "ERROR! Delta time out of range (" + std::to_string(d) + " steps)\n"};
  }
  w.cur_step += d;
  w.last_delta_pos = mf_pos(f);
  w.last_delta = d;
  write_vlq(f, static_cast<uint32_t>(d));
}

int32_t withdraw_delta(EventWriter& w, MFile& f) {
  w.cur_step -= w.last_delta;
  mf_setpos(f, w.last_delta_pos);
  return w.last_delta;
}

}  // namespace kantel
