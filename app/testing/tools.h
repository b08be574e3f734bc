#pragma once
// Outside programs that check what the app writes (unzip, xmllint, LibreOffice,
// Python), run from tests with an argument vector, and a temporary folder that
// the test owns.
#include <filesystem>
#include <string>
#include <vector>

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

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace app::testing
