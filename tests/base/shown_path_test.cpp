// How the program names a file it found: relative to the working directory
// when the file lies below it, else as found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/shown_path.h"
#include "support/temp_dir.h"

namespace kantel {
namespace {

namespace fs = std::filesystem;

// A fresh working directory holding sub/f.mml, with a sibling other/g.mml;
// the old working directory comes back afterwards.
class ShownPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::canonical(dir_.path());
    fs::create_directories(root_ / "work" / "sub");
    fs::create_directories(root_ / "other");
    std::ofstream(root_ / "work" / "sub" / "f.mml") << "A c\n";
    std::ofstream(root_ / "other" / "g.mml") << "A c\n";
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override { fs::current_path(old_); }
  const kantel_test::TempDir dir_{"kantel-shown"};
  fs::path root_, old_;
};

TEST_F(ShownPathTest, BelowTheWorkingDirectoryRelativeElseAsFound) {
  const std::string work = (root_ / "work").string();
  const std::string other = (root_ / "other" / "g.mml").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sub/f.mml", "sub/f.mml"},
      {"./sub/./f.mml", "sub/f.mml"},
      {"sub//f.mml", "sub/f.mml"},
      {work + "/sub/f.mml", "sub/f.mml"},
      {work + "/./sub/../sub/f.mml", "sub/f.mml"},
      {"sub/../sub/f.mml", "sub/f.mml"},
      {"../work/sub/f.mml", "sub/f.mml"},
      {"../other/g.mml", "../other/g.mml"},
      {other, other},
      // A file that is not there keeps its path, without its "." parts.
      {"./missing/../x.mml", "missing/../x.mml"},
  };
  for (const auto& [path, shown] : cases)
    EXPECT_EQ(path_from_working_dir(path), shown) << path;
}

}  // namespace
}  // namespace kantel
