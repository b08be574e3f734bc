/*
 * Exercises the private folder and the file helpers on the real file system, inside a temporary
 * root that the fixture makes for each test. TMPDIR points at that root meanwhile, so the tests
 * expect the folder carvanta- plus the user id below it.
 */
#include "base/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace base {
namespace {

namespace fs = std::filesystem;

class PrivateDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made before TMPDIR changes, because makeTempDir resolves the system temp folder through that
    // variable.
    root_ = makeTempDir("carvanta_test_");
    const char* old = std::getenv("TMPDIR");
    // Empty stands for "was not set", which TearDown turns back into an unset variable.
    oldTmp_ = old ? old : "";
    ::setenv("TMPDIR", root_.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    if (oldTmp_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    fs::remove_all(root_);
  }
  fs::path root_;
  std::string oldTmp_;
};

TEST_F(PrivateDirTest, CreatedPrivateAndFilesWrittenAtomically) {
  fs::path dir = privateDir();
  EXPECT_EQ(dir, root_ / ("carvanta-" + std::to_string(::getuid())));
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  writeFileAtomic(dir / "conf.json", "first");
  writeFileAtomic(dir / "conf.json", "second");
  EXPECT_EQ(readFile(dir / "conf.json"), "second");
  ASSERT_EQ(::stat((dir / "conf.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A single entry shows that neither write left its temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PrivateDirTest, SymbolicLinkInItsPlaceIsRefused) {
  fs::path target = root_ / "elsewhere";
  fs::create_directory(target);
  // The target is a proper folder of the same user, so the link itself is the reason for the
  // refusal.
  fs::create_directory_symlink(target, root_ / ("carvanta-" + std::to_string(::getuid())));
  EXPECT_THROW(privateDir(), std::runtime_error);
}

TEST_F(PrivateDirTest, ReadOfMissingFileFails) { EXPECT_THROW(readFile(root_ / "none"), std::runtime_error); }

}  // namespace
}  // namespace base
