// Read streams over real files: the whole file lands in the stream's block,
// whatever its size against the 32 KiB pieces it is read in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/mfile.h"
#include "support/temp_dir.h"

namespace kantel {
namespace {

// Each test gets a fresh temporary directory and a store of its own, so files read in one test are
// not remembered in the next. Tests prepare files with plain stdio, work on them through the mf_
// streams or the store itself, and check the bytes that end up on disk. A written stream shows in
// its file only once it is closed; freeing it instead drops what was written.
class DiskStoreTest : public ::testing::Test {
 protected:
  // Goes around the store, so a file made here does not count as read until a test reads it
  // through the store.
  std::string write_file(const std::string& name, const std::string& content) {
    std::string path = (dir / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }

  const kantel_test::TempDir dir{"kantel-disk"};
  DiskStore disk;
};

TEST_F(DiskStoreTest, ReadStreamHoldsTheWholeFileAtEverySize) {
  for (size_t size : {0u, 1u, 32767u, 32768u, 32769u, 65536u, 100001u}) {
    std::string content(size, '\0');
    // The i / 251 term shifts the 26-letter cycle, so pieces in the wrong place show: byte 0 is
    // 'a' but byte 32768 is 'e'.
    for (size_t i = 0; i < size; ++i)
      content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    const std::string path = write_file("f" + std::to_string(size), content);
    MFilePtr f = mf_open(disk, path, "rb");
    ASSERT_TRUE(f) << size;
    EXPECT_EQ(mf_size(*f), size);
    EXPECT_EQ(std::string(f->buf.begin(), f->buf.begin() + f->end), content) << size;
    // Uses up exactly size bytes, so the next read must report the end; for size 0 that is the
    // very first read.
    for (size_t i = 0; i < size; ++i)
      mf_getc(*f);
    EXPECT_EQ(mf_getc(*f), -1) << size;
  }
}

// A file that cannot be opened gives "(missing)", which keeps it apart from an empty one, which
// gives "".
std::string read_file(const std::string& path) {
  std::string content;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "(missing)";
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    content.append(buf, n);
  std::fclose(f);
  return content;
}

TEST_F(DiskStoreTest, WriteStreamLeavesExactlyItsContentWhateverTheFileHeld) {
  struct Case {
    const char* name;
    std::string before;  // "(missing)": no file before
    std::string written;
  };
  const std::vector<Case> cases = {
      {"no file before", "(missing)", "new content"},
      {"longer file before", std::string(70000, 'o'), "short"},
      {"shorter file before", "ab", std::string(40000, 'n')},
      {"nothing written over a file", "old", ""},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.name).string();
    if (c.before != "(missing)") write_file(c.name, c.before);
    MFilePtr f = mf_open(disk, path, "wb");
    ASSERT_TRUE(f) << c.name;
    for (char ch : c.written)
      mf_putc(ch, *f);
    // With no file before, c.before is "(missing)", just what read_file returns, so this also
    // checks that opening created nothing under the final name.
    EXPECT_EQ(read_file(path), c.before) << c.name;  // untouched until the stream is closed
    EXPECT_TRUE(mf_close(f)) << c.name;
    EXPECT_EQ(read_file(path), c.written) << c.name;
  }
}

TEST_F(DiskStoreTest, AppendCloseWritesBothStreamsOverTheOldFile) {
  const std::string path = write_file("joined", std::string(1000, 'x'));
  MFilePtr head = mf_open(disk, path, "wb");
  ASSERT_TRUE(head);
  // Only the head belongs to a path; the tail lives in memory and is passed by reference.
  MFilePtr tail = mf_open_mem();
  for (char ch : std::string("head"))
    mf_putc(ch, *head);
  for (char ch : std::string("+tail"))
    mf_putc(ch, *tail);
  EXPECT_TRUE(mf_append_close(head, *tail));
  EXPECT_EQ(read_file(path), "head+tail");
}

TEST_F(DiskStoreTest, AFreedWriteStreamLeavesTheOldFileAndNoTemporary) {
  const std::string path = write_file("kept", "old bytes");
  MFilePtr f = mf_open(disk, path, "wb");
  ASSERT_TRUE(f);
  mf_putc('x', *f);
  // Two entries while the stream is open: the old file and the temporary.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // and a temporary
  mf_free(f);
  EXPECT_EQ(read_file(path), "old bytes");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The bound holds for all the files of a run together, and a file read
// stays known as read under every name that reaches it.
TEST_F(DiskStoreTest, FilesReadCountAgainstOneBoundAndStayKnown) {
  DiskStore small(100);
  const std::string a = write_file("a", std::string(60, 'a'));
  const std::string b = write_file("b", std::string(60, 'b'));
  const std::string c = write_file("c", std::string(40, 'c'));
  DataBlock block;
  EXPECT_EQ(small.read_into(a, block), ReadStatus::ok);
  // 60 + 60 would pass 100. The refused file must not be charged, or the 40 bytes of c would not
  // fit after the 60 of a.
  EXPECT_EQ(small.read_into(b, block), ReadStatus::too_large);
  EXPECT_EQ(small.read_into(c, block), ReadStatus::ok);  // 100 bytes: just within
  // Reading the same file again is charged again.
  EXPECT_EQ(small.read_into(c, block), ReadStatus::too_large);
  std::filesystem::create_hard_link(a, dir / "a-link");
  // The link's target is relative to the directory that holds the link.
  std::filesystem::create_symlink("c", dir / "c-link");
  EXPECT_TRUE(small.was_read(a));
  EXPECT_TRUE(small.was_read((dir / "a-link").string()));
  EXPECT_TRUE(small.was_read((dir / "." / "c-link").string()));
  EXPECT_FALSE(small.was_read(b));  // refused, so never read
  EXPECT_FALSE(small.was_read((dir / "missing").string()));
}

// A file the store has read is never replaced, even should the driver not
// have refused it as an output.
TEST_F(DiskStoreTest, AFileReadIsNeverCommittedOver) {
  const std::string path = write_file("score", "the score");
  MFilePtr in = mf_open(disk, path, "rb");
  ASSERT_TRUE(in);
  MFilePtr out = mf_open(disk, path, "wb");
  ASSERT_TRUE(out);
  mf_putc('x', *out);
  // Opening for writing succeeded; the refusal comes at the close, which must also remove the
  // temporary, hence the single entry below.
  EXPECT_FALSE(mf_close(out));
  EXPECT_EQ(read_file(path), "the score");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(DiskStoreTest, MissingFilesAndDirectoriesOpenNothing) {
  EXPECT_EQ(mf_open(disk, (dir / "no-such-dir" / "out.mid").string(), "wb"), nullptr);
  EXPECT_EQ(mf_open(disk, (dir / "missing").string(), "rb"), nullptr);
  // On POSIX systems fopen can open a directory for reading and only the read fails, so a
  // successful open alone is not enough to return a stream.
  EXPECT_EQ(mf_open(disk, dir.path().string(), "rb"), nullptr);
}

}  // namespace
}  // namespace kantel
