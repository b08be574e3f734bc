#pragma once
// Helpers of the client's tests: fixture files, refusals and private temporary folders.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/tempDir_test.h"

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

using TempDir = base::testing::TempDir;

}  // namespace pyModra::testing
