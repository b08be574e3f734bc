/*
 * Checks the logger by writing through it and reading the log file back: the line format, the
 * debug switch, the escaping of line breaks, the sharing of a handler by name and the failure to
 * open a file. Each test gets a fresh temporary folder, but handlers belong to the whole process,
 * so the logger names carry the test's name to keep one test from writing into another's file.
 */
#include "carvantaCore/common/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/paths.h"

namespace carvantaCore {
namespace {

namespace fs = std::filesystem;

class LoggerTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = base::makeTempDir("logger_"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Names are process-wide: every test takes names of its own.
  std::string name(const std::string& suffix) const {
    return std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
  }
  // A missing file gives no lines, just as an empty one does, so tests that need the difference
  // ask fs::exists.
  std::vector<std::string> lines(const fs::path& p) const {
    std::vector<std::string> out;
    if (!fs::exists(p)) return out;
    std::istringstream in(base::readFile(p));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  fs::path dir_;
};

TEST_F(LoggerTest, LineFormatOfEveryLevel) {
  CoreLogger logger({.logFile = dir_ / "a.log", .isDebugging = true, .name = name("")});
  logger.debug("core", "d");
  logger.info("jobs", "started 2");
  logger.warning("matrixCache", "w");
  logger.error("stdio", "e");
  const auto got = lines(dir_ / "a.log");
  ASSERT_EQ(got.size(), 4u);
  const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - )");
  const char* tails[] = {"DEBUG - core - d", "INFO - jobs - started 2", "WARNING - matrixCache - w",
                         "ERROR - stdio - e"};
  // regex_search accepts a match anywhere, so its position must be 0; the stamp is 26 characters
  // long, and what follows it must equal the tail exactly.
  for (std::size_t i = 0; i < got.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(got[i], m, stamp)) << got[i];
    EXPECT_EQ(m.position(0), 0);
    EXPECT_EQ(got[i].substr(m.length(0)), tails[i]);
  }
}

TEST_F(LoggerTest, DebugLinesOnlyWhenDebugging) {
  CoreLogger logger({.logFile = dir_ / "b.log", .isDebugging = false, .name = name("")});
  logger.debug("core", "hidden");
  logger.info("core", "shown");
  const auto got = lines(dir_ / "b.log");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("INFO - core - shown"), std::string::npos);
}

TEST_F(LoggerTest, LineBreaksCannotStartALineOfTheirOwn) {
  CoreLogger logger({.logFile = dir_ / "c.log", .name = name("")});
  logger.error("stdio", "solve - internal error - first\nfake - INFO - x\r\nend");
  logger.info("std\nio", "m");
  const auto got = lines(dir_ / "c.log");
  // The two calls carry three raw \n between them, which would make five lines if they went
  // through; two lines show that each call made one.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("ERROR - stdio - solve - internal error - first\\nfake - INFO - x\\r\\nend"), std::string::npos)
      << got[0];
  EXPECT_NE(got[1].find("INFO - std\\nio - m"), std::string::npos);
}

TEST_F(LoggerTest, OneHandlerPerName) {
  // first and second share a name, so second.log is never opened and the line sent through second
  // lands in first.log; other shows that a different name gets its own file.
  CoreLogger first({.logFile = dir_ / "first.log", .name = name("shared")});
  CoreLogger second({.logFile = dir_ / "second.log", .name = name("shared")});
  CoreLogger other({.logFile = dir_ / "other.log", .name = name("other")});
  second.info("core", "via second");
  other.info("core", "via other");
  EXPECT_EQ(lines(dir_ / "first.log").size(), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "second.log"));
  EXPECT_EQ(lines(dir_ / "other.log").size(), 1u);
}

TEST_F(LoggerTest, WithoutFileNothingIsWrittenAnywhere) {
  // The null handler is taken for the name here, and it stays when a later logger asks for a file.
  CoreLogger logger({.name = name("")});
  logger.info("core", "nowhere");
  logger.error("core", "nowhere");
  // A later logger of the same name cannot give the name a file any more.
  CoreLogger later({.logFile = dir_ / "late.log", .name = name("")});
  later.info("core", "still nowhere");
  EXPECT_FALSE(fs::exists(dir_ / "late.log"));
}

TEST_F(LoggerTest, AFileThatCannotBeOpenedFailsTheConstruction) {
  EXPECT_THROW(CoreLogger({.logFile = dir_ / "missing" / "x.log", .name = name("")}), std::system_error);
  // The failed construction left no handler behind: the name can still get a file.
  CoreLogger logger({.logFile = dir_ / "x.log", .name = name("")});
  logger.info("core", "x");
  EXPECT_EQ(lines(dir_ / "x.log").size(), 1u);
}

}  // namespace
}  // namespace carvantaCore
