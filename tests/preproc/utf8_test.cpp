// Which files count as UTF-8: well-formed throughout, with a byte above 0x7F.
#include "preproc/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kantel {
namespace {

// The size goes along with the pointer, so exactly the string's bytes are judged; the empty row
// passes a length of 0.
bool utf8(const std::string& s) {
  return is_utf8_text(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(Utf8Text, WellFormedWithHighBytesOnly) {
  struct Case {
    const char* what;
    std::string bytes;
    bool expected;
  };
  // The rejected rows sit just past a limit: ED A0 80 would decode to U+D800, and F4 90 80 80 to
  // U+110000, one above the accepted F4 8F BF BF. The lead byte before "a" needs two adjacent
  // literals, because a hex escape takes every hex digit after it and would swallow the letter.
  const Case cases[] = {
      {"plain ASCII is read as before", "A cde\n", false},
      {"nothing at all", "", false},
      {"two-byte characters", "caf\xC3\xA9", true},
      {"three-byte characters", "\xE3\x81\x82\xE3\x81\x84", true},
      {"four-byte characters", "\xF0\x9F\x8E\xB5", true},
      {"the highest code point", "\xF4\x8F\xBF\xBF", true},
      {"Shift-JIS hiragana", "\x82\xA0", false},
      {"Shift-JIS with a 0x5C second byte", "\x83\x5C", false},
      {"a lone continuation byte", "a\x80", false},
      {"an overlong two-byte form", "\xC0\xAF", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a sequence cut short at the end", "ok\xE3\x81", false},
      {"a lead byte followed by ASCII",
       "\xE3"
       "a",
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8(c.bytes), c.expected) << c.what;
}

// ASCII is passed over in blocks: a character, or a byte that breaks the
// form, is found wherever it stands against them, the text's end too.
TEST(Utf8Text, HighBytesAreFoundAtEveryPlace) {
  for (size_t before = 0; before < 70; ++before) {
    for (size_t after = 0; after < 40; ++after) {
      const std::string pad_before(before, 'a');
      const std::string pad_after(after, 'b');
      const std::string what =
          std::to_string(before) + " before, " + std::to_string(after) + " after";
      EXPECT_TRUE(utf8(pad_before + "\xC3\xA9" + pad_after)) << what;
      EXPECT_FALSE(utf8(pad_before + "\x80" + pad_after)) << what;
      EXPECT_FALSE(utf8("\xC3\xA9" + pad_before + "\x80" + pad_after)) << what;
      EXPECT_FALSE(utf8(pad_before + "\xC3\xA9" + pad_after + "\xE3")) << what;
      EXPECT_FALSE(utf8(pad_before + pad_after)) << what;
    }
  }
}

}  // namespace
}  // namespace kantel
