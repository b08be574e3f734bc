/*
 * Runs the set-up against a temporary installation that has a bin folder but no confs, and reads
 * back the variables it leaves. The fixture unsets the folder variables before each test and
 * restores them afterwards, so the caller's environment does not decide a result. Because the
 * environment belongs to the whole process, these tests must not share a process with threads that
 * use it.
 */
#include "carvantaCore/host/distEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "base/paths.h"

namespace carvantaCore {
namespace {

namespace fs = std::filesystem;

// Saves the variables that the set-up reads and writes, and restores them.
class DistEnvTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"CARV_CONF_DIR", "CARV_LOG_DIR", "LOCALAPPDATA", "HOME"}) {
      const char* value = std::getenv(name);
      // nullopt keeps "was unset" apart from "was empty", so TearDown can restore either.
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
      ::unsetenv(name);
    }
    root_ = base::makeTempDir("distEnv_");
    fs::create_directories(root_ / "bin");
    program_ = root_ / "bin" / "carvantaStdio";
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    fs::remove_all(root_);
  }
  static std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
  }

  std::map<std::string, std::optional<std::string>> saved_;
  fs::path root_, program_;
};

TEST_F(DistEnvTest, ConfDirIsSetOnlyWhenConfsExists) {
  ::setenv("HOME", "/home/u", 1);
  distEnv::setup(program_);
  EXPECT_EQ(env("CARV_CONF_DIR"), "<unset>");

  fs::create_directories(root_ / "confs");
  // The first call left CARV_CONF_DIR unset, so this one derives it afresh from the new folder.
  distEnv::setup(program_);
  EXPECT_EQ(env("CARV_CONF_DIR"), (root_ / "confs").string());
}

TEST_F(DistEnvTest, ExistingValuesStayAndEmptyOnesAreReplaced) {
  fs::create_directories(root_ / "confs");
  ::setenv("CARV_CONF_DIR", "/mine/confs", 1);
  ::setenv("CARV_LOG_DIR", "", 1);
  ::setenv("LOCALAPPDATA", "/appdata", 1);
  // confs exists here, so the kept value shows that a given folder wins, not that the derived one
  // was missing.
  distEnv::setup(program_);
  EXPECT_EQ(env("CARV_CONF_DIR"), "/mine/confs");
  EXPECT_EQ(env("CARV_LOG_DIR"), "/appdata/Carvanta/logs");
}

TEST_F(DistEnvTest, LogDirFallsBackToTheHomeFolderAndIsNotCreated) {
  ::setenv("HOME", (root_ / "home").c_str(), 1);
  ::setenv("LOCALAPPDATA", "", 1);
  distEnv::setup(program_);
  EXPECT_EQ(env("CARV_LOG_DIR"), (root_ / "home" / "Carvanta" / "logs").string());
  EXPECT_FALSE(fs::exists(root_ / "home"));
}

}  // namespace
}  // namespace carvantaCore
