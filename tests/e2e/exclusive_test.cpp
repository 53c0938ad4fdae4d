// Exclusive messages and raw bytes end to end: checksums, encodings and bit
// packing.
#include "e2e/command_cases.h"

namespace kantel_test {
namespace {

// "EX 0" followed by n - 1 more entries ",0".
std::string zeros(size_t n) {
  std::string mml = "EX 0";
  for (size_t i = 1; i < n; ++i)
    mml += ",0";
  return mml;
}

std::string repeated_hex(const std::string& byte, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    out += " " + byte;
  return out;
}

TEST(Exclusive, Messages) {
  expect_events({
      {"EX 0x41,0x10,0x42,0x12,{0x40,0x00,0x7F,0x00},0xF7",
       {"0: F0 0A 41 10 42 12 40 00 7F 00 41 F7"}},
      {"EX 0xF0", {"0: F0 01 F0"}},
      {"EX x{141}", {"0: F0 01 41"}},
      {"EX 1,{2,3}", {"0: F0 04 01 02 03 7B"}},
      {"EX 1,{0}", {"0: F0 03 01 00 00"}},
      // A "}" with no block open is ignored.
      {"EX 1,2},3", {"0: F0 03 01 02 03"}},
      // Strings are items of their own, every byte of them.
      {"EX 0x41,\"AB\",0xF7", {"0: F0 04 41 41 42 F7"}},
      {"EX 1,\"a\\0b\"", {"0: F0 04 01 61 00 62"}},
      {"EX 1,{\"AB\"}", {"0: F0 04 01 41 42 7D"}},
      // "EE" writes the bytes only.
      {"EE 0x90,60,100", {"0: 90 3C 64"}},
      {"EX 1 v100", {"0: F0 01 01", "0: B0 07 64"}},
  });
}

TEST(Exclusive, Encodings) {
  expect_events({
      {"EX 1,{T 0x80,0x81}", {"0: F0 04 01 03 00 01"}},
      {"EX 0,{T 0x81,2,3,4,5,6,0x87,0x88}", {"0: F0 0B 00 41 01 02 03 04 05 06 07 01 08"}},
      {"EX 1,{N 0xAB}", {"0: F0 03 01 0A 0B"}},
      {"EX 1,{n 0xAB,0x12}", {"0: F0 05 01 0A 0B 01 02"}},
      // A signed number in an encoding block is split as the byte it gives.
      {"EX 1,{N -1}", {"0: F0 03 01 0F 0F"}},
      // The checksum counts the bytes an encoding block closed inside it gave.
      {"EX 1,{2,{T 0x80},3}", {"0: F0 06 01 02 01 00 03 7A"}},
  });
}

TEST(Exclusive, BitPacking) {
  expect_events({
      {"EX 1,{T B4_1,B4_2}", {"0: F0 03 01 00 12"}},
      {"EX 1,{T B3_5}", {"0: F0 03 01 01 20"}},
      {"EX 1,{t b3_-4}", {"0: F0 03 01 01 00"}},
      {"EX 1,{N B2_3,B2_0,B4_15}", {"0: F0 03 01 0C 0F"}},
      // A width of 8 after waiting bits goes through the accumulator too.
      {"EX 1,{N B4_1,B8_0xAB,B4_2}", {"0: F0 05 01 01 0A 0B 02"}},
  });
}

TEST(Exclusive, Length) {
  std::vector<std::string> events = events_of(zeros(200));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "0: F0 81 48" + repeated_hex("00", 200));
  EXPECT_EQ(events_of(zeros(1024)),
            std::vector<std::string>{"0: F0 88 00" + repeated_hex("00", 1024)});
  EXPECT_EQ(events_of("EX 0,\"" + std::string(1023, 'a') + "\""),
            std::vector<std::string>{"0: F0 88 00 00" + repeated_hex("61", 1023)});
}

TEST(Exclusive, NextChannelEventCarriesItsStatus) {
  EXPECT_EQ(raw_of("v100EX 1v101"), "00 B0 07 64 00 F0 01 01 00 B0 07 65 00 FF 2F 00");
}

TEST(Exclusive, Errors) {
  // Each message says what was expected where the text went wrong.
  const std::string wrong = "exclusive 'EX?' is wrong (";
  const std::string unsigned_number = "a number without a sign, outside {T and {N";
  const std::string item = "a number, a string or a block after ','";
  const std::string width = "a width is B1_ to B8_, inside {T or {N";
  const std::string closed = "a '}' for each '{'";
  const std::string too_long = "at most 1024 bytes in one message";
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"EX -1", unsigned_number}, {"EX", "a number first"}, {"EX 1,", item},
      {"EX +1,2", unsigned_number}, {"EE -1", unsigned_number}, {"EX \"a\"", "a number first"},
      // Widths only inside encoding blocks, 1 to 8, then "_", then a number that fits.
      {"EX 1,B4_1", width}, {"EX 1,{T B9_1}", width}, {"EX 1,{T B0_1}", width},
      {"EX 1,{T B4 1}", width}, {"EX 1,{T B3_8}", "a number from -4 to 7 in 3 bits"},
      {"EX 1,{T B3_-5}", "a number from -4 to 7 in 3 bits"}, {"EX 1,{T B3_}", item},
      // Blocks must be closed, and not opened inside one of their kind.
      {"EX 1,{2", closed}, {"EX 1,{T 2", closed},
      {"EX 1,{T 2,{3}}", "a checksum block in an encoding block begins it"},
      {"EX 1,{2,{3}}", "one checksum block at a time"},
      {"EX 1,{T 2,{N 3}}", "one encoding block at a time"},
      // At most 1024 bytes, however they come.
      {zeros(1025), too_long}, {zeros(1020) + ",{N 1,2,3}", too_long},
      {zeros(1023) + ",{0}", too_long}, {zeros(1017) + ",{T 1,2,3,4,5,6,7}", too_long},
      {"EX 0,\"" + std::string(1024, 'a') + "\"", too_long}};
  std::vector<std::string> messages;
  for (const auto& [text, expected] : texts)
    messages.push_back(wrong + expected + ")");
  std::vector<ErrorCase> cases;
  for (size_t i = 0; i < texts.size(); ++i)
    cases.push_back({texts[i].first.c_str(), messages[i].c_str()});
  expect_errors(cases);
}

}  // namespace
}  // namespace kantel_test
