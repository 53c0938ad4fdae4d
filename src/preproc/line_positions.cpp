#include "preproc/line_positions.h"

#include <algorithm>
#include <cstring>

namespace kantel {

void begin_logical_line(LinePositions& lp) {
  lp.raw.clear();
  lp.kept.clear();
}

void note_physical_line(LinePositions& lp, size_t start, const uint8_t* from, const uint8_t* stop) {
  ++lp.physical_line;
  // A continuation line replaces the backslash and whatever followed it.
  while (!lp.raw.empty() && lp.raw.back().at >= start)
    lp.raw.pop_back();
  lp.raw.push_back({start, lp.physical_line, 1});
  // Each dropped carriage return shifts the columns of the bytes after it.
  // Lines rarely hold one: they are looked for, not every byte tested.
  size_t dropped = 0;
  for (const uint8_t* p = from;
       (p = static_cast<const uint8_t*>(std::memchr(p, '\r', static_cast<size_t>(stop - p))));
       ++p) {
    ++dropped;
    const size_t kept = static_cast<size_t>(p - from) + 1 - dropped;
    lp.raw.push_back({start + kept, lp.physical_line, static_cast<int32_t>(p - from) + 2});
  }
}

// The physical place of buffer byte `at`, and how many bytes after it
// continue the same run.
static LineSpan raw_place(const LinePositions& lp, size_t at, size_t& run_left) {
  auto after = std::upper_bound(lp.raw.begin(), lp.raw.end(), at,
                                [](size_t a, const LineSpan& s) { return a < s.at; });
  run_left = after == lp.raw.end() ? SIZE_MAX : after->at - at;
  if (after == lp.raw.begin()) return {at, 0, 0};
  const LineSpan& s = *(after - 1);
  return {at, s.line, s.column + static_cast<int32_t>(at - s.at)};
}

void note_kept(LinePositions& lp, size_t to, size_t from, size_t len) {
  while (len > 0) {
    size_t run_left = 0;
    LineSpan place = raw_place(lp, from, run_left);
    place.at = to;
    const bool continues =
        !lp.kept.empty() && lp.kept.back().line == place.line &&
        lp.kept.back().column + static_cast<int32_t>(to - lp.kept.back().at) == place.column;
    if (!continues) lp.kept.push_back(place);
    const size_t n = std::min(len, run_left);
    to += n;
    from += n;
    len -= n;
  }
}

}  // namespace kantel
