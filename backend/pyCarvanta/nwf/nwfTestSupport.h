#pragma once
// What the tests of the flow models share: a private temporary folder for the
// runs (so that the test sees exactly the "nwf_" folders of its own runs), the
// refusal text of a check, and flow checks that every solution must pass.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/json.h"
#include "base/paths.h"
#include "base/recordingLogger_test.h"
#include "pyCarvanta/exception.h"

namespace pyCarvanta::nwf {

// The text of the CarvException that check throws, or "" when it passes.
inline std::string refusal(const std::function<void()>& check) {
  try {
    check();
  } catch (const CarvException& e) {
    return e.what();
  }
  return "";
}

// Runs of the test's models happen in a temporary folder of the test's own.
class FlowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    tmp_ = base::makeTempDir("nwf_test_");
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_)
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    std::filesystem::remove_all(tmp_, ec);
  }
  // The "nwf_" folders now in the test's temporary folder.
  int runFolders() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tmp_))
      if (entry.path().filename().string().rfind("nwf_", 0) == 0) ++count;
    return count;
  }

  base::testing::RecordingLogger log;

 private:
  std::filesystem::path tmp_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

inline double num(const base::Json& v) { return v.get<double>(); }

}  // namespace pyCarvanta::nwf
