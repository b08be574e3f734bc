// The conversion driver: goldens of every format, refused names, bad files,
// written files and folder trees.
#include "carvantaCore/convert/convertX.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "base/paths.h"
#include "carvantaCore/convert/convertTestSupport.h"

namespace carvantaCore::convertX {
namespace {

using base::Json;
using testing::fixtures;
using testing::outcome;
using testing::TempDir;
namespace fs = std::filesystem;

[[maybe_unused]] void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every fixture of tests/legacy converts to its committed scenario file, byte for
// byte. CARVANTA_UPDATE_GOLDENS=1 writes the scenario files instead (to be read
// and checked by hand before they are committed).
TEST(ConvertGoldens, EveryFixtureGivesItsScenarioFile) {
  const bool update = std::getenv("CARVANTA_UPDATE_GOLDENS") != nullptr;
  TempDir tmp;
  int fixturesSeen = 0;
  for (const auto& entry : fs::directory_iterator(fixtures())) {
    const std::string name = entry.path().filename().string();
    const std::string extension = name.substr(name.rfind('.') + 1);
    if (std::find(FORMATS.begin(), FORMATS.end(), extension) == FORMATS.end()) continue;
    ++fixturesSeen;
    SCOPED_TRACE(name);
    fs::copy_file(entry.path(), tmp.path() / name);
    fs::path written;
    ASSERT_EQ(outcome([&] { written = convertFile(tmp.path() / name); }), "ok");
    EXPECT_EQ(written, tmp.path() / targetName(name));
    const fs::path golden = fixtures() / targetName(name);
    if (update) fs::copy_file(written, golden, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(golden));
    EXPECT_EQ(base::readFile(written), base::readFile(golden));
    // The same text through convertText gives the same mapping (free.TSPX is
    // Latin-1, which only the file reader decodes).
    if (name != "free.TSPX") {
      EXPECT_EQ(convertText(base::readFile(entry.path()), name), base::parseJson(base::readFile(golden)));
    }
  }
  EXPECT_GE(fixturesSeen, 17);
}

}  // namespace
}  // namespace carvantaCore::convertX
