// The packed marks must answer every offset as a plain list of marks does:
// the same marks dropped when the stream goes back, the same origin for each
// offset, whether a cursor starts at the beginning or in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "midi/origin_mark.h"

namespace kantel {
namespace {

// The meaning of the marks, in the plainest form.
struct PlainMarks {
  struct Mark {
    uint32_t offset, origin;
  };
  std::vector<Mark> marks;
  void mark(uint32_t offset, uint32_t origin) {
    while (!marks.empty() && marks.back().offset >= offset)
      marks.pop_back();
    if (marks.empty() || marks.back().origin != origin) marks.push_back({offset, origin});
  }
  uint32_t at(uint32_t offset) const {
    auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                  [](uint32_t a, const Mark& m) { return a < m.offset; });
    return after == marks.begin() ? kOriginNone : (after - 1)->origin;
  }
};

// A stream written forward with some steps back, commands of the text and
// of macros (origins far apart), long events and repeated origins.
void write_stream(uint32_t seed, OriginMarks& packed, PlainMarks& plain, uint32_t& end) {
  std::mt19937 rng(seed);
  uint32_t offset = 10, text = 3;
  for (int i = 0; i < 5000; ++i) {
    const uint32_t kind = rng() % 20;
    uint32_t origin;
    if (kind == 0) {
      origin = 0x80000000u + rng() % 50;  // a macro's command
    } else if (kind == 1) {
      origin = kOriginNone;
    } else if (kind == 2) {
      text += 400000;  // far on in the text
      origin = text;
    } else if (kind == 3 && text > 500) {
      text -= 300;  // a loop's later pass
      origin = text;
    } else {
      text += rng() % 4;
      origin = text;
    }
    const uint32_t back = rng() % 10 == 0 ? rng() % 12 : 0;
    offset = offset > back ? offset - back : 0;
    packed.mark(offset, origin);
    plain.mark(offset, origin);
    offset += rng() % 7 == 0 ? 5000 + rng() % 3000 : rng() % 9;
  }
  end = offset + 10;
}

TEST(OriginMarks, AnswerAsThePlainListDoes) {
  for (uint32_t seed : {1u, 2u, 3u, 77u}) {
    OriginMarks packed;
    PlainMarks plain;
    uint32_t end = 0;
    write_stream(seed, packed, plain, end);
    packed.flush();
    ASSERT_EQ(packed.size(), plain.marks.size()) << "seed " << seed;
    ASSERT_GT(plain.marks.size(), 2048u) << "the cursors must start past checkpoints";
    // From the start, every offset in order; then from points in the middle.
    std::vector<uint32_t> starts = {0, plain.marks[1500].offset, plain.marks[1500].offset + 1,
                                    plain.marks[2100].offset - 1, end};
    // Around every mark, where the answer changes.
    std::vector<uint32_t> asked;
    for (const PlainMarks::Mark& m : plain.marks)
      for (uint32_t at : {m.offset - 1, m.offset, m.offset + 1, m.offset + 40})
        asked.push_back(at);
    std::sort(asked.begin(), asked.end());
    for (uint32_t start : starts) {
      OriginMarks::Cursor cursor(packed);
      for (uint32_t at : asked) {
        if (at < start) continue;
        ASSERT_EQ(cursor.at(at), plain.at(at))
            << "seed " << seed << " start " << start << " at " << at;
      }
    }
  }
}

TEST(OriginMarks, TakenBackToNothingStartAfresh) {
  OriginMarks marks;
  marks.mark(100, 7);
  marks.mark(5000000, 0x80000001u);  // escaped: too far on, and an origin far away
  marks.mark(50, 9);                 // the stream went back before both
  EXPECT_EQ(marks.size(), 1u);
  marks.mark(60, 9);  // the same origin: no new mark
  marks.mark(70, 4);
  EXPECT_EQ(marks.size(), 2u);
  marks.flush();
  OriginMarks::Cursor cursor(marks);
  EXPECT_EQ(cursor.at(49), kOriginNone);
  EXPECT_EQ(cursor.at(50), 9u);
  EXPECT_EQ(cursor.at(69), 9u);
  EXPECT_EQ(cursor.at(70), 4u);
  EXPECT_EQ(cursor.at(5000000), 4u);
}

}  // namespace
}  // namespace kantel
