/*
 * Resets the run's origin table to empty, with no origin current.
 */
#include "provenance/event_origins.h"

namespace kantel {

void begin_origins(EventOrigins& org) {
  org = EventOrigins{};
}

}  // namespace kantel
