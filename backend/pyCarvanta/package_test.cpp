/*
 * Checks how the default for MODRAHOME is computed and when it is applied, and the texts of
 * exceptions. The fixture gives each test its own program folder on disk and puts the variable
 * back afterwards, since the environment is shared by the whole process. Tests therefore set or
 * unset the variable themselves before calling the code.
 */
#include "pyCarvanta/package.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/paths.h"

namespace pyCarvanta {
namespace {

namespace fs = std::filesystem;

// A program folder in a fresh temporary folder, and MODRAHOME restored after.
class ModraHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // saved_ stays empty when the variable was unset, which tells TearDown to unset it rather than
    // set it to "".
    if (const char* v = std::getenv("MODRAHOME")) saved_ = v;
    root_ = base::makeTempDir("pyCarvanta_pkg_");
    program_ = root_ / "bin";
    fs::create_directories(program_);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("MODRAHOME", saved_->c_str(), 1);
    else
      ::unsetenv("MODRAHOME");
    fs::remove_all(root_);
  }
  // Keeps unset (nullopt) apart from set but empty, which a plain string could not.
  static std::optional<std::string> modraHome() {
    const char* v = std::getenv("MODRAHOME");
    return v ? std::optional<std::string>(v) : std::nullopt;
  }

  std::optional<std::string> saved_;
  fs::path root_, program_;
};

TEST_F(ModraHomeTest, UnsetGetsTheProgramsModraFolder) {
  fs::create_directories(program_ / "modra" / "bin");
  ::unsetenv("MODRAHOME");
  fs::path home = modraHomeFor(program_);
  EXPECT_EQ(home, program_ / "modra");
  EXPECT_TRUE(applyModraHomeDefault(home));
  EXPECT_EQ(modraHome(), (program_ / "modra").string());
}

TEST_F(ModraHomeTest, EmptyCountsAsUnset) {
  fs::create_directories(program_ / "modra" / "bin");
  ::setenv("MODRAHOME", "", 1);
  EXPECT_TRUE(applyModraHomeDefault(modraHomeFor(program_)));
  EXPECT_EQ(modraHome(), (program_ / "modra").string());
}

// The modra/bin folder exists here, so only the given value can stop the default from being
// applied.
TEST_F(ModraHomeTest, AGivenValueIsKeptEvenWhenItNamesNothing) {
  fs::create_directories(program_ / "modra" / "bin");
  ::setenv("MODRAHOME", "/no/such/folder", 1);
  EXPECT_FALSE(applyModraHomeDefault(modraHomeFor(program_)));
  EXPECT_EQ(modraHome(), "/no/such/folder");
}

TEST_F(ModraHomeTest, NoBinFolderSetsNothing) {
  ::unsetenv("MODRAHOME");
  fs::create_directories(program_ / "modra");
  EXPECT_FALSE(applyModraHomeDefault(modraHomeFor(program_)));
  EXPECT_EQ(modraHome(), std::nullopt);
  // A regular file named bin exists but is no folder, so the default is still refused.
  std::ofstream(program_ / "modra" / "bin") << "a file, not a folder";
  EXPECT_FALSE(applyModraHomeDefault(modraHomeFor(program_)));
  EXPECT_EQ(modraHome(), std::nullopt);
}

TEST_F(ModraHomeTest, RelativeProgramFolderBecomesAbsolute) {
  fs::path home = modraHomeFor("some/where/..");
  EXPECT_TRUE(home.is_absolute());
  EXPECT_EQ(home.filename(), "modra");
  // "some/where/.." shrinks to "some" under the current folder, though neither folder exists.
  EXPECT_EQ(home.parent_path(), (fs::current_path() / "some").lexically_normal());
}

// The preset value keeps initPackage from changing the variable, while the returned path is still
// the computed default.
TEST_F(ModraHomeTest, InitPackageUsesTheRunningProgramsFolder) {
  ::setenv("MODRAHOME", "kept", 1);
  EXPECT_EQ(initPackage(), fs::read_symlink("/proc/self/exe").parent_path() / "modra");
  EXPECT_EQ(modraHome(), "kept");
}

TEST(CarvExceptionTest, TextIsExactlyTheMessage) {
  try {
    throw CarvException("Carvanta error: Wrong number: 5");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Carvanta error: Wrong number: 5");
    EXPECT_EQ(failureText(e), "CarvException: Carvanta error: Wrong number: 5");
  }
  // The type name keeps its std:: here, while CarvException above appears without its namespace.
  EXPECT_EQ(failureText(std::out_of_range("row 3")), "std::out_of_range: row 3");
}

}  // namespace
}  // namespace pyCarvanta
