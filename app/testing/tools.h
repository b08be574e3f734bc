#pragma once
// Outside programs that check what the app writes (unzip, xmllint, LibreOffice,
// Python), run from tests with an argument vector, and a temporary folder that
// the test owns.
#include <filesystem>
#include <string>
#include <vector>

#include "base/tempDir_test.h"

namespace app::testing {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs argv[0] (a path, or a name found on PATH); exit code -1 when it is not
// installed. Python is Debian's, kPython, whatever else PATH holds.
inline const std::string kPython = "/usr/bin/python3";
ToolRun runTool(const std::vector<std::string>& argv, const std::string& input = {});
bool hasTool(const std::string& name);

using TempFolder = base::testing::TempDir;

}  // namespace app::testing
