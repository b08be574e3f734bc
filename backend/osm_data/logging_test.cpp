// The request log: five fields per line, appended, escaped, and never a failure.
#include "osm_data/logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "base/paths.h"

namespace osm_data {
namespace {

using base::Json;
namespace fs = std::filesystem;

// Gives each test a temporary folder of its own and removes it afterwards, so that lines of one
// test cannot count in another.
class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = base::makeTempDir("osm_logging_"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Reads a file as lines without their line ends. A file that does not exist gives an empty list.
  std::vector<std::string> lines(const fs::path& file) const {
    std::vector<std::string> out;
    if (!fs::exists(file)) return out;
    std::istringstream in(base::readFile(file));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }
  fs::path dir_;
};

TEST_F(LoggingTest, WritesFiveFieldsPerCallAndKeepsEarlierLines) {
  const fs::path file = dir_ / "carvanta.log";
  // The file already has content, which shows that the log appends to it and does not start it
  // anew.
  base::writeFileAtomic(file, "earlier line\n");
  const Logging log(Json(file.string()), Json(true));
  log.logging("matrix", "http://127.0.0.1:1/ors", "ok");
  log.logging("getMatrix", "request 1 of 2", "start");
  const auto written = lines(file);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], "earlier line");
  // The text groups admit no comma, so a match of the whole line proves that it has five fields.
  // Date and time are checked for their shape alone, since they depend on the clock.
  const std::regex form(R"(([^,]*),([^,]*),(\d{4}-\d{2}-\d{2}),(\d{2}:\d{2}:\d{2}),([^,]*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(written[1], m, form)) << written[1];
  EXPECT_EQ(m[1], "matrix");
  EXPECT_EQ(m[2], "http://127.0.0.1:1/ors");
  EXPECT_EQ(m[5], "ok");
  ASSERT_TRUE(std::regex_match(written[2], m, form)) << written[2];
  EXPECT_EQ(m[1], "getMatrix");
  EXPECT_EQ(m[5], "start");
}

TEST_F(LoggingTest, EscapesSeparatorsSoEveryLineHasFiveFields) {
  const fs::path file = dir_ / "carvanta.log";
  const Logging log(Json(file.string()), Json(1));
  log.logging("search", " for address:  Hauptstr. 5, 12345 Feldhausen\nforged,line", "start");
  const auto written = lines(file);
  ASSERT_EQ(written.size(), 1u);
  // rfind with position 0 compares the start of the line only, because the time that follows
  // varies. The comma and the line feed inside the text come out as two characters each, so the
  // text stays one field on one line.
  EXPECT_EQ(written[0].rfind("search, for address:  Hauptstr. 5\\, 12345 Feldhausen\\nforged\\,line,", 0), 0u)
      << written[0];
  // The backslash is doubled, CR becomes \r, and the byte 1 becomes \x01 with two hex digits.
  EXPECT_EQ(escapeLogField("a\\b\r\x01"), "a\\\\b\\r\\x01");
}

TEST_F(LoggingTest, SwitchIsOnOnlyForTrueOrOne) {
  struct Case {
    Json isLogging;
    bool on;
  };
  const std::vector<Case> cases = {{true, true}, {1, true},       {1.0, true},     {false, false},
                                   {0, false},   {Json(), false}, {"true", false}, {2, false}};
  for (const Case& c : cases) {
    // The file name is built from the value under test, so that the existence of the file can be
    // checked per case.
    const fs::path file = dir_ / ("log_" + base::textOf(c.isLogging));
    const Logging log(Json(file.string()), c.isLogging);
    EXPECT_EQ(log.isLogging(), c.on) << c.isLogging;
    log.logging("m", "s", "ok");
    // Switched off, logging must not even create an empty file.
    EXPECT_EQ(fs::exists(file), c.on) << c.isLogging;
  }
}

TEST_F(LoggingTest, WithoutAFileNameWritesCarvantaLogInTheCurrentFolder) {
  // The number 5 is no text, so it gives the default name just as null and an empty text do.
  for (const Json& name : {Json(), Json(""), Json(5)}) EXPECT_EQ(Logging(name).logFile(), "carvanta.log");
  const fs::path before = fs::current_path();
  // The default name is relative and is resolved when the line is written, so the test changes the
  // folder of the process. It changes back before TearDown deletes that folder.
  fs::current_path(dir_);
  Logging().logging("m", "s", "ok");
  fs::current_path(before);
  EXPECT_EQ(lines(dir_ / "carvanta.log").size(), 1u);
}

TEST_F(LoggingTest, AnUnwritableFileIsReportedOnStandardOutputOnly) {
  // Opening a file for append can create the file but not its parent folder, so both calls fail.
  const Logging log(Json((dir_ / "missing" / "carvanta.log").string()), Json(true));
  ::testing::internal::CaptureStdout();
  EXPECT_NO_THROW(log.logging("m", "s", "ok"));
  // The second call shows that the message comes for each lost line and not just for the first.
  EXPECT_NO_THROW(log.logging("m", "s", "ok"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "cannot write log file\ncannot write log file\n");
  // A folder cannot be opened for writing either: another cause with the same message.
  fs::create_directory(dir_ / "folder");
  ::testing::internal::CaptureStdout();
  Logging(Json((dir_ / "folder").string()), Json(true)).logging("m", "s", "ok");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "cannot write log file\n");
}

}  // namespace
}  // namespace osm_data
