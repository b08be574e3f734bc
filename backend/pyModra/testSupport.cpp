/*
 * Gives the tests file access, message capture and bounded waiting for processes. The waits poll
 * every 5 milliseconds with a limit of 60 seconds on the steady clock, so a slow machine does not
 * fail a test early and a changed system time has no effect. A test usually reads process ids
 * first and then waits for those processes to end.
 */
#include "pyModra/testSupport.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/paths.h"
#include "base/process.h"
#include "pyModra/ModraException.h"

namespace pyModra::testing {

std::filesystem::path testdata() {
  // The environment variable wins over the folder compiled in, so a built test can be pointed at
  // another source tree.
  const char* source = std::getenv("CARVANTA_SOURCE_DIR");
  const std::filesystem::path root = source != nullptr ? source : CARVANTA_TEST_SOURCE_DIR;
  return root / "backend" / "pyModra" / "testdata";
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const ModraException& e) {
    return e.msg();
  }
  return "(accepted)";
}

bool isAlive(int pid) { return base::processExists(pid); }

bool endsSoon(int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (isAlive(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<int> readPids(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string content;
  for (;;) {
    std::ifstream in(path);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The closing newline shows that the last line is complete: a half-written "12" of "1234" is
    // not taken as a pid. A file that cannot be opened yet reads as empty and is tried again.
    if (!content.empty() && content.back() == '\n') break;
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no pid file " + path.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<int> pids;
  std::istringstream lines(content);
  for (int pid; lines >> pid;) pids.push_back(pid);
  return pids;
}

}  // namespace pyModra::testing
