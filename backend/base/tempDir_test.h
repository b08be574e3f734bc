#pragma once
// The folder of a test: made fresh, removed with everything in it when the
// object goes.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/paths.h"

namespace base::testing {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "carvanta_test_") : path_(makeTempDir(prefix)) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes the bytes into the folder's file `name`; its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace base::testing
