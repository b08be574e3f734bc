/*
 * Runs small system programs in place of the solver and checks what runSolver reports: output
 * lines, exit code, a failed start and both stages of the watchdog. runOf builds the basic run, to
 * which the watchdog tests add their limits. Those limits are far shorter than the 60 s sleep, so
 * an early end points to the watchdog.
 */
#include "modra/cbcRunner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/process.h"

namespace modra {
namespace {

using namespace std::chrono_literals;

SolverRun runOf(std::vector<std::string> argv, std::vector<std::string>* lines = nullptr) {
  SolverRun run;
  run.argv = std::move(argv);
  // The lambda keeps the bare pointer, so the vector must outlive the run. Without one, output
  // stays unset and runSolver drops the lines.
  if (lines) run.output = [lines](std::string_view l) { lines->emplace_back(l); };
  return run;
}

TEST(CbcRunnerTest, PassesOutputLinesAndTheExitCode) {
  std::vector<std::string> lines;
  SolverOutcome out = runSolver(runOf({"/bin/echo", "two words", "; no shell"}, &lines));
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"two words ; no shell"});
  EXPECT_EQ(runSolver(runOf({"/bin/false"})).exitCode, 1);
}

TEST(CbcRunnerTest, AProgramThatCannotStartIsAnError) {
  EXPECT_THROW(runSolver(runOf({"/nonexistent/cbc"})), std::runtime_error);
}

TEST(CbcRunnerTest, WatchdogInterruptsAtTheTimeLimit) {
  SolverRun run = runOf({"/bin/sleep", "60"});
  run.timeLimit = 200ms;
  // So long a grace leaves sleep to die of SIGINT itself, which is why killed must stay false.
  run.grace = 60s;
  auto start = std::chrono::steady_clock::now();
  SolverOutcome out = runSolver(run);
  EXPECT_TRUE(out.interrupted);
  EXPECT_FALSE(out.killed);
  EXPECT_EQ(out.signal, SIGINT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50s);
}

TEST(CbcRunnerTest, WatchdogKillsAChildThatIgnoresTheInterrupt) {
  pid_t child = 0;
  // An ignored signal stays ignored across exec, so sleep outlives the SIGINT and the second stage
  // has to end it.
  SolverRun run = runOf({"/usr/bin/env", "--ignore-signal=INT", "/bin/sleep", "60"});
  run.timeLimit = 100ms;
  run.grace = 300ms;
  run.started = [&](pid_t pid) { child = pid; };
  SolverOutcome out = runSolver(run);
  EXPECT_TRUE(out.interrupted);
  EXPECT_TRUE(out.killed);
  EXPECT_NE(out.signal, 0);
  EXPECT_GT(child, 0);
  EXPECT_FALSE(base::processExists(child));
}

TEST(CbcRunnerTest, LinesOfBothStreamsArriveWithoutTheirBreaks) {
  std::vector<std::string> lines;
  SolverOutcome out =
      runSolver(runOf({"/bin/sh", "-c", "printf 'one\\r\\ntwo\\n'; printf 'three\\n' >&2; printf last"}, &lines));
  EXPECT_EQ(out.exitCode, 0);
  // "last" has no line feed and must still arrive as a line.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "last"}));
}

TEST(CbcRunnerTest, GraceGrowsWithTheLimitWithinBounds) {
  EXPECT_EQ(graceFor(2s), 3s);
  EXPECT_EQ(graceFor(100s), 10s);
  EXPECT_EQ(graceFor(3600s), 30s);
}

}  // namespace
}  // namespace modra
