#include "carvantaCore/common/logHandler.h"

#include <gtest/gtest.h>

#include <string>

#include "base/paths.h"

namespace carvantaCore {
namespace {

namespace fs = std::filesystem;

class RotationTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = base::makeTempDir("logHandler_"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file(const std::string& suffix = "") const { return dir_ / ("carvantaLocal.log" + suffix); }
  std::string read(const fs::path& p) const { return fs::exists(p) ? base::readFile(p) : "<missing>"; }
  fs::path dir_;
};

TEST_F(RotationTest, AFullFileMovesUpAndTheOldestIsDropped) {
  RotatingFileHandler handler(file(), 10, 5);
  // Each line is 4 bytes with its line end; a third one would make the file reach 10 bytes.
  for (int i = 0; i < 14; ++i) handler.write("l" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  EXPECT_EQ(read(file()), "l12\nl13\n");
  EXPECT_EQ(read(file(".1")), "l10\nl11\n");
  EXPECT_EQ(read(file(".2")), "l08\nl09\n");
  EXPECT_EQ(read(file(".5")), "l02\nl03\n");  // l00, l01 were dropped
  EXPECT_FALSE(fs::exists(file(".6")));
}

TEST_F(RotationTest, AnEmptyFileIsNeverRotated) {
  RotatingFileHandler handler(file(), 10, 5);
  const std::string longLine(30, 'x');
  handler.write(longLine);
  EXPECT_EQ(read(file()), longLine + "\n");
  EXPECT_FALSE(fs::exists(file(".1")));
  handler.write("y");
  EXPECT_EQ(read(file()), "y\n");
  EXPECT_EQ(read(file(".1")), longLine + "\n");
}

TEST_F(RotationTest, AppendsToAnExistingFile) {
  base::writeFileAtomic(file(), "old\n");
  RotatingFileHandler(file(), 1000, 5).write("new");
  EXPECT_EQ(read(file()), "old\nnew\n");
}

// Two writers of one file, as two hosts of one log folder: the one that did not
// rotate writes into the new file and leaves the rotated one alone.
TEST_F(RotationTest, AWriterWhoseFileWasRotatedByAnotherWritesOnInTheNewOne) {
  // Each line is 3 bytes with its line end; a third one would make the file reach 8 bytes.
  RotatingFileHandler first(file(), 8, 5);
  RotatingFileHandler second(file(), 8, 5);
  first.write("a1");
  second.write("b1");
  first.write("a2");  // rotates: "a1\nb1\n" becomes .1
  second.write("b2");
  second.write("b3");  // rotates the new file only
  EXPECT_EQ(read(file(".1")), "a2\nb2\n");
  EXPECT_EQ(read(file(".2")), "a1\nb1\n");
  EXPECT_EQ(read(file()), "b3\n");
  EXPECT_FALSE(fs::exists(file(".3")));
}

TEST_F(RotationTest, AMissingFolderFailsTheConstruction) {
  EXPECT_THROW(RotatingFileHandler(dir_ / "missing" / "x.log", 1000, 5), std::system_error);
}

}  // namespace
}  // namespace carvantaCore
