// The search for the text segment that holds an offset, which gallops on
// from the segment found last, against a plain linear search: the same
// answer whatever the distance from the last one and the direction.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/source_map.h"

namespace kantel {
namespace {

// The last segment whose start is at or before the offset; size() for none.
size_t linear(const SourceMap& map, uint32_t offset) {
  size_t found = map.segments.size();
  for (size_t i = 0; i < map.segments.size() && map.segments[i].at <= offset; ++i)
    found = i;
  return found;
}

SourceMap segments_from(uint32_t first, int count, std::mt19937& rng) {
  SourceMap map;
  uint32_t at = first;
  for (int i = 0; i < count; ++i) {
    map.segments.push_back({at, i % 5 == 0 ? -1 : 0, i + 1, 1});
    at += 1 + rng() % 9;
  }
  return map;
}

TEST(SegmentSearch, FindsWhatALinearSearchFinds) {
  // Offsets asked in ascending order with steps of every size (so that the
  // galloping stops at every distance), some asked twice, and some back.
  for (int count : {1, 2, 3, 7, 64, 1000}) {
    SCOPED_TRACE(count);
    std::mt19937 rng(static_cast<uint32_t>(count));
    const SourceMap map = segments_from(5, count, rng);
    const uint32_t end = map.segments.back().at + 20;
    size_t hint = map.segments.size();
    uint32_t offset = 0;
    for (int q = 0; q < 4000; ++q) {
      const uint32_t kind = rng() % 10;
      if (kind == 0)
        offset = rng() % end;  // anywhere, back too
      else if (kind < 8)
        offset += rng() % (1u << (rng() % 10));  // on, by up to 512 bytes
      if (offset > end) offset = rng() % end;
      ASSERT_EQ(map.segment_at(offset, hint), linear(map, offset)) << "offset " << offset;
    }
  }
}

TEST(SegmentSearch, NoSegmentBeforeTheFirst) {
  std::mt19937 rng(1);
  const SourceMap map = segments_from(100, 10, rng);
  size_t hint = 3;
  EXPECT_EQ(map.segment_at(99, hint), map.segments.size());
  EXPECT_EQ(map.segment_at(100, hint), 0u);
  SourceMap empty;
  hint = 0;
  EXPECT_EQ(empty.segment_at(7, hint), 0u);
}

}  // namespace
}  // namespace kantel
