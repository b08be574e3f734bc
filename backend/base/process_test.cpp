/*
 * Runs the tree kill against real processes: startTree forks a child with two grandchildren, and
 * the test finds them, kills the tree, reaps the child and waits until none of them counts as
 * existing. A second test covers the calling process and ids that name no process.
 */
#include "base/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace base {
namespace {

// A child in its own process group that starts two sleeping grandchildren.
pid_t startTree() {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // Each grandchild becomes sleep or exits with 127, so it does not go on with the loop and fork
    // further.
    for (int k = 0; k < 2; ++k) {
      if (::fork() == 0) {
        ::execl("/bin/sleep", "sleep", "1000", static_cast<char*>(nullptr));
        ::_exit(127);
      }
    }
    ::execl("/bin/sleep", "sleep", "1000", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

TEST(Process, KillTreeEndsChildAndDescendants) {
  pid_t pid = startTree();
  ASSERT_GT(pid, 0);
  std::vector<pid_t> kids;
  // fork returns before the child has made its own children, so they are polled for up to 200
  // times 10 ms, about 2 seconds.
  for (int k = 0; k < 200 && kids.size() < 2; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kids = descendantsOf(pid);
  }
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_TRUE(processExists(pid));
  killProcessTree(pid, std::chrono::milliseconds(200));
  int status = 0;
  // killProcessTree does not reap, so the ended child stays a zombie until it is collected here.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  for (pid_t k : kids) {
    // The grandchildren were reparented; give init a moment to reap them.
    for (int t = 0; t < 200 && processExists(k); ++t) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(processExists(k)) << k;
  }
  EXPECT_FALSE(processExists(pid));
}

TEST(Process, ExistsForSelfNotForNonsense) {
  EXPECT_TRUE(processExists(::getpid()));
  EXPECT_FALSE(processExists(0));
  EXPECT_FALSE(processExists(-5));
  EXPECT_TRUE(descendantsOf(999999999).empty());
}

}  // namespace
}  // namespace base
