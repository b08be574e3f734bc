#include "pyModra/childProcess.h"

#include <gtest/gtest.h>

#include <system_error>

#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

SpawnOptions shell(const std::string& script) {
  return SpawnOptions{.argv = {"/bin/sh", "-c", script},
                      .stdinMode = StreamMode::pipe,
                      .stdoutMode = StreamMode::pipe,
                      .stderrMode = StreamMode::pipe,
                      .environment = std::nullopt};
}

TEST(ChildProcess, LargeInputAndOutputFlowAtTheSameTime) {
  // The child writes much to both outputs before it reads its input, and
  // echoes the input afterwards: a blocking writer would deadlock here.
  ChildProcess child(shell("yes err | head -c 300000 >&2; cat"));
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "line " + std::to_string(i) + "\n";
  const ChildProcess::Output out = child.communicate(input);
  EXPECT_EQ(out.out, input);
  EXPECT_EQ(out.err.size(), 300000u);
  EXPECT_EQ(child.wait(), 0);
}

TEST(ChildProcess, LinesArriveInOrderWithTheirBreaks) {
  ChildProcess child(shell("printf 'a\\n\\nb\\nlast'; exit 3"));
  std::vector<std::string> lines;
  const auto out = child.communicate("", [&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "\n", "b\n", "last"}));
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(child.wait(), 3);
  EXPECT_EQ(child.exitCode(), 3);
}

TEST(ChildProcess, ABrokenInputPipeIsNoError) {
  ChildProcess child(shell("exec 0<&-; echo done"));
  const auto out = child.communicate(std::string(1 << 20, 'x'));
  EXPECT_EQ(out.out, "done\n");
  EXPECT_EQ(child.wait(), 0);
}

TEST(ChildProcess, StandardErrorCanJoinStandardOutput) {
  ChildProcess child({.argv = {"/bin/sh", "-c", "echo one; echo two >&2"},
                      .stdinMode = StreamMode::null,
                      .stdoutMode = StreamMode::pipe,
                      .stderrMode = StreamMode::toStdout,
                      .environment = std::vector<std::string>{"ONLY=1"}});
  const auto out = child.communicate("");
  EXPECT_EQ(out.out, "one\ntwo\n");
  EXPECT_EQ(out.err, "");
}

TEST(ChildProcess, EnvironmentIsPassedAsGiven) {
  ChildProcess child({.argv = {"/bin/sh", "-c", "echo \"$ONLY:$HOME\""},
                      .stdinMode = StreamMode::null,
                      .stdoutMode = StreamMode::pipe,
                      .stderrMode = StreamMode::null,
                      .environment = std::vector<std::string>{"ONLY=1"}});
  EXPECT_EQ(child.communicate("").out, "1:\n");
}

TEST(ChildProcess, ATimeLimitEndsTheServingNotTheChild) {
  ChildProcess child(shell("exec sleep 1000"));
  const auto out = child.communicate("", {}, std::chrono::milliseconds(100));
  EXPECT_TRUE(out.timedOut);
  EXPECT_FALSE(child.hasEnded());
  child.kill();
  EXPECT_EQ(child.wait(), -9);
  EXPECT_TRUE(child.waitFor(std::chrono::seconds(0)));
}

TEST(ChildProcess, AProgramThatCannotStartIsASystemError) {
  EXPECT_THROW(ChildProcess({.argv = {"/no/such/program"},
                             .stdinMode = StreamMode::null,
                             .stdoutMode = StreamMode::null,
                             .stderrMode = StreamMode::null,
                             .environment = std::nullopt}),
               std::system_error);
}

TEST(ChildProcess, TheOwnerEndsARunningChildWithItsTree) {
  testing::TempDir dir;
  const std::string pids = (dir / "pids").string();
  int shellPid = 0;
  {
    ChildProcess child(shell("sleep 1000 & echo $! > " + pids + "; wait"));
    shellPid = child.pid();
    EXPECT_EQ(child.processGroup(), child.pid());
    testing::readPids(pids);
  }
  EXPECT_FALSE(testing::isAlive(shellPid));
  EXPECT_TRUE(testing::endsSoon(testing::readPids(pids).at(0)));
}

}  // namespace
}  // namespace pyModra
