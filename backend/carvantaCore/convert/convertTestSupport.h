#pragma once
// Helpers of the converter's tests: a temporary folder that removes itself, the
// fixture folder, and the outcome of a call as a comparable text.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/paths.h"
#include "base/tempDir_test.h"
#include "carvantaCore/convert/convertErrors.h"

namespace carvantaCore::convertX::testing {

using TempDir = base::testing::TempDir;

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
