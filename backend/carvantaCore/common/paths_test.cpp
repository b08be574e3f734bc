/*
 * Checks how the path functions react to the two environment variables and to files in the
 * configuration folder. The variables belong to the whole process, so the fixture saves them
 * before a test and puts them back afterwards; the tests in between can set them as they need.
 */
#include "carvantaCore/common/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/paths.h"

namespace carvantaCore {
namespace {

namespace fs = std::filesystem;

class PathsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"CARV_CONF_DIR", "CARV_LOG_DIR"}) {
      const char* value = std::getenv(name);
      // The value is copied because a later setenv may invalidate the pointer from getenv; nullopt
      // keeps an unset variable apart from an empty one.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    dir_ = base::makeTempDir("paths_");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    fs::remove_all(dir_);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  fs::path dir_;
};

TEST_F(PathsTest, ProjectDirHoldsTheProgram) {
  // Joining the file name back to the folder shows that the two functions agree on a file that
  // exists.
  EXPECT_TRUE(fs::exists(paths::projectDir() / paths::programFile().filename()));
}

TEST_F(PathsTest, EmptyVariablesCountAsUnset) {
  ::setenv("CARV_CONF_DIR", "", 1);
  ::setenv("CARV_LOG_DIR", "", 1);
  EXPECT_EQ(paths::confDir(), paths::projectDir() / "confs");
  EXPECT_EQ(paths::logDir(), paths::projectDir() / "logs");
  ::setenv("CARV_CONF_DIR", "/c", 1);
  ::setenv("CARV_LOG_DIR", "/l", 1);
  EXPECT_EQ(paths::confDir(), fs::path("/c"));
  EXPECT_EQ(paths::confFile("x.yml"), fs::path("/c/x.yml"));
  EXPECT_EQ(paths::logDir(), fs::path("/l"));
}

TEST_F(PathsTest, OsmConfigFilePrefersTheLocalFileWhenItIsAFile) {
  ::setenv("CARV_CONF_DIR", dir_.c_str(), 1);
  EXPECT_EQ(paths::osmConfigFile(), dir_ / "carvanta.yml");  // neither exists
  fs::create_directory(dir_ / "carvanta.local.yml");
  EXPECT_EQ(paths::osmConfigFile(), dir_ / "carvanta.yml");  // a folder does not count
  // The folder has to go first, since a file cannot take its name while it is there.
  fs::remove(dir_ / "carvanta.local.yml");
  base::writeFileAtomic(dir_ / "carvanta.local.yml", "servers: []\n");
  EXPECT_EQ(paths::osmConfigFile(), dir_ / "carvanta.local.yml");
}

TEST_F(PathsTest, LogFileCreatesTheLogFolder) {
  ::setenv("CARV_LOG_DIR", (dir_ / "a" / "b").c_str(), 1);
  // Neither a nor b exists yet, so this call has to create both levels.
  EXPECT_EQ(paths::logFile("carvantaLocal.log"), dir_ / "a" / "b" / "carvantaLocal.log");
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b"));
}

}  // namespace
}  // namespace carvantaCore
