#pragma once
// Helpers of the converter's tests: a temporary folder that removes itself, the
// fixture folder, and the outcome of a call as a comparable text.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/paths.h"
#include "carvantaCore/convert/convertErrors.h"

namespace carvantaCore::convertX::testing {

class TempDir {
 public:
  TempDir() : path_(base::makeTempDir("carvanta_convert_test_")) {}
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// tests/legacy of the source tree.
inline std::filesystem::path fixtures() {
  const char* root = std::getenv("CARVANTA_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "tests" / "legacy";
}

// "ok", "SkipFile: <text>" or "<type name>: <text>".
inline std::string outcome(const std::function<void()>& call) {
  try {
    call();
    return "ok";
  } catch (const SkipFile& e) {
    return std::string("SkipFile: ") + e.what();
  } catch (const std::exception& e) {
    return errorTypeName(e) + ": " + e.what();
  }
}

}  // namespace carvantaCore::convertX::testing
