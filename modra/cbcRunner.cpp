#include "modra/cbcRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/process.h"

namespace modra {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 100;
constexpr auto kDrainTime = std::chrono::seconds(1);

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
};

Pipe makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  Pipe p;
  p.read = Fd(fds[0]);
  p.write = Fd(fds[1]);
  return p;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void execChild(char* const* argv, int out, int err, pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) ::dup2(null, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::execv(argv[0], argv);
  int e = errno;
  ssize_t ignored = ::write(err, &e, sizeof e);
  (void)ignored;
  ::_exit(127);
}

class LineSplitter {
 public:
  explicit LineSplitter(const std::function<void(std::string_view)>& sink) : sink_(sink) {}
  void add(const char* data, std::size_t n) {
    partial_.append(data, n);
    std::size_t start = 0, nl;
    while ((nl = partial_.find('\n', start)) != std::string::npos) {
      emit(std::string_view(partial_).substr(start, nl - start));
      start = nl + 1;
    }
    partial_.erase(0, start);
  }
  void finish() {
    if (!partial_.empty()) emit(partial_);
    partial_.clear();
  }

 private:
  void emit(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (sink_) sink_(line);
  }
  const std::function<void(std::string_view)>& sink_;
  std::string partial_;
};

}  // namespace

std::chrono::milliseconds graceFor(std::chrono::milliseconds timeLimit) {
  return std::clamp(timeLimit / 10, std::chrono::milliseconds(3000), std::chrono::milliseconds(30000));
}

SolverOutcome runSolver(const SolverRun& run) {
  if (run.argv.empty()) throw std::runtime_error("no solver program given");
  std::vector<std::string> args = run.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  Pipe output = makePipe();
  Pipe execError = makePipe();
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) execChild(argv.data(), output.write.get(), execError.write.get(), parent);
  output.write.reset();
  execError.write.reset();

  int execErrno = 0;
  ssize_t got;
  do {
    got = ::read(execError.read.get(), &execErrno, sizeof execErrno);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof execErrno)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw std::runtime_error("cannot start " + run.argv[0] + ": " + std::strerror(execErrno));
  }
  if (run.started) run.started(pid);

  SolverOutcome outcome;
  LineSplitter lines(run.output);
  const auto start = Clock::now();
  std::optional<Clock::time_point> interruptAt, killAt;
  if (run.timeLimit) interruptAt = start + *run.timeLimit;
  bool open = true;
  bool exited = false;
  int status = 0;
  Clock::time_point exitedAt;
  char buffer[65536];
  while (true) {
    auto now = Clock::now();
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      exitedAt = now;
    }
    // After the exit only what is left in the pipe is read; a process that
    // inherited the pipe may not keep us waiting.
    if (exited && (!open || now - exitedAt > kDrainTime)) break;
    if (!exited && interruptAt && now >= *interruptAt && !outcome.interrupted) {
      ::kill(pid, SIGINT);
      outcome.interrupted = true;
      killAt = now + run.grace;
    }
    if (!exited && killAt && now >= *killAt && !outcome.killed) {
      base::killProcessTree(pid, std::chrono::milliseconds(200));
      outcome.killed = true;
    }
    if (!open) {
      ::usleep(kPollMs * 1000);
      continue;
    }
    pollfd fd{output.read.get(), POLLIN, 0};
    if (::poll(&fd, 1, kPollMs) <= 0) continue;
    ssize_t n = ::read(output.read.get(), buffer, sizeof buffer);
    if (n > 0) {
      lines.add(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      open = false;
      output.read.reset();
    }
  }
  lines.finish();
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace modra
