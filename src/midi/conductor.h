// The conductor list: tempo and meter events gathered from every track,
// sorted and written into the conductor track after the last track.
#pragma once

#include <cstdint>
#include <vector>

#include "base/mfile.h"
#include "midi/event_tags.h"

namespace kantel {

struct EventWriter;

enum CondKind : int16_t {
  cond_tempo = 0,            // new base tempo
  cond_tempo_rel = 1,        // added to the base tempo
  cond_push = 2,             // save the tempo, then a new base tempo
  cond_push_rel = 3,         // save the tempo, then add to the base
  cond_time_signature = -1,  // numerator * 100 + denominator
  cond_pop = -2,             // back to the last saved tempo
  cond_tempo_offset = -3,    // tempo = base + value; the base stays
};

// The tempo kinds 0..3 are a bit set.
constexpr int16_t cond_bit_relative = 1;
constexpr int16_t cond_bit_push = 2;

struct ConductorEvent {
  int32_t seq;    // events in the list when appended: the final tie-break of the sort
  int16_t kind;   // a CondKind
  int16_t value;  // tempo, tempo difference or packed time signature
  int32_t step;   // position from the start of the piece
  uint32_t origin = 0;  // the tag it was appended with
};

struct ConductorList {
  std::vector<ConductorEvent> cond_list;  // in the order of appending; its size is cond_count
  uint32_t origin = 0;                    // the tag of the events appended now
  EventTagSink* written = nullptr;        // gets the tag of each event written; null none
  uint32_t unclosed = 0;  // after cond_write: the tag of the last push not popped; 0 none
};

// The tempo while the sorted list is written.
struct TempoState {
  int16_t current = 0;         // tempo last written; 0 before the first
  int16_t base = 0;            // tempo that relative changes and offsets start from
  std::vector<int16_t> saved;  // tempos pushed by "t(" and not yet popped
  std::vector<uint32_t> saved_by;  // the tag of the push that saved each
};

void cond_init(ConductorList& list);
/// Appends an event stamped with the next running number.
void cond_append(ConductorList& list, int16_t kind, int16_t value, int32_t step);
/// The order in which the list is written: by step, tempo offsets after the
/// other kinds of the same step, then in the order of appending.
bool cond_before(const ConductorEvent& p, const ConductorEvent& q);
/// Sorts the list and writes its meta events into `out` (the conductor track),
/// ending with a zero delta; empties the list. A pop without a saved tempo
/// is reported to w.failures. Returns whether saved tempos were left over,
/// the tag of the last of them in list.unclosed.
bool cond_write(ConductorList& list, EventWriter& w, MFile& out, int16_t xtempo);
/// Applies a tempo event (any kind but the time signature) to `t`; false,
/// with `t` unchanged, for a pop with no tempo saved.
bool apply_tempo(TempoState& t, const ConductorEvent& e);
/// Microseconds per quarter note of a tempo in beats per minute scaled by
/// xtempo percent, rounded half up and capped to 24 bits.
uint32_t tempo_to_usec(int16_t tempo, int16_t xtempo);
/// floor(log2 x) for x >= 1; 0 for x <= 1.
int16_t log2_floor(int16_t x);

}  // namespace kantel
