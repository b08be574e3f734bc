#pragma once
// The fixture of tests that run the built modelling-language program: MODRAHOME
// names the build's program, and the temporary and private folders lie in a
// folder of the test's own, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/recordingLogger_test.h"

namespace pyCarvanta {

class ModelRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MODRAHOME", CARVANTA_MODRAHOME, 1);
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    tmp_ = base::makeTempDir("model_test_");
    setenv("TMPDIR", tmp_.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(tmp_, ec);
  }
  // Files and folders left in the test's temporary folder, the private folder aside.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(tmp_))
      if (!entry.path().filename().string().starts_with("carvanta-")) found.push_back(entry.path().filename().string());
    return found;
  }

  std::filesystem::path tmp_;
  base::testing::RecordingLogger log_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace pyCarvanta
