/*
 * Checks the in-memory streams that reading and writing go through, against a MemoryStore instead
 * of a disk. A stream holds its content in a block with a position and an end; reads, writes and
 * seeks move the position, and the end grows when content passes it. Named write streams reach the
 * store when they are closed, while streams from mf_open_mem have no name and serve as scratch or
 * as a source for another stream's close.
 */
#include "base/mfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kantel {
namespace {

// The block can be larger than the content, so end marks where the content stops, not buf.size().
std::string content(const MFile& f) {
  return std::string(f.buf.begin(), f.buf.begin() + f.end);
}

TEST(MFile, ReadStreamHoldsTheWholeFileAndEndsWithMinusOne) {
  MemoryStore store;
  store.files["empty"] = {};
  store.files["big"] = Bytes(32768, 'x');
  auto empty = mf_open(store, "empty", "rb");
  ASSERT_TRUE(empty);
  EXPECT_EQ(mf_getc(*empty), -1);
  // Reading at the end is repeatable: it gives -1 again.
  EXPECT_EQ(mf_getc(*empty), -1);
  auto big = mf_open(store, "big", "rb");
  ASSERT_TRUE(big);
  EXPECT_EQ(mf_size(*big), 32768u);
  EXPECT_EQ(mf_open(store, "missing", "rb"), nullptr);
}

TEST(MFile, SeekBackRereadsTheSameByte) {
  MemoryStore store;
  store.files["f"] = {'a', 'b'};
  auto f = mf_open(store, "f", "rb");
  EXPECT_EQ(mf_getc(*f), 'a');
  // The last argument works as in fseek: 1 counts from the current position, 0 from the start.
  mf_seek(*f, -1, 1);
  EXPECT_EQ(mf_getc(*f), 'a');
  EXPECT_EQ(mf_getc(*f), 'b');
  EXPECT_EQ(mf_getc(*f), -1);
}

TEST(MFile, PatchingInPlaceKeepsTheContentLength) {
  auto f = mf_open_mem();
  // Starts at -1 so that the 0 expected below can only come from mf_tell.
  int32_t zero = -1;
  mf_tell(*f, zero);
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(mf_pos(*f), 0);
  for (int i = 0; i < 10; ++i)
    mf_putc('0' + i, *f);
  int32_t at3 = 3;
  for (int i = 0; i < 5; ++i)
    mf_putc('a' + i, *f);
  int32_t end;
  mf_tell(*f, end);
  // X and Y replace the digits 3 and 4 and nothing is cut off after them, so the saved end is
  // still 15.
  mf_setpos(*f, at3);
  mf_putc('X', *f);
  mf_putc('Y', *f);
  EXPECT_EQ(content(*f), "012XY56789abcde");
  mf_setpos(*f, end);
  EXPECT_EQ(mf_pos(*f), 15);
}

TEST(MFile, SeekPastTheEndMakesTheGapContent) {
  auto f = mf_open_mem();
  mf_putc('a', *f);
  // From position 1 the seek goes to 5, and the size follows at once, before anything is written
  // there.
  mf_seek(*f, 4, 1);
  EXPECT_EQ(mf_size(*f), 5u);
  // A gap holds zeros, even where the block has grown without being filled.
  mf_seek(*f, 100000, 0);
  mf_putc('b', *f);
  int32_t back = 3;
  // Going back to 3 before the far jump shows that the gap is filled from the end of the content,
  // 100001, and not from the position; otherwise 'b' would be zeroed.
  mf_setpos(*f, back);
  int32_t far = 300000;
  mf_setpos(*f, far);
  mf_putc('c', *f);
  ASSERT_EQ(mf_size(*f), 300001u);
  const std::string all = content(*f);
  EXPECT_EQ(all.substr(0, 5), std::string("a\0\0\0\0", 5));
  EXPECT_EQ(all[100000], 'b');
  EXPECT_EQ(all[300000], 'c');
  EXPECT_EQ(std::count(all.begin(), all.end(), '\0'), 300001 - 3);
}

TEST(MFile, WriteStreamWritesOnlyAtClose) {
  MemoryStore store;
  auto f = mf_open(store, "out", "wb");
  ASSERT_TRUE(f);
  mf_putc('z', *f);
  // Uses count because operator[] would itself create the entry.
  EXPECT_FALSE(store.files.count("out"));
  EXPECT_TRUE(mf_close(f));
  EXPECT_EQ(store.files["out"], Bytes{'z'});
}

TEST(MFile, AppendAndReplaceClose) {
  MemoryStore store;
  auto src = mf_open_mem();
  for (int i = 0; i < 100; ++i)
    mf_putc(i, *src);
  auto dst = mf_open(store, "a", "wb");
  for (int i = 0; i < 14; ++i)
    mf_putc(200, *dst);
  // The source's bytes follow the 14 already written: 14 + 100 = 114, with its first byte, 0, at
  // index 14.
  mf_append_close(dst, *src);
  ASSERT_EQ(store.files["a"].size(), 114u);
  EXPECT_EQ(store.files["a"][13], 200);
  EXPECT_EQ(store.files["a"][14], 0);
  auto dst2 = mf_open(store, "b", "wb");
  for (int i = 0; i < 14; ++i)
    mf_putc(200, *dst2);
  // Here the 14 bytes are dropped and only the source is stored. The source is left intact by both
  // closes, so it can be used twice.
  mf_replace_close(dst2, *src);
  ASSERT_EQ(store.files["b"].size(), 100u);
  EXPECT_EQ(store.files["b"][0], 0);
  EXPECT_EQ(mf_size(*src), 100u);
}

TEST(MFile, ClosingAReadStreamWritesNothing) {
  MemoryStore store;
  store.files["f"] = {'q'};
  auto f = mf_open(store, "f", "rb");
  mf_seek(*f, 0, 0);
  // The write changes only the stream's own copy of the file.
  mf_putc('w', *f);
  mf_close(f);
  EXPECT_EQ(store.files["f"], Bytes{'q'});
}

TEST(MFile, BuffersGrowPastTheOldCapacities) {
  auto f = mf_open_mem();
  for (int i = 0; i < 400000; ++i)
    mf_putc(i & 0xFF, *f);
  EXPECT_EQ(mf_size(*f), 400000u);
  mf_seek(*f, 0, 0);
  EXPECT_EQ(mf_getc(*f), 0);
}

}  // namespace
}  // namespace kantel
