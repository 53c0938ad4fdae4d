// How texts are quoted in the listing: UTF-8 texts show their characters,
// every other text its high bytes in hex.
#include "dump/text_format.h"

#include <gtest/gtest.h>

namespace dump_test {
namespace {

// The length goes in beside the pointer, so the NUL that ends the "control bytes" case is quoted
// as \x00 instead of cutting the text short.
std::string quoted(const std::string& bytes) {
  return kantel::dump::quote_text({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

TEST(DumpQuoteText, ShowsUtf8AsTextAndEveryOtherHighByteInHex) {
  // `bytes` is a std::string because a plain literal would lose what follows a NUL; `expected`
  // includes the enclosing quotes.
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  // Raw literals R"(...)" spell out the backslashes that must appear in the output, while ordinary
  // literals hold the real UTF-8 bytes: \xC3\xA9 is two bytes in the accents case but eight
  // characters in the stray byte case.
  const Case cases[] = {
      {"ASCII with escapes", "a\"b\\c\td\n", R"("a\"b\\c\td\n")"},
      {"UTF-8 accents", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"UTF-8 hiragana and a quote", "\xE3\x81\x82\"", "\"\xE3\x81\x82\\\"\""},
      {"a four-byte character", "\xF0\x9F\x8E\xB5", "\"\xF0\x9F\x8E\xB5\""},
      {"a C1 control in UTF-8 stays escaped", "\xC2\x85x\xC3\xA9", "\"\\xC2\\x85x\xC3\xA9\""},
      {"Shift-JIS hiragana", "\x82\xA0", R"("\x82\xA0")"},
      {"one stray byte makes the whole text hex", "\xC3\xA9\xFF", R"("\xC3\xA9\xFF")"},
      {"an overlong form is not UTF-8", "\xC0\xAF", R"("\xC0\xAF")"},
      {"a surrogate is not UTF-8", "\xED\xA0\x80", R"("\xED\xA0\x80")"},
      {"a sequence cut short", "\xE3\x81", R"("\xE3\x81")"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", R"("\xF4\x90\x80\x80")"},
      {"control bytes", std::string("\x01\x7F\0", 3), R"("\x01\x7F\x00")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quoted(c.bytes), c.expected) << c.what;
}

}  // namespace
}  // namespace dump_test
