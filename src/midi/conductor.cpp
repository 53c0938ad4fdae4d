// Stand-in until the conductor list is built: an empty list.
#include "midi/conductor.h"

#include "midi/event_writer.h"

namespace kantel {

void cond_init(ConductorList& list) {
  list.cond_list.clear();
}
void cond_append(ConductorList&, int16_t, int16_t, int32_t) {}
void cond_write(ConductorList& list, EventWriter& w, MFile& out, int16_t, std::ostream&) {
  put_delta(w, out, 0);
  list.cond_list.clear();
}
uint32_t tempo_to_usec(int16_t, int16_t) {
  return 0;
}
int16_t log2_floor(int16_t) {
  return 0;
}

}  // namespace kantel
