// Removal of the folders of solver processes whose host has gone.
#include "carvantaCore/jobs/orphans.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/paths.h"

namespace carvantaCore {
namespace {

namespace fs = std::filesystem;

class Orphans : public ::testing::Test {
 protected:
  void SetUp() override { root = base::makeTempDir("orphans_test_"); }
  void TearDown() override { fs::remove_all(root); }
  // Makes a folder with content, since a removal that handled only empty folders would otherwise
  // pass.
  fs::path folder(const std::string& name) {
    fs::create_directories(root / name / "sub");
    std::ofstream(root / name / "sub" / "file") << "x";
    return root / name;
  }
  fs::path root;
};

TEST_F(Orphans, RemovesOnlyFoldersOfHostsThatAreGone) {
  const std::string self = std::to_string(::getpid());
  const std::string dead = "2147483646";  // above every process id
  struct Case {
    std::string name;
    bool removed;
  };
  // The removed names have digits between the prefix and a second underscore; what follows may be
  // empty or hold more underscores. The 20-digit number overflows the parser, which treats it as
  // the id of no process. Kept are names with a live host, without a second underscore, with a
  // non-digit or empty number, or with another prefix.
  const std::vector<Case> cases{{"carvanta_" + dead + "_a1b2", true},
                                {"carvanta_" + dead + "_", true},
                                {"carvanta_" + dead + "_x_y", true},
                                {"carvanta_99999999999999999999999_x", true},
                                {"carvanta_" + self + "_mine", false},
                                {"carvanta_1_init", false},  // a running host
                                {"carvanta_" + dead, false},
                                {"carvanta_12a_x", false},
                                {"carvanta__x", false},
                                {"carvantax_" + dead + "_x", false},
                                {"modra_" + dead + "_x", false}};
  // All folders exist before the single call, so one entry cannot stop the others from being
  // handled.
  for (const Case& c : cases) folder(c.name);
  removeOrphanedTmpDirs(root);
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(root / c.name), c.removed) << c.name;
}

TEST_F(Orphans, LeavesLinksFilesAndOtherUsersFoldersAlone) {
  const fs::path target = folder("target");
  // The link's name matches a dead host, but its target has no such prefix, so the target could be
  // lost only by following the link.
  fs::create_directory_symlink(target, root / "carvanta_2147483646_link");
  std::ofstream(root / "carvanta_2147483646_file") << "x";
  bool chowned = false;
  // Giving a folder to another user needs root rights, so without them this part is skipped and
  // the rest still runs.
  if (::geteuid() == 0) {
    const fs::path other = folder("carvanta_2147483646_other");
    chowned = ::chown(other.c_str(), 65534, 65534) == 0;
  }
  removeOrphanedTmpDirs(root);
  EXPECT_TRUE(fs::is_symlink(root / "carvanta_2147483646_link"));
  EXPECT_TRUE(fs::exists(target / "sub" / "file"));
  EXPECT_TRUE(fs::exists(root / "carvanta_2147483646_file"));
  if (chowned) {
    EXPECT_TRUE(fs::exists(root / "carvanta_2147483646_other"));
  }
}

TEST_F(Orphans, AnUnlistableFolderFails) {
  EXPECT_THROW(removeOrphanedTmpDirs("/nonexistent/folder/of/tests"), fs::filesystem_error);
}

TEST(ProcessAlive, TellsRunningFromGone) {
  EXPECT_TRUE(isProcessAlive(::getpid()));
  // The same number that the other tests use as a dead host; this confirms their assumption.
  EXPECT_FALSE(isProcessAlive(2147483646));
}

}  // namespace
}  // namespace carvantaCore
