// Child processes: explicit environment, exit codes, the kill of a tree, output
// captured with a time limit.
#include "carvantaCore/childProcess.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include "base/process.h"

namespace carvantaCore {
namespace {

using namespace std::chrono_literals;

TEST(ChildProcessTest, EnvironmentWithOverrides) {
  ::setenv("CARVANTA_CHILD_TEST", "old", 1);
  auto env = environmentWith({"CARVANTA_CHILD_TEST=new", "CARVANTA_CHILD_EXTRA="});
  ::unsetenv("CARVANTA_CHILD_TEST");
  EXPECT_EQ(std::count(env.begin(), env.end(), "CARVANTA_CHILD_TEST=new"), 1);
  EXPECT_EQ(std::count(env.begin(), env.end(), "CARVANTA_CHILD_TEST=old"), 0);
  EXPECT_EQ(std::count(env.begin(), env.end(), "CARVANTA_CHILD_EXTRA="), 1);
}

TEST(ChildProcessTest, ExitCodes) {
  ChildProcess ok({.program = "/bin/true", .argv = {"true"}, .env = {}});
  ChildProcess failing({.program = "/bin/false", .argv = {"false"}, .env = {}});
  EXPECT_TRUE(ok.waitFor(30s));
  EXPECT_TRUE(failing.waitFor(30s));
  EXPECT_EQ(ok.exitCode(), 0);
  EXPECT_EQ(failing.exitCode(), 1);
  EXPECT_THROW(ChildProcess({.program = "/nonexistent/program", .argv = {"x"}, .env = {}}), std::system_error);
}

TEST(ChildProcessTest, KillTreeEndsTheProcessAndItsGroup) {
  ChildProcess sleeper({.program = "/bin/sleep", .argv = {"sleep", "600"}, .env = {}});
  EXPECT_TRUE(sleeper.alive());
  EXPECT_EQ(::getpgid(sleeper.pid()), sleeper.pid());  // a process group of its own
  sleeper.killTree(200ms, 5s);
  EXPECT_FALSE(sleeper.alive());
  EXPECT_EQ(sleeper.exitCode(), -SIGTERM);
}

TEST(ChildProcessTest, CaptureOutput) {
  EXPECT_EQ(captureOutput({"/bin/echo", "a", "b"}, 30s), "a b\n");
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_THROW(captureOutput({"/bin/sleep", "600"}, 300ms), std::runtime_error);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 60s);
}

TEST(ChildProcessTest, FindProgram) {
  EXPECT_FALSE(findProgram("sleep").empty());
  EXPECT_TRUE(findProgram("no-such-program-of-carvanta").empty());
}

}  // namespace
}  // namespace carvantaCore
