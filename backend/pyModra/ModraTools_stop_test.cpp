/*
 * Starts real process trees through /bin/sh and checks that stopProcessTree leaves none of their
 * processes running, whether they obey SIGTERM or ignore it. A Tree starts the script and collects
 * the process ids it wrote; the tests then stop the child and watch those ids. The two helpers
 * behind the stop, the ordered list of descendants and the check for what still runs, are also
 * tested directly.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <set>

#include "base/childProcess.h"
#include "pyModra/ModraTools.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

// The tree script of testdata/fakes with one of its shapes; the ids of the
// processes it started are in `pids` once it stands.
struct Tree {
  // Declared first and so destroyed last: the directory outlives the child object whose script
  // writes into it.
  testing::TempDir dir;
  std::unique_ptr<base::ChildProcess> child;
  std::vector<int> pids;

  explicit Tree(const std::string& shape) {
    const std::string out = (dir / "pids").string();
    const std::string script = (testing::testdata() / "fakes" / "tree").string();
    child = std::make_unique<base::ChildProcess>(base::SpawnOptions{.argv = {"/bin/sh", script, out, shape},
                                                                    .stdinMode = base::StreamMode::null,
                                                                    .stdoutMode = base::StreamMode::null,
                                                                    .stderrMode = base::StreamMode::null,
                                                                    .environment = std::nullopt});
    pids = testing::readPids(out);
  }
};

TEST(StopProcessTree, NoneAndEndedChildrenAreLeftAlone) {
  stopProcessTree(nullptr);
  base::ChildProcess done({.argv = {"/bin/true"},
                           .stdinMode = base::StreamMode::null,
                           .stdoutMode = base::StreamMode::null,
                           .stderrMode = base::StreamMode::null,
                           .environment = std::nullopt});
  done.wait();
  stopProcessTree(&done);
  // Stopping is repeatable, and the exit code stays 0 because an ended child is sent no signal.
  stopProcessTree(&done);
  EXPECT_EQ(done.exitCode(), 0);
}

TEST(StopProcessTree, NoProcessOfTheTreeIsLeft) {
  // deep: children and a grandchild; leaver: a child outside our group, found
  // only because descendants are collected before the first signal; orphan: a
  // child whose parent is gone, found only through the process group.
  for (const char* shape : {"deep", "leaver", "orphan"}) {
    Tree tree(shape);
    // All must be alive beforehand, or their absence afterwards would prove nothing.
    for (const int pid : tree.pids) ASSERT_TRUE(testing::isAlive(pid)) << shape;
    stopProcessTree(tree.child.get());
    EXPECT_TRUE(tree.child->hasEnded()) << shape;
    // stopProcessTree waits for the child itself at the end, not for its descendants, so these get
    // a moment to vanish.
    for (const int pid : tree.pids) EXPECT_TRUE(testing::endsSoon(pid)) << shape << " " << pid;
  }
}

TEST(StopProcessTree, WhatIgnoresTheRequestIsKilledAfterTheTimeout) {
  Tree tree("stubborn");
  stopProcessTree(tree.child.get(), std::chrono::milliseconds(200));
  // A negative exit code names the signal that ended the child; SIGKILL here means that SIGTERM
  // had no effect.
  EXPECT_EQ(tree.child->exitCode(), -SIGKILL);
  for (const int pid : tree.pids) EXPECT_TRUE(testing::endsSoon(pid));
}

TEST(StopProcessTree, DescendantsComeAfterTheirOwnDescendants) {
  Tree tree("deep");  // pids: C1, G1 (child of C1), C2
  const std::vector<pid_t> found = detail::descendants(tree.child->pid());
  // An id that was not found gets the position found.size(), which the next check rules out before
  // positions are compared.
  const auto at = [&](int pid) { return std::find(found.begin(), found.end(), pid) - found.begin(); };
  for (const int pid : tree.pids) ASSERT_LT(at(pid), static_cast<long>(found.size())) << pid;
  EXPECT_LT(at(tree.pids[1]), at(tree.pids[0]));
  EXPECT_TRUE(detail::isRunning(*tree.child, found));
  stopProcessTree(tree.child.get());
  // Linux process ids stay below 1 << 22 (4194304), so no process can have this one.
  EXPECT_TRUE(detail::descendants(1 << 22).empty());
}

TEST(StopProcessTree, AnEndedChildStillCountsAsRunningWhileADescendantRuns) {
  testing::TempDir dir;
  const std::string out = (dir / "pid").string();
  // setsid moves the sleeper out of the shell's process group, and the shell ends right after
  // writing the sleeper's id.
  base::ChildProcess child({.argv = {"/bin/sh", "-c", "setsid sleep 1000 & echo $! > " + out},
                            .stdinMode = base::StreamMode::null,
                            .stdoutMode = base::StreamMode::null,
                            .stderrMode = base::StreamMode::null,
                            .environment = std::nullopt});
  const int sleeper = testing::readPids(out).at(0);
  // Once the shell has ended, the answer of isRunning depends on the listed ids alone. The child's
  // own id is in the list to show that it is skipped.
  child.wait();
  EXPECT_TRUE(detail::isRunning(child, {sleeper, child.pid()}));
  ::kill(sleeper, SIGKILL);
  // The sleeper was killed directly because stopProcessTree returns at once for an ended child.
  ASSERT_TRUE(testing::endsSoon(sleeper));
  EXPECT_FALSE(detail::isRunning(child, {sleeper, child.pid()}));
}

}  // namespace
}  // namespace pyModra
