// Which command wrote each event of a run that keeps positions. Every
// command dispatched becomes an origin; what it writes at once carries it,
// and what it leaves for later (note ends in the queue, the hold table and
// the tied list, path points, tempo and meter events) carries it along.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "midi/format0.h"
#include "provenance/origin_marks.h"
#include "reader/text_ref.h"

namespace kantel {

struct EventPlace {
  int32_t track = 0;    // track chunk in the file, 0 the first
  int32_t step = 0;     // absolute step of the event
  uint32_t offset = 0;  // offset in the file of the event's first byte (after its delta)
  uint32_t origin = 0;  // the command that wrote it (origin_place gives its place); 0 none
};

// An origin is a number. Besides the fixed ones (none, title, copyright), a
// command outside a macro is kOriginText plus the offset of its first byte
// in the intermediate text, which needs no table; a command of a macro text,
// whose place takes the call's too, is kOriginTable plus its entry in `refs`.
constexpr uint32_t kOriginText = kOriginCopyright + 1;
constexpr uint32_t kOriginTable = 0x80000000;

struct EventOrigins {
  std::vector<TextRef> refs;             // the commands of macro texts
  uint32_t now = kOriginNone;            // origin of what is written or queued now
  OriginMarks track_marks;               // over the tracks' stream, every compiled track chunk
  OriginMarks conductor_marks;           // over out_fp, the header and the conductor track
  std::vector<MovedEvent> moved;         // where the format 0 merge put each event
  std::vector<EventPlace> placed;        // the result: every event of the file written
  std::vector<std::string> track_names;  // of each compiled track chunk, in order ("A", "1A")
};

/// Sets up the table for a run that keeps positions.
void begin_origins(EventOrigins& org);
/// The text of a command's origin; none for the fixed ones.
inline TextRef origin_text(std::span<const TextRef> refs, uint32_t origin) {
  if (origin >= kOriginTable) {
    const size_t i = origin - kOriginTable;
    return i < refs.size() ? refs[i] : TextRef{};
  }
  if (origin >= kOriginText) return {origin - kOriginText, kNoOffset};
  return {};
}

}  // namespace kantel
