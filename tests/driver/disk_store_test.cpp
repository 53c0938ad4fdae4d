// Read streams over real files: the whole file lands in the stream's block,
// whatever its size against the 32 KiB pieces it is read in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/mfile.h"

namespace kantel {
namespace {

// Gives each test a directory of its own, named after the test, and removes it with its contents
// afterwards.
class DiskStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("kantel-disk-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string write_file(const std::string& name, const std::string& content) {
    std::string path = (dir / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    // Empty content skips the write, but opening with "wb" has already made the empty file.
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }

  std::filesystem::path dir;
  DiskStore disk;
};

TEST_F(DiskStoreTest, ReadStreamHoldsTheWholeFileAtEverySize) {
  // The sizes lie on both sides of one 32768-byte piece, at exactly two pieces, and at three
  // pieces with a remainder.
  for (size_t size : {0u, 1u, 32767u, 32768u, 32769u, 65536u, 100001u}) {
    std::string content(size, '\0');
    // The pattern differs from piece to piece, so a repeated or misplaced piece shows: byte 0 is
    // 'a' and byte 32768 is 'e'.
    for (size_t i = 0; i < size; ++i)
      content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    const std::string path = write_file("f" + std::to_string(size), content);
    MFilePtr f = mf_open(disk, path, "rb");
    ASSERT_TRUE(f) << size;
    EXPECT_EQ(mf_size(*f), size);
    EXPECT_EQ(std::string(f->buf.begin(), f->buf.begin() + f->end), content) << size;
    // Reading every byte first puts the next read at the end of the data, where mf_getc must give
    // -1.
    for (size_t i = 0; i < size; ++i)
      mf_getc(*f);
    EXPECT_EQ(mf_getc(*f), -1) << size;
  }
}

TEST_F(DiskStoreTest, MissingFilesAndDirectoriesOpenNothing) {
  EXPECT_EQ(mf_open(disk, (dir / "missing").string(), "rb"), nullptr);
  // On Linux fopen can open a directory for reading and only the read fails, so a successful open
  // alone proves no file.
  EXPECT_EQ(mf_open(disk, dir.string(), "rb"), nullptr);
}

}  // namespace
}  // namespace kantel
