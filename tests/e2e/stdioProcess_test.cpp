// The driver itself: it must find what a host leaves behind, or the clean-stop
// checks of every end-to-end test would pass for the wrong reason.
#include "tests/e2e/stdioProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/process.h"

namespace e2e {
namespace {

StdioOptions shell(const std::string& script) { return StdioOptions{.args = {"-c", script}, .program = "/bin/sh"}; }

TEST(StdioProcess, FindsAGrandchildThatOutlivesItsHost) {
  StdioProcess host(shell("sleep 600 & echo $!; exec cat >/dev/null"));
  const auto line = host.readLine();
  ASSERT_TRUE(line.has_value()) << host.stderrText();
  const pid_t sleeper = std::stoi(*line);
  host.closeInput();
  EXPECT_EQ(host.waitExit(), 0);
  const auto left = host.leftovers();
  EXPECT_NE(std::find(left.begin(), left.end(), sleeper), left.end());
}

TEST(StdioProcess, FindsAnOrphanWhoseParentEndedAtOnce) {
  pid_t sleeper = -1;
  {
    StdioProcess host(shell("sleep 600 & echo $!; exit 3"));
    const auto line = host.readLine();
    ASSERT_TRUE(line.has_value());
    sleeper = std::stoi(*line);
    EXPECT_EQ(host.waitExit(), 3);
    const auto left = host.leftovers();
    EXPECT_NE(std::find(left.begin(), left.end(), sleeper), left.end());
  }
  // The driver's destructor ends (and reaps) what was left.
  EXPECT_FALSE(base::processExists(sleeper));
}

TEST(StdioProcess, ACleanExitLeavesNothing) {
  StdioProcess host(shell("echo one; echo two >&2; exit 0"));
  EXPECT_EQ(host.readToEnd(), std::vector<std::string>{"one"});
  EXPECT_EQ(host.waitExit(), 0);
  EXPECT_TRUE(host.leftovers().empty());
  EXPECT_EQ(host.stderrText(), "two\n");
}

}  // namespace
}  // namespace e2e
