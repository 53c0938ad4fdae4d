// Stand-in until the event queue is built.
#include "compiler/event_queue.h"

namespace kantel {

void queue_add(Context&, int, int16_t, int16_t) {}
size_t earliest(const Context&) { return 0; }
void process_entry(Context&, size_t, int32_t*, int32_t&) {}
void apply_due(Context&) {}
void hold_add(Context&, int16_t, int16_t, int16_t) {}
void tied_add(Context&, int16_t, int16_t) {}
void hold_to_queue(Context&) {}
void note_end(Context&, int, int) {}
bool queue_has_kind(const Context&, int) { return false; }
void release_held(Context&) {}
void release_queued(Context&) {}

}  // namespace kantel
