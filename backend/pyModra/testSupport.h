#pragma once
// Helpers of the client's tests: fixture files, refusals and private temporary folders.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pyModra::testing {

// backend/pyModra/testdata of the source tree.
std::filesystem::path testdata();
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

// The message of the ModraException that call throws, or "(accepted)" when it throws none.
std::string refusal(const std::function<void()>& call);

// Whether the process runs (a zombie, ended but not collected, does not).
bool isAlive(int pid);
// Waits (generously) until the process no longer runs; false when it still does.
bool endsSoon(int pid);
// The process ids in a file, one per line; waits (generously) until it exists.
std::vector<int> readPids(const std::filesystem::path& path);

// A new folder that is removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace pyModra::testing
