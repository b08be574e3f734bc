// Child processes: streams served together, environment, exit codes, the end of
// a child's tree, captured output with a time limit, the search on PATH.
#include "base/childProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "base/paths.h"
#include "base/process.h"
#include "base/tempDir_test.h"

namespace base {
namespace {

using namespace std::chrono_literals;

// Every stream is on a pipe, so communicate() serves input, output and errors together. With no
// environment given the child keeps the caller's, PATH included, which lets the scripts name tools
// such as yes, head and sleep bare.
SpawnOptions shell(const std::string& script) {
  return SpawnOptions{.argv = {"/bin/sh", "-c", script},
                      .stdinMode = StreamMode::pipe,
                      .stdoutMode = StreamMode::pipe,
                      .stderrMode = StreamMode::pipe,
                      .environment = std::nullopt};
}

// Polls instead of waiting, because the processes asked about are often grandchildren, which this
// process cannot collect. The 60 s only bound a failing run; a passing one returns within about 5
// ms of the end.
bool endsSoon(int pid) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (processExists(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The first process id written to a file; waits (generously) until it is there.
int readPid(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The trailing line break proves that the writer has finished: "12" could be the first half of
    // "1234\n". std::stoi stops at the break.
    if (!content.empty() && content.back() == '\n') return std::stoi(content);
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no pid file " + path.string());
    std::this_thread::sleep_for(5ms);
  }
}

// Everything until the end of the stream.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  // read() gives 0 only once every write end of the pipe is closed, so a caller has to close its
  // own copy first or this loop blocks for good. A read error ends the loop as well.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

using TempDir = base::testing::TempDir;

TEST(ChildProcess, LargeInputAndOutputFlowAtTheSameTime) {
  // The child writes much to both outputs before it reads its input, and
  // echoes the input afterwards: a blocking writer would deadlock here.
  ChildProcess child(shell("yes err | head -c 300000 >&2; cat"));
  std::string input;
  // The input comes to 1,088,890 bytes, far above the 64 KiB that a Linux pipe holds by default,
  // so it cannot be written in one go before the output is read.
  for (int i = 0; i < 100000; ++i) input += "line " + std::to_string(i) + "\n";
  const ChildProcess::Output out = child.communicate(input);
  EXPECT_EQ(out.out, input);
  EXPECT_EQ(out.err.size(), 300000u);
  EXPECT_EQ(child.wait(), 0);
}

TEST(ChildProcess, LinesArriveInOrderWithTheirBreaks) {
  // The script covers the three shapes of a line: with text, empty (only its break), and a last
  // one without a break, which is handed over when the stream ends.
  ChildProcess child(shell("printf 'a\\n\\nb\\nlast'; exit 3"));
  std::vector<std::string> lines;
  const auto out = child.communicate("", [&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "\n", "b\n", "last"}));
  // Lines given to the handler are not collected a second time.
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(child.wait(), 3);
  EXPECT_EQ(child.exitCode(), 3);
}

TEST(ChildProcess, ABrokenInputPipeIsNoError) {
  // The shell closes its standard input, the last read end of that pipe. The 1 MiB written below
  // cannot fit into the pipe, so the write is bound to meet the broken pipe.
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
  // Both echoes run one after the other in the same shell and write to the same pipe, so their
  // order is fixed. There is no separate pipe for standard error, which leaves err empty.
  const auto out = child.communicate("");
  EXPECT_EQ(out.out, "one\ntwo\n");
  EXPECT_EQ(out.err, "");
}

TEST(ChildProcess, StandardOutputCanGoToTheCallersStandardError) {
  // Standard error of this process is a pipe for the start of the child.
  int fds[2];
  // Close-on-exec keeps these two descriptors out of the child. The copy that dup2 makes on
  // standard error does not carry the flag, so the child does get that one.
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const int savedStderr = ::dup(STDERR_FILENO);
  ASSERT_GE(savedStderr, 0);
  ::dup2(fds[1], STDERR_FILENO);
  // Held in an optional and filled inside the try block, so that standard error is put back even
  // when the start throws. The check comes after that, and its message then reaches the real
  // standard error.
  std::optional<ChildProcess> child;
  try {
    child.emplace(SpawnOptions{.argv = {"/bin/sh", "-c", "echo one; echo two >&2"},
                               .stdinMode = StreamMode::null,
                               .stdoutMode = StreamMode::toStderr,
                               .stderrMode = StreamMode::null});
  } catch (...) {
  }
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  ::close(fds[1]);
  ASSERT_TRUE(child);
  // The child now has the only write ends, as ours are closed or replaced, so the reading ends
  // when the child does. "two" went to the null device.
  EXPECT_EQ(readAll(fds[0]), "one\n");
  ::close(fds[0]);
  EXPECT_EQ(child->wait(), 0);
}

TEST(ChildProcess, EnvironmentIsPassedAsGiven) {
  // The given list is the whole environment, not an addition to ours: HOME is unset in the child
  // and nothing follows the colon.
  ChildProcess child({.argv = {"/bin/sh", "-c", "echo \"$ONLY:$HOME\""},
                      .stdinMode = StreamMode::null,
                      .stdoutMode = StreamMode::pipe,
                      .stderrMode = StreamMode::null,
                      .environment = std::vector<std::string>{"ONLY=1"}});
  EXPECT_EQ(child.communicate("").out, "1:\n");
}

TEST(ChildProcess, EnvironmentWithOverrides) {
  ::setenv("CARVANTA_CHILD_TEST", "old", 1);
  // The variable exists beforehand, so the counts below show that an override replaces the old
  // entry instead of joining it. An override with an empty value stays as "NAME=" and does not
  // remove the variable.
  auto env = environmentWith({"CARVANTA_CHILD_TEST=new", "CARVANTA_CHILD_EXTRA="});
  ::unsetenv("CARVANTA_CHILD_TEST");
  EXPECT_EQ(std::count(env.begin(), env.end(), "CARVANTA_CHILD_TEST=new"), 1);
  EXPECT_EQ(std::count(env.begin(), env.end(), "CARVANTA_CHILD_TEST=old"), 0);
  EXPECT_EQ(std::count(env.begin(), env.end(), "CARVANTA_CHILD_EXTRA="), 1);
}

TEST(ChildProcess, ExitCodes) {
  // The program started is named apart from the argv[0] it gets.
  ChildProcess ok({.argv = {"true"}, .program = "/bin/true", .environment = std::vector<std::string>{}});
  ChildProcess failing({.argv = {"false"}, .program = "/bin/false", .environment = std::vector<std::string>{}});
  // exitCode() has a value only after the end was noticed, so the wait has to come first.
  EXPECT_TRUE(ok.waitFor(30s));
  EXPECT_TRUE(failing.waitFor(30s));
  EXPECT_EQ(ok.exitCode(), 0);
  EXPECT_EQ(failing.exitCode(), 1);
}

TEST(ChildProcess, AProgramThatCannotStartIsASystemError) {
  EXPECT_THROW(ChildProcess({.argv = {"/no/such/program"},
                             .stdinMode = StreamMode::null,
                             .stdoutMode = StreamMode::null,
                             .stderrMode = StreamMode::null,
                             .environment = std::nullopt}),
               std::system_error);
  // The same failure with the output streams on pipes, and with the missing program named apart
  // from argv[0].
  EXPECT_THROW(ChildProcess({.argv = {"x"}, .program = "/nonexistent/program"}), std::system_error);
}

TEST(ChildProcess, APassedDescriptorBecomesDescriptorThree) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  std::string output;
  {
    ChildProcess child({.argv = {"/bin/sh", "-c", "echo passed >&3"},
                        .stdinMode = StreamMode::null,
                        .stdoutMode = StreamMode::null,
                        .stderrMode = StreamMode::null,
                        .passFd = fds[1]});
    ::close(fds[1]);
    // The test's own write end was closed just before; with it open, this read would never see the
    // end of the stream. It also shows that a close-on-exec descriptor reaches the child when it
    // is passed.
    output = readAll(fds[0]);
    EXPECT_EQ(child.wait(), 0);
  }
  ::close(fds[0]);
  EXPECT_EQ(output, "passed\n");
}

TEST(ChildProcess, OnlyTheNamedSignalsGetTheirDefaultAction) {
  // SIGPIPE ignored here stays ignored in a child unless it is named.
  const auto ignoresSigpipe = [](const SpawnOptions& options) {
    ChildProcess child(options);
    const std::string status = child.communicate("").out;
    child.wait();
    const std::size_t at = status.find("SigIgn:");
    EXPECT_NE(at, std::string::npos);
    // The label is 7 characters long, and std::stoull skips the tab after it and stops at the
    // line's end. Signal n is bit n - 1 of the mask: SIGPIPE, 13 on Linux, is bit 12, or 0x1000.
    const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
    return ((mask >> (SIGPIPE - 1)) & 1) == 1;
  };
  // An ignored signal stays ignored across exec, unlike a handler, so this setting reaches the
  // child unless the start resets it.
  const auto old = ::signal(SIGPIPE, SIG_IGN);
  const SpawnOptions reset{.argv = {"/bin/cat", "/proc/self/status"}, .stdinMode = StreamMode::null};
  SpawnOptions kept = reset;
  // The default list without SIGPIPE and a few others; only the missing SIGPIPE matters here.
  kept.defaultSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  EXPECT_FALSE(ignoresSigpipe(reset));
  EXPECT_TRUE(ignoresSigpipe(kept));
  ::signal(SIGPIPE, old);
}

TEST(ChildProcess, ATimeLimitEndsTheServingNotTheChild) {
  // exec puts sleep in the shell's place. kill() reaches the child alone, so a sleep below the
  // shell would be left running.
  ChildProcess child(shell("exec sleep 1000"));
  // sleep writes nothing and keeps its pipes open, so only the limit can end this call.
  const auto out = child.communicate("", {}, std::chrono::milliseconds(100));
  EXPECT_TRUE(out.timedOut);
  EXPECT_FALSE(child.hasEnded());
  child.kill();
  // SIGKILL is signal 9, and an end by a signal is reported as its negative number.
  EXPECT_EQ(child.wait(), -9);
  // The end is already known, so even a limit of zero gives true.
  EXPECT_TRUE(child.waitFor(std::chrono::seconds(0)));
}

TEST(ChildProcess, ALineCutByTheTimeLimitIsCompletedByTheNextServing) {
  // The pause of 0.5 s is ten times the 50 ms limit below, so at least one call should stop
  // between "par" and "tial".
  ChildProcess child(shell("printf 'par'; sleep 0.5; printf 'tial\\nend'"));
  std::vector<std::string> lines;
  int servings = 0;
  for (bool open = true; open; ++servings)
    open = child
               .communicate(
                   "", [&](std::string_view l) { lines.emplace_back(l); }, 50ms)
               .timedOut;
  // Without a time-out in between, the test would pass without ever having cut the line.
  EXPECT_GT(servings, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"partial\n", "end"}));
}

TEST(ChildProcess, KillTreeEndsTheProcessAndItsGroup) {
  ChildProcess sleeper({.argv = {"sleep", "600"}, .program = "/bin/sleep", .environment = std::vector<std::string>{}});
  EXPECT_FALSE(sleeper.hasEnded());
  EXPECT_EQ(::getpgid(sleeper.pid()), sleeper.pid());  // a process group of its own
  EXPECT_EQ(sleeper.processGroup(), sleeper.pid());
  sleeper.killTree(200ms, 5s);
  EXPECT_TRUE(sleeper.hasEnded());
  // sleep does not handle SIGTERM and dies of it within the grace, so the code is not that of a
  // SIGKILL.
  EXPECT_EQ(sleeper.exitCode(), -SIGTERM);
}

TEST(ChildProcess, TheOwnerEndsARunningChildWithItsTree) {
  TempDir dir;
  const std::string pids = (dir / "pids").string();
  // Waited for with a limit, and until it has ended.
  using Wait = std::optional<std::chrono::milliseconds>;
  for (const Wait stopWait : {Wait(5000ms), Wait()}) {
    // The shell writes the id of its background sleep and then waits, so both child and grandchild
    // are running when the owner goes.
    SpawnOptions options = shell("sleep 1000 & echo $! > " + pids + "; wait");
    options.stopGrace = 0ms;
    options.stopWait = stopWait;
    // Otherwise readPid could return the id left by the previous round.
    std::filesystem::remove(pids);
    int shellPid = 0;
    {
      ChildProcess child(options);
      shellPid = child.pid();
      // Waits until the grandchild exists; the destructor could otherwise run before there is a
      // tree to end.
      readPid(pids);
    }
    // The destructor has collected the shell, so its id is gone at once. The grandchild is
    // collected by another process, perhaps a little later, hence the polling.
    EXPECT_FALSE(processExists(shellPid));
    EXPECT_TRUE(endsSoon(readPid(pids)));
  }
}

TEST(ChildProcess, WhatTheChildLeftInItsGroupCanEndWithIt) {
  TempDir dir;
  const std::string pids = (dir / "pids").string();
  for (const bool endGroup : {true, false}) {
    std::filesystem::remove(pids);
    SpawnOptions options = shell("sleep 1000 & echo $! > " + pids);
    options.endGroupWithChild = endGroup;
    ChildProcess child(options);
    const int left = readPid(pids);
    // waitFor and not communicate: the sleep holds copies of the output pipes, so their end would
    // not come while it lives.
    EXPECT_TRUE(child.waitFor(60s));
    EXPECT_EQ(child.exitCode(), 0);
    if (endGroup) {
      EXPECT_TRUE(endsSoon(left));
    } else {
      EXPECT_TRUE(processExists(left));
      ::kill(left, SIGKILL);
      // Nothing else ends this sleep in the second round, so the test does it by hand.
      EXPECT_TRUE(endsSoon(left));
    }
  }
}

TEST(ChildProcess, AChildStartedToDieWithItsParentStartsAsAnyOther) {
  // Started by fork and exec: the same streams, folder, environment, passed
  // descriptor, signal defaults and start failure as through posix_spawn.
  TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const auto old = ::signal(SIGPIPE, SIG_IGN);
  std::string passed;
  {
    // Each command of the script shows one option at work: the input line, the environment, the
    // folder, the joined standard error, descriptor 3 and the signal defaults.
    ChildProcess child({.argv = {"/bin/sh", "-c",
                                 "read line; echo \"$line:$ONLY:$(pwd)\"; echo err >&2; echo fd >&3;"
                                 "grep SigIgn /proc/self/status"},
                        .stdinMode = StreamMode::pipe,
                        .stdoutMode = StreamMode::pipe,
                        .stderrMode = StreamMode::toStdout,
                        .environment = std::vector<std::string>{"ONLY=1"},
                        .passFd = fds[1],
                        .workingDirectory = dir / "",
                        .dieWithParent = true});
    ::close(fds[1]);
    const auto out = child.communicate("in\n");
    passed = readAll(fds[0]);
    EXPECT_EQ(child.wait(), 0);
    // pwd may print the folder with its symbolic links resolved, so the expected path is made
    // canonical too.
    EXPECT_EQ(out.out.substr(0, out.out.find("SigIgn")),
              "in:1:" + std::filesystem::canonical(dir / "").string() + "\nerr\n");
    const unsigned long long ignored = std::stoull(out.out.substr(out.out.find("SigIgn:") + 7), nullptr, 16);
    EXPECT_EQ((ignored >> (SIGPIPE - 1)) & 1, 0u);
  }
  ::signal(SIGPIPE, old);
  ::close(fds[0]);
  EXPECT_EQ(passed, "fd\n");
  // The exec fails in the forked child, yet the error has to surface here in the constructor.
  EXPECT_THROW(ChildProcess({.argv = {"/no/such/program"}, .dieWithParent = true}), std::system_error);
}

TEST(ChildProcess, AChildStartedToDieWithItsParentEndsWithItsThread) {
  for (const bool dieWithParent : {true, false}) {
    std::optional<ChildProcess> child;
    // On Linux the parent-death signal follows the thread that started the child, not the whole
    // process. This thread ends right after the start, while the object lives on in the test's
    // thread.
    std::thread([&] {
      child.emplace(SpawnOptions{.argv = {"/bin/sleep", "60"}, .dieWithParent = dieWithParent});
    }).join();
    // The child sleeps for 60 s: with the option it has to be killed long before, without it 200
    // ms pass and the child still runs. The destructor then ends it.
    EXPECT_EQ(child->waitFor(dieWithParent ? 60s : 200ms), dieWithParent);
    if (dieWithParent) {
      EXPECT_EQ(child->exitCode(), -SIGKILL);
    }
  }
}

TEST(ChildProcess, CaptureOutput) {
  EXPECT_EQ(captureOutput({"/bin/echo", "a", "b"}, 30s), "a b\n");
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_THROW(captureOutput({"/bin/sleep", "600"}, 300ms), std::runtime_error);
  // Far below the 600 s of the sleep, so the program was killed and not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 60s);
}

TEST(ChildProcess, FindProgram) {
  EXPECT_FALSE(findProgram("sleep").empty());
  EXPECT_TRUE(findProgram("no-such-program-of-carvanta").empty());
}

}  // namespace
}  // namespace base
