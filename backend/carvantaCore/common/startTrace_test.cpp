/*
 * Checks the start trace at two levels: Tracer objects with files and intervals of their own, and
 * the free functions that follow CARV_WORKER_TRACE. The tests read the file back and either pick
 * out the step lines or search the text for dump headings. The hanging start is played by a named
 * thread that waits on a condition variable until the test lets it go.
 */
#include "carvantaCore/common/startTrace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "base/paths.h"

namespace carvantaCore {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class StartTraceTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = base::makeTempDir("startTrace_"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string read(const fs::path& p) const { return fs::exists(p) ? base::readFile(p) : ""; }
  // The whole line must match, which leaves out dump headings and stack frames; of "14:03:09 pid
  // 731 - workerMain" the part after the first " - " is kept, here workerMain.
  std::vector<std::string> stepLines(const fs::path& p) const {
    std::vector<std::string> steps;
    std::istringstream in(read(p));
    const std::regex step(R"(\d\d:\d\d:\d\d pid \d+ - .*)");
    for (std::string line; std::getline(in, line);)
      if (std::regex_match(line, step)) steps.push_back(line.substr(line.find(" - ") + 3));
    return steps;
  }
  fs::path dir_;
};

TEST_F(StartTraceTest, StepLinesHaveTimePidAndText) {
  const std::string line = startTrace::stepLine("workerMain");
  EXPECT_TRUE(
      std::regex_match(line, std::regex(R"(\d\d:\d\d:\d\d pid )" + std::to_string(::getpid()) + " - workerMain")))
      << line;
}

TEST_F(StartTraceTest, AQuickStartLeavesItsStepsAndNoDump) {
  const auto file = dir_ / "start.trace";
  {
    startTrace::Tracer tracer(file, std::chrono::duration_cast<std::chrono::milliseconds>(startTrace::TRACE_INTERVAL));
    EXPECT_TRUE(tracer.step("import carvantaCore"));
    EXPECT_TRUE(tracer.step("workerMain"));
    tracer.started();
  }
  EXPECT_EQ(stepLines(file), (std::vector<std::string>{"import carvantaCore", "workerMain", "started"}));
  EXPECT_EQ(read(file).find("stacks of the threads"), std::string::npos);
}

TEST_F(StartTraceTest, AHangingStartIsDumpedUntilStarted) {
  const auto file = dir_ / "start.trace";
  // A thread that hangs in a wait, as a stuck start would.
  std::mutex mutex;
  std::condition_variable release;
  bool released = false;
  std::thread hanging([&] {
    // The name makes the thread recognizable in the dump heading, which shows the thread's comm
    // entry; its 12 characters are within the 15 that Linux allows.
    pthread_setname_np(pthread_self(), "hangingStart");
    std::unique_lock lock(mutex);
    release.wait(lock, [&] { return released; });
  });

  startTrace::Tracer tracer(file, 20ms);
  ASSERT_TRUE(tracer.step("import carvantaCore"));
  // Wait (generously) for two dumps to be complete.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // Counts headings, which are written at the start of a dump: a third heading proves that the
  // first two dumps are complete.
  auto countDumps = [&] {
    const std::string text = read(file);
    std::size_t n = 0;
    for (auto at = text.find("stacks of the threads"); at != std::string::npos;
         at = text.find("stacks of the threads", at + 1))
      ++n;
    return n;
  };
  while (countDumps() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  tracer.started();
  const std::string text = read(file);
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  // The thread is let go and joined before the assertions below, because a failed ASSERT returns
  // from the test and a std::thread still joinable when destroyed ends the process.
  release.notify_all();
  hanging.join();

  ASSERT_GE(countDumps(), 3u);
  // The hanging thread shows its calls (a sanitizer's own threads may not answer).
  const std::string header = "(hangingStart), most recent call first:\n";
  const auto at = text.find(header);
  ASSERT_NE(at, std::string::npos) << text;
  // The 13 characters after the heading are compared with the no-answer text, which must not be
  // there.
  EXPECT_NE(text.compare(at + header.size(), 13, "  (no answer)"), 0) << text;
  // After started() no dump follows: the file ends with the step "started".
  const auto lastDump = text.rfind("stacks of the threads");
  const auto startedStep = text.rfind(" - started\n");
  ASSERT_NE(startedStep, std::string::npos);
  EXPECT_LT(lastDump, startedStep);
  EXPECT_EQ(startedStep + std::string(" - started\n").size(), text.size());
  EXPECT_EQ(stepLines(file).front(), "import carvantaCore");
}

TEST_F(StartTraceTest, AFileThatCannotBeOpenedIsTriedAgainLater) {
  const auto file = dir_ / "missing" / "start.trace";
  startTrace::Tracer tracer(file, 20s);
  EXPECT_FALSE(tracer.step("import carvantaCore"));
  EXPECT_FALSE(fs::exists(file));
  fs::create_directory(dir_ / "missing");
  // The tracer kept no open file after the failure, so the same object opens it once the folder is
  // there; the text of the failed step stays lost.
  EXPECT_TRUE(tracer.step("workerMain"));
  tracer.started();
  EXPECT_EQ(stepLines(file), (std::vector<std::string>{"workerMain", "started"}));
}

TEST_F(StartTraceTest, ProcessTraceFollowsTheVariable) {
  const char* saved = std::getenv("CARV_WORKER_TRACE");
  // Copied, since the setenv calls below may invalidate the pointer; saved itself is then only
  // tested for null.
  const std::string savedValue = saved ? saved : "";
  const auto file = dir_ / "start.trace";

  ::setenv("CARV_WORKER_TRACE", "", 1);
  startTrace::entryLine();
  // The ignored steps must not create the process-wide trace: the first one that opens is kept for
  // the whole process, and the last part of this test needs it to be the one on file.
  startTrace::step("ignored");
  startTrace::started();
  ::unsetenv("CARV_WORKER_TRACE");
  startTrace::step("ignored");
  EXPECT_TRUE(fs::is_empty(dir_));

  ::setenv("CARV_WORKER_TRACE", (dir_ / "missing" / "x").c_str(), 1);
  startTrace::entryLine();  // gives no error, writes nothing
  EXPECT_TRUE(fs::is_empty(dir_));

  ::setenv("CARV_WORKER_TRACE", file.c_str(), 1);
  startTrace::entryLine();
  startTrace::step("import carvantaCore");
  startTrace::step("workerMain");
  startTrace::started();
  EXPECT_EQ(stepLines(file),
            (std::vector<std::string>{"main module of the binary", "import carvantaCore", "workerMain", "started"}));

  if (saved)
    ::setenv("CARV_WORKER_TRACE", savedValue.c_str(), 1);
  else
    ::unsetenv("CARV_WORKER_TRACE");
}

}  // namespace
}  // namespace carvantaCore
