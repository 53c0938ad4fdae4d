// The searches sixteen bytes at a time must agree with a plain loop at every
// length and offset, and a count must survive lanes that fill up.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/byte_scan.h"

namespace kantel {
namespace {

TEST(ByteScan, CountAgreesWithAPlainCount) {
  std::mt19937 rng(7);
  // Texts of nothing but the byte count it in every lane up to and past 255.
  for (const int density : {0, 3, 50, 100}) {
    for (size_t len : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{4079},
                       size_t{4080}, size_t{4096}, size_t{4097}, size_t{70000}}) {
      std::vector<uint8_t> text(len + 1);
      for (uint8_t& b : text)
        b = static_cast<int>(rng() % 100) < density ? '\n' : static_cast<uint8_t>(rng());
      for (size_t from : {size_t{0}, size_t{1}, size_t{7}}) {
        if (from > len) continue;
        const uint8_t* p = text.data() + from;
        const uint8_t* end = text.data() + len;
        ASSERT_EQ(count_byte(p, end, '\n'), static_cast<size_t>(std::count(p, end, '\n')))
            << "density " << density << " length " << len << " from " << from;
      }
    }
  }
}

TEST(ByteScan, FindEitherFindsTheFirstOfTwoWhereverItStands) {
  for (size_t len = 0; len <= 40; ++len) {
    for (size_t at = 0; at <= len; ++at) {
      for (const uint8_t which : {uint8_t{'$'}, uint8_t{'#'}}) {
        std::vector<uint8_t> text(len + 16, 'c');
        if (at < len) text[at] = which;
        text[len] = '$';  // past the end: never found
        if (at + 5 < len) text[at + 5] = '#';
        for (size_t from = 0; from <= at; from += 3) {
          const uint8_t* p = text.data() + from;
          const uint8_t* end = text.data() + len;
          const uint8_t* plain = std::find_if(p, end, [](uint8_t c) { return c == '$' || c == '#'; });
          ASSERT_EQ(find_either(p, end, '$', '#'), plain)
              << "length " << len << " at " << at << " from " << from;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kantel
