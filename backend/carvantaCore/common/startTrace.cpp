/*
 * Appends start steps to a trace file and, from a watchdog thread, dumps the stacks of the
 * process's threads at a fixed interval. The free functions read the variable and keep one
 * process-wide Tracer under traceMutex; its first successful step opens the file and starts the
 * watchdog, and started ends the dumps before it writes its line. For a dump, the other threads
 * are signalled one after another; the signalled thread writes its own stack to dumpFd and reports
 * its id in answeredTid.
 */
#include "carvantaCore/common/startTrace.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace carvantaCore::startTrace {

namespace {

constexpr int MAX_FRAMES = 64;
constexpr auto ANSWER_TIMEOUT = std::chrono::seconds(2);

// State shared with the signal handler of the dumps (lock-free atomics only).
std::atomic<int> dumpFd{-1};
std::atomic<pid_t> answeredTid{0};

pid_t currentTid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// write may take only part of the text, so the rest is sent again; an interrupted call is
// repeated, and any other error drops what is left.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void writeOwnStack(int fd) {
  void* frames[MAX_FRAMES];
  const int n = ::backtrace(frames, MAX_FRAMES);
  ::backtrace_symbols_fd(frames, n, fd);
}

// errno is restored because the signal may arrive between a failed call and the interrupted code's
// look at it. The id is stored after the stack is written, so the waiting thread does not go on
// too early.
void onDumpSignal(int) {
  const int savedErrno = errno;
  const int fd = dumpFd.load();
  if (fd >= 0) writeOwnStack(fd);
  answeredTid.store(currentTid());
  errno = savedErrno;
}

int dumpSignal() { return SIGRTMIN + 3; }

// Must run before the first signal is sent, since the default action of a real-time signal ends
// the process.
void installHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* frames[1];
    ::backtrace(frames, 1);  // loads the unwinder now, not inside the signal handler
    struct sigaction action {};
    action.sa_handler = onDumpSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(dumpSignal(), &action, nullptr);
  });
}

std::string threadName(const std::string& tid) {
  std::ifstream comm("/proc/self/task/" + tid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::vector<std::string> threadIds() {
  std::vector<std::string> ids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec))
    ids.push_back(entry.path().filename().string());
  return ids;
}

std::string timeOfDay() {
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// The process-wide trace (`_file`): created by the first step that finds the
// variable set and kept until the process ends.
std::mutex traceMutex;
Tracer* processTrace = nullptr;

const char* traceFile() {
  const char* file = std::getenv("CARV_WORKER_TRACE");
  return file != nullptr && *file != '\0' ? file : nullptr;
}

}  // namespace

std::string stepLine(std::string_view message) {
  std::string line = timeOfDay();
  line += " pid ";
  line += std::to_string(::getpid());
  line += " - ";
  line += message;
  return line;
}

void dumpAllThreads(int fd) {
  static std::mutex oneDumpAtATime;
  std::lock_guard lock(oneDumpAtATime);
  installHandler();
  writeAll(fd, "stacks of the threads of pid " + std::to_string(::getpid()) + " at " + timeOfDay() + ":\n");
  const pid_t self = currentTid();
  dumpFd.store(fd);
  for (const auto& tid : threadIds()) {
    writeAll(fd, "thread " + tid + " (" + threadName(tid) + "), most recent call first:\n");
    const pid_t id = static_cast<pid_t>(std::stol(tid));
    if (id == self) {
      writeOwnStack(fd);
      continue;
    }
    // 0 is no thread's id, and the wait below compares with id, so an answer left from the thread
    // before does not count for this one.
    answeredTid.store(0);
    if (::syscall(SYS_tgkill, ::getpid(), id, dumpSignal()) != 0) continue;  // the thread has ended
    const auto deadline = std::chrono::steady_clock::now() + ANSWER_TIMEOUT;
    while (answeredTid.load() != id && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (answeredTid.load() != id) writeAll(fd, "  (no answer)\n");
  }
}

Tracer::Tracer(std::filesystem::path file, std::chrono::milliseconds interval)
    : file_(std::move(file)), interval_(interval) {}

Tracer::~Tracer() {
  stopDumps();
  if (fd_ >= 0) ::close(fd_);
}

bool Tracer::step(std::string_view message) {
  try {
    if (fd_ < 0) {
      fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd_ < 0) return false;
      watchdog_ = std::thread([this] { watch(); });
    }
    writeAll(fd_, stepLine(message) + "\n");  // one write, so a step line is never split by a dump
    return true;
  } catch (...) {
    return false;
  }
}

// The dumps are stopped first so that this line comes after the last of them. stopping_ stays
// true: later steps still add lines, but no dump follows.
void Tracer::started() {
  stopDumps();
  step("started");
}

void Tracer::stopDumps() {
  {
    // The flag is set under the mutex so that watch cannot miss the wake-up between its check and
    // its wait. The join lets a dump in progress finish, after which the destructor may close fd_.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
}

void Tracer::watch() {
  auto next = std::chrono::steady_clock::now() + interval_;
  std::unique_lock lock(mutex_);
  while (!stop_.wait_until(lock, next, [this] { return stopping_; })) {
    // The dump runs without the lock, so stopDumps can set its flag meanwhile.
    lock.unlock();
    dumpAllThreads(fd_);
    lock.lock();
    // Counted from the planned time, not from now: with 20 s the dumps are due at 20, 40 and 60 s,
    // and one that runs past the next time is followed at once by another.
    next += interval_;
  }
}

void entryLine() {
  const char* file = traceFile();
  if (file == nullptr) return;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;  // a lost trace must not stop the start
  writeAll(fd, stepLine("main module of the binary") + "\n");
  ::close(fd);
}

void step(std::string_view message) {
  const char* file = traceFile();
  if (file == nullptr) return;
  try {
    std::lock_guard lock(traceMutex);
    if (processTrace == nullptr) {
      auto trace =
          std::make_unique<Tracer>(file, std::chrono::duration_cast<std::chrono::milliseconds>(TRACE_INTERVAL));
      if (!trace->step(message)) return;  // not opened: the next step tries again
      // release leaves the tracer without an owner, so its destructor does not run at exit; later
      // steps go to this file even if the variable then names another.
      processTrace = trace.release();
      return;
    }
    processTrace->step(message);
  } catch (...) {
    // The step is lost.
  }
}

void started() {
  std::lock_guard lock(traceMutex);
  if (processTrace != nullptr) processTrace->started();
}

}  // namespace carvantaCore::startTrace
