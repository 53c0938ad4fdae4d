#include "base/read_to_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kantel {
namespace {

// A file read piece by piece: its bytes, how far the reads have got, and
// the furthest byte of the block (from its start at the last read) that a
// read was offered.
struct FakeFile {
  std::string bytes;
  size_t pos = 0;
  size_t furthest_room = 0;
  const uint8_t* base = nullptr;

  int64_t read(uint8_t* at, size_t room) {
    furthest_room = std::max(furthest_room, static_cast<size_t>(at - base) + room);
    const size_t n = std::min(room, bytes.size() - pos);
    std::memcpy(at, bytes.data() + pos, n);
    pos += n;
    return static_cast<int64_t>(n);
  }
};

ReadStatus read_all(FakeFile& file, DataBlock& block, size_t measured, size_t limit) {
  return read_to_end(block, measured, limit, [&](uint8_t* at, size_t room) {
    file.base = block.data();
    return file.read(at, room);
  });
}

TEST(ReadToEnd, ReadsTheWholeFileWhateverSizeWasMeasured) {
  struct Case {
    size_t length;
    size_t measured;  // the size seen before reading: the file may grow or shrink meanwhile
  };
  const Case cases[] = {{0, 0},         {1, 0},         {5, 5},        {4178, 4178},
                        {32768, 32768}, {32769, 32768}, {100000, 10},  {100000, 100000},
                        {10, 100000},   {70000, 0},     {65536, 65535}};
  for (const Case& c : cases) {
    FakeFile file;
    for (size_t i = 0; i < c.length; ++i)
      file.bytes += static_cast<char>('a' + i % 26);
    DataBlock block;
    ASSERT_EQ(read_all(file, block, c.measured, 1 << 20), ReadStatus::ok) << c.length;
    EXPECT_EQ(std::string(block.begin(), block.end()), file.bytes)
        << c.length << " bytes measured as " << c.measured;
  }
}

// The block of a file whose size was measured right holds the file and one
// byte more, where the read that finds the end goes: no spare room that a
// later growth of the block would copy.
TEST(ReadToEnd, OffersNoRoomBeyondAFileOfTheMeasuredSize) {
  for (size_t length : {0u, 4u, 4178u, 40000u, 200000u}) {
    FakeFile file;
    file.bytes.assign(length, 'x');
    DataBlock block;
    ASSERT_EQ(read_all(file, block, length, 1 << 20), ReadStatus::ok);
    EXPECT_EQ(file.furthest_room, length + 1) << length;
  }
}

TEST(ReadToEnd, StopsSoonAfterTheLimitOfAGrowingFile) {
  FakeFile file;
  file.bytes.assign(1 << 20, 'x');  // measured as 10 bytes, it keeps giving more
  DataBlock block;
  EXPECT_EQ(read_all(file, block, 10, 100000), ReadStatus::too_large);
  EXPECT_LE(file.pos, 100000u + 32768u);
}

TEST(ReadToEnd, AFailedReadIsAFailure) {
  DataBlock block;
  int calls = 0;
  const ReadStatus status = read_to_end(block, 100, 1 << 20, [&](uint8_t*, size_t room) {
    return ++calls == 1 ? static_cast<int64_t>(std::min<size_t>(room, 50)) : int64_t{-1};
  });
  EXPECT_EQ(status, ReadStatus::cannot_open);
}

}  // namespace
}  // namespace kantel
