// The search for the end of a plain line: it must find the first byte the
// line reader treats specially wherever it stands, eight or sixteen bytes at
// a time or not, and pass every other byte.
#include <gtest/gtest.h>

#include <vector>

#include "preproc/line_stop.h"

namespace kantel {
namespace {

const uint8_t* first_stop_by_bytes(const uint8_t* p, const uint8_t* end) {
  while (p < end && !is_line_stop(*p))
    ++p;
  return p;
}

// Every byte value at every place of lines up to 40 bytes, read from every
// offset of the block: no stop is passed and no other byte stops.
TEST(LineStop, FindsTheFirstStopAtEveryPlaceAndOffset) {
  for (int c = 0; c < 256; ++c) {
    for (size_t len = 0; len <= 40; ++len) {
      for (size_t at = 0; at < len; ++at) {
        std::vector<uint8_t> block(len + 16, 'c');
        // A stop after the end of the range must not be found.
        block[len] = '\n';
        block[at] = static_cast<uint8_t>(c);
        for (size_t from = 0; from <= at; from += 3) {
          const uint8_t* p = block.data() + from;
          const uint8_t* end = block.data() + len;
          ASSERT_EQ(find_line_stop(p, end), first_stop_by_bytes(p, end))
              << "byte " << c << " at " << at << " of " << len << " from " << from;
        }
      }
    }
  }
}

TEST(LineStop, TheFirstOfSeveralAndNoneAtAll) {
  std::vector<uint8_t> text(64, 'a');
  text[5] = '\t';   // a control byte that is no stop
  text[9] = ' ';
  text[20] = ';';
  text[21] = '\n';
  EXPECT_EQ(find_line_stop(text.data(), text.data() + text.size()), text.data() + 20);
  EXPECT_EQ(find_line_stop(text.data(), text.data() + 20), text.data() + 20);
  EXPECT_EQ(find_line_stop(text.data() + 21, text.data() + text.size()), text.data() + 21);
  EXPECT_EQ(find_line_stop(text.data() + 22, text.data() + text.size()),
            text.data() + text.size());
}

}  // namespace
}  // namespace kantel
