/*
 * Keeps one solver process running for the job manager and feeds it from a thread of its own.
 * run() takes a job, makes sure that the process is up and has reported "started", sends the job,
 * and waitForJob follows its messages until there is an outcome; a crash, a cancel or an exceeded
 * limit leads to restart(). processLock_ guards the process, its folder and the stopped_ and
 * ending_ flags, because stop() and the destructor can run while the feeder is at work. A start
 * creates a new folder, whose path also marks what the process starts.
 */
#include "carvantaCore/jobs/workerSlot.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

#include "base/paths.h"
#include "base/process.h"
#include "carvantaCore/jobs/orphans.h"
#include "carvantaCore/jobs/worker.h"

namespace carvantaCore {

namespace fs = std::filesystem;

namespace {

constexpr const char* MODULE = "jobs";
constexpr const char* THREAD_VARS[] = {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"};

// Seconds as the log lines write them: 60 for a whole number, else 0.5.
std::string secondsText(std::chrono::milliseconds ms) {
  if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000);
  return base::formatReal(static_cast<double>(ms.count()) / 1000.0);
}

std::string textOrEmpty(const base::Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

// The variable that marks a solver process and everything it starts: its path is
// new at every start.
std::string traceEntry(const fs::path& tmpDir) { return "CARV_WORKER_TRACE=" + (tmpDir / "start.trace").string(); }

// A solver process that ended by itself (a crash, a kill from outside) leaves what
// it started with a new parent, out of reach of the tree kill; every such process
// still carries the solver's mark. Also what they start meanwhile is caught.
void killLeftBehind(const std::string& mark) {
  // One pass is not enough, since a process can start another between the listing and the kill.
  // The loop ends at the first empty listing, and after 20 rounds with 10 ms pauses, about 0.2 s
  // of waiting, in any case.
  for (int round = 0; round < 20; ++round) {
    const std::vector<pid_t> found = base::processesWithEnvironmentEntry(mark);
    if (found.empty()) return;
    for (const pid_t pid : found) ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

fs::path makeSolverDir(const fs::path& root) {
  std::string pattern = (root / (std::string(TMP_PREFIX) + std::to_string(::getpid()) + "_XXXXXX")).string();
  // mkdtemp writes the final name over the six X, so it needs a writable copy with a terminating
  // zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data()))
    throw std::system_error(errno, std::generic_category(), "cannot create the folder of a solver process");
  return fs::path(buf.data());
}

// Also takes lines ending in "\r\n". A newline at the very end adds no empty last line, and
// getline clears the string that was moved from before filling it again.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(std::move(line));
  }
  return result;
}

// Puts each item on an indented line of its own. Five items with maxLines 3 give the first three
// and then "...".
std::string joinIndented(std::vector<std::string> items, std::size_t maxLines) {
  if (items.size() > maxLines) {
    items.resize(maxLines);
    items.emplace_back("...");
  }
  std::string text;
  for (const std::string& item : items) text += "\n    " + item;
  return text;
}

}  // namespace

// The first process is started in the caller's thread, so a failure leaves the constructor as an
// exception before there is a feeder thread to join.
WorkerSlot::WorkerSlot(JobManager& manager, int index) : manager_(manager), index_(index) {
  start();
  feeder_ = std::thread([this] { run(); });
}

WorkerSlot::~WorkerSlot() {
  {
    std::lock_guard lock(processLock_);
    // Has to be set before the join: the feeder waits for it at the end of run(), and the join
    // would otherwise never return. A feeder waiting in manager_.nextJob() must also be let go by
    // the manager.
    ending_ = true;
  }
  endingChanged_.notify_all();
  stop();
  if (feeder_.joinable()) feeder_.join();
}

std::string WorkerSlot::prefix() const { return "solver process " + std::to_string(index_); }

pid_t WorkerSlot::pid() const {
  std::lock_guard lock(processLock_);
  return process_ ? process_->pid() : -1;
}

void WorkerSlot::start() {
  const JobSettings& settings = manager_.settings();
  std::lock_guard lock(processLock_);
  // Tested under the same lock under which stop() sets it. So either this start is refused, or the
  // kill() in stop() comes later and finds the new process.
  if (stopped_) throw std::runtime_error("the solver slot has been stopped");
  // False until the handshake in waitForStart, so run() sends no job to a process that has not
  // reported.
  started_ = false;
  process_.reset();
  auto [host, child] = MessagePipe::createPair();
  tmpDir_ = makeSolverDir(settings.tmpRoot.empty() ? fs::temp_directory_path() : settings.tmpRoot);
  try {
    // The temporary files of the solver go to its own folder, which kill() removes with everything
    // in it.
    std::vector<std::string> vars{traceEntry(tmpDir_), "TMPDIR=" + tmpDir_.string(),
                                  std::string(SOLVER_PROCESS_VAR) + "=1"};
    for (const char* name : THREAD_VARS) {
      // A value set for the host is kept. Without one each of these libraries gets one thread; by
      // default they would use all cores in every solver process.
      const char* value = std::getenv(name);
      vars.push_back(std::string(name) + "=" + (value ? value : "1"));
    }
    for (const std::string& extra : settings.extraEnv) vars.push_back(extra);
    // Standard output goes to the host's standard error. Only these four signals
    // get their default action back, so a SIGPIPE the host ignores stays ignored
    // in the solver. What an ended solver left in its process group ends with it.
    process_ = std::make_unique<base::ChildProcess>(base::SpawnOptions{
        .argv = solverArguments(settings.program, base::ChildProcess::PASSED_FD, manager_.conf(), tmpDir_),
        .program = settings.program,
        .stdinMode = base::StreamMode::null,
        .stdoutMode = base::StreamMode::toStderr,
        .stderrMode = base::StreamMode::inherit,
        .environment = base::environmentWith(vars),
        .passFd = child.fd(),
        .defaultSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT},
        .endGroupWithChild = true,
        .stopGrace = std::chrono::milliseconds(0),
        .stopWait = std::chrono::milliseconds(5000)});
  } catch (...) {
    // The form with an error code does not throw, so the original failure is the one passed on.
    // The cleared path keeps kill() and logTrace() from using the removed folder.
    std::error_code ignored;
    fs::remove_all(tmpDir_, ignored);
    tmpDir_.clear();
    throw;
  }
  // Reached only when the process has been started. After a failed start the old pipe stays in
  // conn_, but process_ is null, so waitForStart does not read from it.
  conn_ = std::move(host);
}

// The tree is killed first, then whatever still carries the mark, and the folder goes last,
// because the mark is made from its path. The lock is held throughout, so pid() and processAlive()
// in other threads wait. On a second call the empty tmpDir_ skips the search and the removal.
void WorkerSlot::kill() {
  const JobSettings& settings = manager_.settings();
  std::lock_guard lock(processLock_);
  if (process_) process_->killTree(settings.killGrace, settings.killWait);
  if (!tmpDir_.empty()) {
    killLeftBehind(traceEntry(tmpDir_));
    std::error_code ignored;
    fs::remove_all(tmpDir_, ignored);
    tmpDir_.clear();
  }
}

void WorkerSlot::stop() {
  {
    std::lock_guard lock(processLock_);
    // Set before the kill, so that a feeder in the middle of a restart cannot bring up another
    // process afterwards. The lock is released first because kill() takes it itself.
    stopped_ = true;
  }
  kill();
}

void WorkerSlot::restart() {
  kill();
  try {
    start();
  } catch (const std::exception& e) {
    // The slot goes on: the next job's start handshake tries again.
    bool stopped;
    {
      std::lock_guard lock(processLock_);
      // A start refused because the slot has been stopped is part of the normal end and is not
      // logged as an error.
      stopped = stopped_;
    }
    if (!stopped) manager_.logger().error(MODULE, prefix() + " cannot be started - " + e.what());
  }
}

bool WorkerSlot::isStopped() const {
  std::lock_guard lock(processLock_);
  return stopped_;
}

bool WorkerSlot::processAlive() {
  std::lock_guard lock(processLock_);
  return process_ && !process_->hasEnded();
}

void WorkerSlot::run() {
  // A stopped slot has no process any more: the jobs still queued stay as they
  // are, and the host ends.
  while (!manager_.stopping() && !isStopped()) {
    JobPtr job = manager_.nextJob();
    // The slot may have been stopped while nextJob() was waiting, so the flag is asked again
    // before the process is used.
    if (!job || isStopped()) continue;
    // Only a process that has reported can have ended while idle; one that has not is left to
    // waitForStart. The restart clears started_, so the next line waits for the new process.
    if (started_ && endedWhileIdle()) restart();
    if (!started_ && !waitForStart()) {
      if (isStopped()) continue;
      manager_.finishJob(*job, "error", "the solver process does not start", 500);
      continue;
    }
    try {
      // Set before the sending, so the time needed to send a large job counts towards its limit.
      job->setStartedTime(manager_.now());
      // A process that does not read holds up a job larger than the pipe's buffer:
      // a cancel or the limit ends the sending, and the watch below the job.
      conn_.send(base::Json::array({job->id(), job->type(), job->data()}), manager_.settings().pollStep,
                 [&] { return !job->cancelRequested() && !overLimit(*job); });
      waitForJob(*job);
    } catch (const PipeError&) {
      // Covers a failed send, a closed pipe and a broken message. The job is finished before the
      // restart, so its outcome does not wait for the new process.
      manager_.finishJob(*job, "error", "solver process has stopped unexpectedly", 500);
      manager_.logger().error(MODULE, "job " + job->id() + " - " + job->type() + " - solver process " +
                                          std::to_string(index_) + " has stopped unexpectedly - restarted");
      restart();
    }
  }
  std::unique_lock lock(processLock_);
  // Leaving the loop does not end the thread: it stays here until the destructor runs. The
  // condition also covers a notification sent before the wait began.
  endingChanged_.wait(lock, [this] { return ending_; });
}

// Each try has its own time limit: with 3 tries of 60 s a job can wait some 180 s, plus the
// restarts. The last failed try restarts too, so the next job meets a fresh process.
bool WorkerSlot::waitForStart() {
  const JobSettings& settings = manager_.settings();
  for (int attempt = 1; attempt <= settings.startupTries; ++attempt) {
    const auto deadline = std::chrono::steady_clock::now() + settings.startupTimeout;
    try {
      while (!started_ && std::chrono::steady_clock::now() < deadline && processAlive() && !manager_.stopping() &&
             !isStopped()) {
        // Waiting in short steps lets the loop notice a stop, an ended process or the deadline
        // although no message comes.
        if (!conn_.poll(settings.pollStep)) continue;
        base::Json message = conn_.receive();
        if (!message.is_array() || message.empty() || !message[0].is_string()) continue;
        const std::string kind = message[0].get<std::string>();
        if (kind == "started")
          started_ = true;
        else if (kind == "log")
          relay(message);
      }
    } catch (const PipeError&) {
      // End of pipe or a failure: this try has failed. A process that closed its
      // end is ending; let it, so that its exit code can be told.
      std::lock_guard lock(processLock_);
      if (process_) process_->waitFor(settings.killWait);
    }
    if (started_) return true;
    // Asked before the report, so that an ending host does not log its own stop as a failed start.
    if (manager_.stopping() || isStopped()) return false;

    std::string what;
    bool alive = false;
    {
      std::lock_guard lock(processLock_);
      if (!process_) {
        what = " has not started - no process could be started";
      } else {
        alive = !process_->hasEnded();
        what = " (pid " + std::to_string(process_->pid()) + ") has not started - ";
        what += alive ? "still running after " + secondsText(settings.startupTimeout) + "s"
                      : "ended with exit code " + std::to_string(process_->exitCode().value_or(-1));
      }
    }
    manager_.logger().error(MODULE, prefix() + what + " - try " + std::to_string(attempt) + " of " +
                                        std::to_string(settings.startupTries) + ", restarted");
    // Trace and stacks must be taken before the restart, which kills the process and removes the
    // folder with the trace. The stacks are taken on the first try only, as the debugger may need
    // up to debuggerTimeout.
    logTrace();
    if (alive && attempt == 1) logNativeStacks();
    restart();
  }
  return false;
}

bool WorkerSlot::endedWhileIdle() {
  if (processAlive()) return false;
  // What it sent before its end still reaches the log.
  try {
    // Reads until nothing has arrived for 1 ms. Messages other than log lines are dropped, since
    // no job has been sent that they could belong to.
    while (conn_.poll(std::chrono::milliseconds(1))) {
      const base::Json message = conn_.receive();
      if (message.is_array() && !message.empty() && message[0] == "log") relay(message);
    }
  } catch (const PipeError&) {
    // Its end of the pipe is closed.
  }
  std::string what;
  {
    std::lock_guard lock(processLock_);
    // True makes run() call restart(), where a stopped slot is refused without an error line.
    if (stopped_ || !process_) return true;  // the host stops: nothing to report
    what = " (pid " + std::to_string(process_->pid()) + ") has ended while waiting for a job - exit code " +
           std::to_string(process_->exitCode().value_or(-1));
  }
  manager_.logger().error(MODULE, prefix() + what + " - restarted");
  return true;
}

void WorkerSlot::relay(const base::Json& message) {
  // A line that is too short or has no text as its level is dropped. An unknown level is logged as
  // info.
  if (message.size() < 4 || !message[1].is_string()) return;
  const std::string level = message[1].get<std::string>();
  const std::string module = textOrEmpty(message[2]);
  const std::string text = message[3].is_string() ? message[3].get<std::string>() : base::textOf(message[3]);
  Logger& logger = manager_.logger();
  if (level == "debug")
    logger.debug(module, text);
  else if (level == "warning")
    logger.warning(module, text);
  else if (level == "error")
    logger.error(module, text);
  else
    logger.info(module, text);
}

// A limit that is no number, or 0, means none. With a limit of 30 and a start at 100, the job is
// within it at 130 and over it at 130.5. A job without a start time counts as running for 0 s.
bool WorkerSlot::overLimit(const Job& job) const {
  const base::Json limit = job.maxRunTime();
  return limit.is_number() && limit.get<double>() != 0.0 &&
         manager_.now() - job.startedTime().value_or(manager_.now()) > limit.get<double>();
}

void WorkerSlot::waitForJob(Job& job) {
  const JobSettings& settings = manager_.settings();
  Logger& logger = manager_.logger();
  const std::string head = "job " + job.id() + " - " + job.type() + " - ";
  for (;;) {
    // Cancel and limit are looked at before every read, in this order: a cancelled job that is
    // also over its limit ends as cancelled, and an answer still in the pipe is not read any more.
    if (job.cancelRequested()) {
      restart();
      const std::string message = job.cancelMessage();
      manager_.finishJob(job, "cancelled", message, 200);
      logger.info(MODULE, head + job.size() + " - cancelled - " + message);
      return;
    }
    if (overLimit(job)) {
      restart();
      const std::string text = base::textOf(job.maxRunTime());
      manager_.finishJob(job, "error", "time limit exceeded - the problem has been stopped after " + text + "s", 504);
      logger.error(MODULE, head + job.size() + " - time limit of " + text + "s exceeded - solver process " +
                               std::to_string(index_) + " restarted");
      return;
    }
    if (!conn_.poll(settings.pollStep)) {
      // The process is asked about only when the pipe has nothing to read, so a "done" sent just
      // before its end still counts.
      if (!processAlive()) throw PipeClosed("the solver process has ended");
      continue;
    }
    const base::Json message = conn_.receive();
    // A missing field or a wrong type in a message is turned into a PipeError, so run() finishes
    // the job with 500 and restarts the process instead of the exception ending the feeder thread.
    try {
      if (!message.is_array() || message.empty() || !message[0].is_string()) continue;
      const std::string kind = message[0].get<std::string>();
      if (kind == "log") {
        relay(message);
      } else if (kind == "running") {
        job.setSize(textOrEmpty(message.at(2)));
        manager_.setStatus(job, "running", "Problem is running");
      } else if (kind == "done") {
        const base::Json& answer = message.at(2);
        job.setSize(textOrEmpty(answer.at("size")));
        const base::Json& solvingTime = answer.at("solvingTime");
        if (answer.at("isSolution").get<bool>()) {
          base::Json results = base::Json::object();
          results["objVal"] = answer.at("objVal");
          results["solvingTime"] = solvingTime;
          // Copied last, so an "objVal" or "solvingTime" among the handler's own results replaces
          // the value set above.
          for (const auto& [key, value] : answer.at("results").items()) results[key] = value;
          manager_.finishJob(job, "solution", "Solution has been found", 200, std::move(results));
          logger.info(MODULE, head + job.size() + " - solution - objVal " + base::textOf(answer.at("objVal")) + " - " +
                                  base::textOf(solvingTime) + "s");
        } else {
          manager_.finishJob(job, "noSolution", "No solution has been found", 404);
          logger.info(MODULE, head + job.size() + " - noSolution - " + base::textOf(solvingTime) + "s");
        }
        return;
      } else if (kind == "error") {
        // The size is null when the job failed before its handler was built; it then becomes empty
        // text and is left out of the log line.
        const std::string size = textOrEmpty(message.at(4));
        const std::string text = textOrEmpty(message.at(2));
        job.setSize(size);
        manager_.finishJob(job, "error", text, message.at(3).get<int>());
        logger.error(MODULE, head + (size.empty() ? "" : size + " - ") + text);
        return;
      }
    } catch (const base::Json::exception& e) {
      throw PipeError(std::string("broken message from the solver process: ") + e.what());
    }
  }
}

void WorkerSlot::logTrace(std::size_t maxLines) {
  fs::path file;
  {
    std::lock_guard lock(processLock_);
    // Only the path is taken under the lock; the file is read after its release, so other threads
    // do not wait for the disk.
    if (!tmpDir_.empty()) file = tmpDir_ / "start.trace";
  }
  std::string text;
  try {
    // Goes to the handler below, so a missing folder and an unreadable trace give the same log
    // line.
    if (file.empty()) throw std::runtime_error("no folder");
    text = base::readFile(file);
  } catch (const std::exception&) {
    manager_.logger().error(MODULE, prefix() + ": no start trace - the process has not reached the program's own code");
    return;
  }
  manager_.logger().error(MODULE, prefix() + " start trace:" + joinIndented(lines(text), maxLines));
}

void WorkerSlot::logNativeStacks(std::size_t maxLines) {
  const fs::path gdb = base::findProgram("gdb");
  if (gdb.empty()) {
    manager_.logger().error(MODULE, prefix() + ": no native stacks - gdb not found");
    return;
  }
  std::vector<std::string> found;
  try {
    // -batch makes gdb leave after its commands, -nx skips its start files and -p attaches to the
    // running solver. At most 40 frames are shown per thread.
    const std::string output = base::captureOutput({gdb.string(), "-batch", "-nx", "-p", std::to_string(pid()), "-ex",
                                                    "thread apply all bt 40", "-ex", "info sharedlibrary"},
                                                   manager_.settings().debuggerTimeout);
    // Blank lines are dropped before the cut, so they do not use up maxLines.
    for (std::string& line : lines(output))
      if (line.find_first_not_of(" \t") != std::string::npos) found.push_back(std::move(line));
  } catch (const std::exception& e) {
    // A failed or late gdb becomes the logged text, so waitForStart still gets to its restart.
    found = {std::string("gdb failed - ") + e.what()};
  }
  manager_.logger().error(MODULE, prefix() + " native stacks (gdb):" + joinIndented(std::move(found), maxLines));
}

}  // namespace carvantaCore
