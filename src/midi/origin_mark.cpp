#include "midi/origin_mark.h"

#include <algorithm>

namespace kantel {

uint32_t origin_at(const std::vector<OriginMark>& marks, uint32_t offset) {
  auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                [](uint32_t at, const OriginMark& m) { return at < m.offset; });
  return after == marks.begin() ? kOriginNone : (after - 1)->origin;
}

}  // namespace kantel
