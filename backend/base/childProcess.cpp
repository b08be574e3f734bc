/*
 * Starts a program with chosen standard streams, exchanges data with it over non-blocking pipes
 * and sees to its end. The constructor turns the options into a plan of ordered descriptor steps,
 * which posix_spawn carries out, or a fork where the child must die with its parent; afterwards
 * the parent's pipe ends move into the object. communicate() serves the pipes in one poll loop
 * until they close or the limit passes, and leaves collecting the child to the waiting calls. The
 * exit status of a running child is collected in reapLocked() under mutex_, so several threads can
 * ask about the same child.
 */
#include "base/childProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "base/process.h"

// POSIX leaves it to the program to declare environ.
extern char** environ;

namespace base {

namespace {

// The size of the buffer that communicate() keeps on the stack for each read.
constexpr std::size_t kReadChunk = 65536;
// The most offered to one write; the pipe may take less, and the rest follows in a later round.
constexpr std::size_t kWriteChunk = 65536;

// Setting -1 makes a second call harmless. The number could otherwise belong to a newer descriptor
// by then.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Keeps the other status flags. The two ends of a pipe have separate flags, so the child's end
// stays blocking.
void setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// What the child does with its descriptors before the program starts, in order.
struct FdStep {
  // A copy takes `from` as the earlier steps have left it, so the same number can mean the
  // caller's stream or one already replaced.
  enum class Kind { copy, openNull } kind;
  int from = -1;  // copy: the descriptor that becomes `target`
  int target = -1;
  int openFlags = 0;  // openNull
};

// Owns the pipes while the child is being started; what the child gets.
struct StartPlan {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  // Set only if the descriptor to pass already has the number PASSED_FD.
  int passCopy = -1;
  // Holds bare numbers; the descriptors belong to the arrays and passCopy, or to the caller.
  std::vector<FdStep> steps;
  // Borrowed from the options, which have to live until the child has started.
  const char* workingDirectory = nullptr;
  sigset_t defaults;

  StartPlan() { sigemptyset(&defaults); }
  // Runs after a successful start too and closes the child's ends in the parent. If the parent
  // kept the write end of an output pipe, reading would never reach the end of the stream.
  ~StartPlan() {
    for (int* p : {in, out, err}) closeFd(p[0]), closeFd(p[1]);
    closeFd(passCopy);
  }
  StartPlan(const StartPlan&) = delete;
  StartPlan& operator=(const StartPlan&) = delete;
};

// Close-on-exec is set in the same call that makes the pipe, so a program started by another
// thread at that moment does not inherit the ends.
void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
}

// The posix_spawn functions return the error number instead of setting errno.
void check(int result, const char* what) {
  if (result != 0) throw std::system_error(result, std::generic_category(), what);
}

// Blocks SIGPIPE on this thread while the pipes are served, so that writing to
// a child that has closed its input gives EPIPE instead of ending us; a SIGPIPE
// raised meanwhile is taken off before the old mask comes back.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
    wasBlocked_ = sigismember(&old_, SIGPIPE) == 1;
  }
  ~SigpipeBlock() {
    // SIGPIPE was blocked before, so the mask needs no change, and a pending signal may be the
    // caller's to handle.
    if (wasBlocked_) return;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGPIPE);
      // A zero timeout takes the signal if it is there and does not wait for one.
      const timespec zero{0, 0};
      sigtimedwait(&set, nullptr, &zero);
    }
    // Comes after the signal is taken off; unblocking first would deliver it, and its default
    // action ends the process.
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t old_;
  bool wasBlocked_ = false;
};

// Starts the child with posix_spawn: the plan becomes file actions and attributes.
pid_t spawnWith(const std::string& program, char* const* argv, char* const* envp, const StartPlan& plan) {
  // Ties both objects to the scope, so they are destroyed when a check() below throws.
  struct Objects {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    Objects() {
      posix_spawn_file_actions_init(&actions);
      posix_spawnattr_init(&attributes);
    }
    ~Objects() {
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attributes);
    }
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;
  } o;
  for (const FdStep& step : plan.steps) {
    if (step.kind == FdStep::Kind::copy) {
      check(posix_spawn_file_actions_adddup2(&o.actions, step.from, step.target), "spawn actions");
    } else {
      // Opens /dev/null directly under the target number, whatever was open there.
      check(posix_spawn_file_actions_addopen(&o.actions, step.target, "/dev/null", step.openFlags, 0), "spawn actions");
    }
  }
  if (plan.workingDirectory) {
    // The directory changes before the program is executed, so a relative program path is looked
    // up from the new directory.
    check(posix_spawn_file_actions_addchdir_np(&o.actions, plan.workingDirectory), "spawn actions");
  }
  sigset_t empty;
  sigemptyset(&empty);
  // Without its flag, each attribute set below would be ignored.
  check(posix_spawnattr_setflags(&o.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
        "spawn attributes");
  // Group 0 stands for a new group with the child's own id, which is what lets kill(-pid_) reach
  // the group.
  check(posix_spawnattr_setpgroup(&o.attributes, 0), "spawn attributes");
  check(posix_spawnattr_setsigmask(&o.attributes, &empty), "spawn attributes");
  check(posix_spawnattr_setsigdefault(&o.attributes, &plan.defaults), "spawn attributes");
  pid_t pid = -1;
  // Takes the program as a path; PATH is not searched.
  const int rc = posix_spawn(&pid, program.c_str(), &o.actions, &o.attributes, argv, envp);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start " + program);
  return pid;
}

// A start in the child failed: its errno goes to the parent through `report`.
[[noreturn]] void failedStart(int report) {
  // Saved first, since the write may change errno.
  const int e = errno;
  // An int is far below the size up to which pipe writes are atomic, so the parent reads a whole
  // number or none.
  const ssize_t ignored = ::write(report, &e, sizeof e);
  (void)ignored;
  ::_exit(127);
}

// The child's side of forkWith: only async-signal-safe calls until the program starts.
[[noreturn]] void startInChild(const char* program, char* const* argv, char* const* envp, const StartPlan& plan,
                               pid_t parent, int report) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent ended before the signal was asked for
  // The same own group that the posix_spawn way asks for.
  if (::setpgid(0, 0) != 0) failedStart(report);
  for (const FdStep& step : plan.steps) {
    if (step.kind == FdStep::Kind::copy) {
      if (::dup2(step.from, step.target) < 0) failedStart(report);
      continue;
    }
    // Opened without close-on-exec: if it lands on the target number it must stay open in the new
    // program.
    const int fd = ::open("/dev/null", step.openFlags);
    if (fd < 0) failedStart(report);
    // open() takes the lowest free number, which can be the target itself. Then there is nothing
    // to copy, and closing it would undo the step.
    if (fd != step.target) {
      if (::dup2(fd, step.target) < 0) failedStart(report);
      ::close(fd);
    }
  }
  if (plan.workingDirectory && ::chdir(plan.workingDirectory) != 0) failedStart(report);
  // As posix_spawn does: caught signals and the named ones get their default action.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  // Signals the caller ignores stay ignored in the new program unless the plan names them.
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction current {};
    // Some numbers are refused, such as those the C library keeps for itself.
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    // With SA_SIGINFO the handler is stored in the other member, so sa_handler cannot be compared.
    const bool caught =
        (current.sa_flags & SA_SIGINFO) != 0 || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
    if (caught || sigismember(&plan.defaults, sig) == 1) ::sigaction(sig, &byDefault, nullptr);
  }
  // Signals are unblocked only now. One that arrived since the fork is delivered here and must not
  // meet a handler of the parent.
  sigset_t empty;
  sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);
  ::execve(program, argv, envp);
  // execve returns only if it failed.
  failedStart(report);
}

// Starts the child with fork and exec, for what posix_spawn cannot ask (the
// parent-death signal). Signals stay blocked across the fork, so that no handler
// of ours runs in the child before its own are reset.
pid_t forkWith(const std::string& program, char* const* argv, char* const* envp, const StartPlan& plan) {
  int report[2];
  // Tells the parent how the start went. A successful exec closes the write end through
  // close-on-exec and the parent reads 0 bytes; a failed step sends its errno first.
  makePipe(report);
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  // Asked before the fork, because the child's getppid() may already name another process if the
  // parent has ended.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) startInChild(program.c_str(), argv, envp, plan, parent, report[1]);
  // Kept before the next calls can overwrite it.
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    throw std::system_error(forkError, std::generic_category(), "fork");
  }
  int childError = 0;
  ssize_t got;
  // Waits until the child has executed the program or given up. The parent's own write end is
  // closed by then, or the end of the stream would never come.
  do got = ::read(report[0], &childError, sizeof childError);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof childError)) {
    // The failed child is collected here, since the exception leaves no object that could do it.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw std::system_error(childError, std::generic_category(), "cannot start " + program);
  }
  return pid;
}

}  // namespace

ChildProcess::ChildProcess(const SpawnOptions& options)
    : endGroupWithChild_(options.endGroupWithChild), stopGrace_(options.stopGrace), stopWait_(options.stopWait) {
  if (options.argv.empty()) throw std::invalid_argument("a child process needs a program");
  if (options.stdinMode == StreamMode::toStdout || options.stdoutMode == StreamMode::toStdout) {
    throw std::invalid_argument("only standard error can go to standard output");
  }
  if (options.stdinMode == StreamMode::toStderr || options.stderrMode == StreamMode::toStderr) {
    throw std::invalid_argument("only standard output can go to standard error");
  }
  // Owns each pipe from here on: if a later step throws, its destructor closes what is already
  // open.
  StartPlan s;
  if (options.stdinMode == StreamMode::pipe) makePipe(s.in);
  if (options.stdoutMode == StreamMode::pipe) makePipe(s.out);
  if (options.stderrMode == StreamMode::pipe) makePipe(s.err);

  // Adds the step for one stream; an inherited stream needs none. With standard output piped and
  // standard error sent to it, the steps are out[1] to 1, then 1 to 2, so both write into the same
  // pipe.
  const auto route = [&](int target, StreamMode mode, int pipeEnd, int openFlags) {
    switch (mode) {
      case StreamMode::pipe: s.steps.push_back({FdStep::Kind::copy, pipeEnd, target}); break;
      case StreamMode::null: s.steps.push_back({FdStep::Kind::openNull, -1, target, openFlags}); break;
      case StreamMode::toStdout: s.steps.push_back({FdStep::Kind::copy, STDOUT_FILENO, target}); break;
      case StreamMode::toStderr: s.steps.push_back({FdStep::Kind::copy, STDERR_FILENO, target}); break;
      case StreamMode::inherit: break;
    }
  };
  // Standard output before standard error: toStdout then means the child's
  // standard output, toStderr the caller's standard error.
  route(STDIN_FILENO, options.stdinMode, s.in[0], O_RDONLY);
  route(STDOUT_FILENO, options.stdoutMode, s.out[1], O_WRONLY);
  route(STDERR_FILENO, options.stderrMode, s.err[1], O_WRONLY);
  if (options.passFd >= 0) {
    int passFd = options.passFd;
    if (passFd == PASSED_FD) {
      // dup2 onto itself would keep close-on-exec: hand over a copy instead.
      s.passCopy = ::fcntl(passFd, F_DUPFD_CLOEXEC, PASSED_FD + 1);
      if (s.passCopy < 0) throw std::system_error(errno, std::generic_category(), "fcntl");
      passFd = s.passCopy;
    }
    // Comes after the standard streams. The copy made by dup2 has no close-on-exec flag, so the
    // program finds it open.
    s.steps.push_back({FdStep::Kind::copy, passFd, PASSED_FD});
  }
  if (options.workingDirectory) s.workingDirectory = options.workingDirectory->c_str();
  // Own process group, so that a stop reaches everything the child starts;
  // no blocked signals and default actions for those the caller may ignore.
  for (const int sig : options.defaultSignals) sigaddset(&s.defaults, sig);

  // The arrays hold pointers into the strings of the options and end with a null pointer, as exec
  // requires.
  std::vector<char*> argv;
  for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // No environment means the caller's own; an empty list is different and starts the program
  // without any variables.
  if (options.environment) {
    for (const std::string& e : *options.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  // `program` names the file to run, while argv[0] is what the program sees as its name; it serves
  // as both if `program` is empty.
  const std::string program = options.program.empty() ? options.argv[0] : options.program.string();
  char* const* env = options.environment ? envp.data() : environ;
  // On Linux the parent-death signal follows the thread that forked, so with dieWithParent the
  // child also ends when the thread running this constructor does.
  pid_ = options.dieWithParent ? forkWith(program, argv.data(), env, s) : spawnWith(program, argv.data(), env, s);

  // Reached only after a successful start. The swapped ends are out of the plan and survive its
  // destructor.
  std::swap(stdinFd_, s.in[1]);
  std::swap(stdoutFd_, s.out[0]);
  std::swap(stderrFd_, s.err[0]);
  // communicate() reads until nothing is left, which on a blocking pipe would hang while the child
  // is silent.
  for (const int fd : {stdinFd_, stdoutFd_, stderrFd_}) {
    if (fd >= 0) setNonBlocking(fd);
  }
}

ChildProcess::~ChildProcess() {
  // Closed first, so that a child waiting for input sees its end and one blocked on a full pipe
  // gets an error.
  closePipes();
  if (pid_ <= 0 || hasEnded()) return;
  // With a stop wait set, the destructor gives up after that time; otherwise it stays until the
  // child has been collected.
  if (stopWait_) {
    killTree(stopGrace_, *stopWait_);
  } else {
    base::killProcessTree(pid_, stopGrace_);
    wait();
  }
}

void ChildProcess::closePipes() {
  closeFd(stdinFd_);
  closeFd(stdoutFd_);
  closeFd(stderrFd_);
}

// Collects the child if it has ended and returns whether it is collected; it does not wait. The
// caller holds mutex_.
bool ChildProcess::reapLocked() {
  if (reaped_) return true;
  if (endGroupWithChild_) {
    // WNOWAIT only looks and leaves the child to be collected below. With WNOHANG, si_pid stays 0
    // while the child still runs.
    siginfo_t info{};
    int rc;
    do rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    while (rc < 0 && errno == EINTR);
    if (rc == 0 && info.si_pid == 0) return false;
    // The ended child still holds its id, so its group cannot be another's yet:
    // whatever it started and left behind in the group ends with it.
    ::kill(-pid_, SIGKILL);
  }
  // Goes round again only after an interrupting signal.
  while (!reaped_) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      // A signal gives a negative code: ended by SIGKILL, number 9, it is -9, while a plain exit
      // with 3 is 3.
      exitCode_ = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    } else if (r == 0) {
      return false;
    } else if (errno == ECHILD) {
      // Collected elsewhere (SIGCHLD ignored): it has ended, its code is unknown.
      reaped_ = true;
      exitCode_ = -1;
    } else if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "waitpid");
    }
  }
  return true;
}

// More than a question: it collects an ended child and, if so configured, ends its group.
bool ChildProcess::hasEnded() {
  std::lock_guard lock(mutex_);
  return reapLocked();
}

bool ChildProcess::waitFor(std::chrono::duration<double> limit) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit);
  // Pauses of 1, 2, 4, 8, 16 and then 20 ms notice a quick end soon and cost little in a long
  // wait.
  auto pause = std::chrono::milliseconds(1);
  while (!hasEnded()) {
    const auto now = std::chrono::steady_clock::now();
    // Checked after hasEnded(), so a limit of zero still asks once.
    if (now >= deadline) return false;
    // Never sleeps past the deadline.
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  return true;
}

int ChildProcess::wait() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (reapLocked()) return exitCode_;
    }
    // Wait without collecting, so that another thread asking meanwhile is not blocked.
    siginfo_t info{};
    // If the child was collected elsewhere this fails with ECHILD; the next round then lets
    // reapLocked() record the unknown code.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno != EINTR && errno != ECHILD) {
      throw std::system_error(errno, std::generic_category(), "waitid");
    }
  }
}

void ChildProcess::kill() {
  // Holding the lock keeps another thread from collecting the child between the check and the
  // signal, after which the id could belong to another process.
  std::lock_guard lock(mutex_);
  if (!reaped_) ::kill(pid_, SIGKILL);
}

void ChildProcess::killTree(std::chrono::milliseconds grace, std::chrono::milliseconds wait) {
  if (hasEnded()) return;
  base::killProcessTree(pid_, grace);
  // The child may outlast this wait; hasEnded() or exitCode() tells.
  waitFor(wait);
}

// Does not look at the process: empty until another call has collected the child.
std::optional<int> ChildProcess::exitCode() const {
  std::lock_guard lock(mutex_);
  return reaped_ ? std::optional<int>(exitCode_) : std::nullopt;
}

ChildProcess::Output ChildProcess::communicate(std::string_view input,
                                               const std::function<void(std::string_view)>& onLine,
                                               std::optional<std::chrono::duration<double>> limit) {
  SigpipeBlock sigpipe;
  Output result;
  std::size_t written = 0;
  // With nothing to send, the child should see the end of its input at once.
  if (stdinFd_ >= 0 && input.empty()) closeFd(stdinFd_);
  const auto deadline = limit ? std::optional(std::chrono::steady_clock::now() +
                                              std::chrono::duration_cast<std::chrono::nanoseconds>(*limit))
                              : std::nullopt;

  // With a line callback the output goes there and result.out stays empty. Lines keep their
  // newline: "ab\ncd" and then "e\n" give "ab\n", a kept "cd", and "cde\n".
  const auto takeOutput = [&](std::string_view data) {
    if (!onLine) {
      result.out.append(data);
      return;
    }
    pendingLine_.append(data);
    std::size_t start = 0;
    for (std::size_t nl = pendingLine_.find('\n'); nl != std::string::npos; nl = pendingLine_.find('\n', start)) {
      const std::string line = pendingLine_.substr(start, nl + 1 - start);
      start = nl + 1;
      onLine(line);
    }
    // Removes the delivered lines in one go and keeps the unfinished one for the next data.
    pendingLine_.erase(0, start);
  };
  // Reads what is there; false at the end of the stream.
  const auto drain = [](int fd, const std::function<void(std::string_view)>& take) {
    char buffer[kReadChunk];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        take(std::string_view(buffer, static_cast<std::size_t>(n)));
        continue;
      }
      if (n == 0) return false;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      throw std::system_error(errno, std::generic_category(), "read from child");
    }
  };

  // Ends when the pipes are closed, not when the child ends: a process it started that still holds
  // its output keeps the loop going.
  while (stdinFd_ >= 0 || stdoutFd_ >= 0 || stderrFd_ >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    // Leads from a poll entry back to the member, so that closing sets the member to -1 and the
    // next round leaves it out.
    int* owners[3];
    for (int* fd : {&stdinFd_, &stdoutFd_, &stderrFd_}) {
      if (*fd < 0) continue;
      fds[count] = pollfd{*fd, static_cast<short>(fd == &stdinFd_ ? POLLOUT : POLLIN), 0};
      owners[count++] = fd;
    }
    int timeoutMs = -1;
    if (deadline) {
      const auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::nanoseconds::zero()) {
        result.timedOut = true;
        // Leaves the pipes open and the child running; the caller decides what to do with them.
        break;
      }
      // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and a busy loop
      // until the deadline.
      timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    const int ready = ::poll(fds, count, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    if (ready == 0) continue;  // the deadline check above ends the loop
    for (nfds_t i = 0; i < count; ++i) {
      // poll reports hang-ups and errors unasked, so any event leads to the read or write that
      // finds out what happened.
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (&fd == &stdinFd_) {
        const std::size_t chunk = std::min(kWriteChunk, input.size() - written);
        const ssize_t n = ::write(fd, input.data() + written, chunk);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A child that has closed its input gives EPIPE here. That is no failure of the exchange:
        // the rest of the input is dropped and the output is still read.
        const bool broken = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        // Closing after the last byte is what tells the child that its input is complete.
        if (broken || written == input.size()) closeFd(fd);
      } else if (&fd == &stdoutFd_) {
        if (!drain(fd, takeOutput)) closeFd(fd);
      } else {
        if (!drain(fd, [&](std::string_view data) { result.err.append(data); })) closeFd(fd);
      }
    }
  }
  // A last line without a newline is delivered too. After a timeout it may be incomplete, so it
  // stays in pendingLine_.
  if (onLine && !pendingLine_.empty() && !result.timedOut) {
    const std::string rest = std::exchange(pendingLine_, {});
    onLine(rest);
  }
  return result;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  // Compares whole names up to the first '=': the override "A=2" replaces "A=1" but not "AB=1".
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : overrides)
      if (nameOf(o) == nameOf(entry)) replaced = true;
    if (!replaced) env.push_back(std::move(entry));
  }
  // Added whether or not the name existed before, so an override can also bring in a new variable.
  for (const std::string& o : overrides) env.push_back(o);
  return env;
}

std::string captureOutput(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  // The program is argv[0] and is not searched for in PATH; findProgram() gives a full path.
  ChildProcess child({.argv = argv,
                      .stdinMode = StreamMode::null,
                      .stdoutMode = StreamMode::pipe,
                      .stderrMode = StreamMode::null,
                      .environment = environmentWith({}),
                      .defaultSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT},
                      .endGroupWithChild = true,
                      .stopGrace = std::chrono::milliseconds(0),
                      .stopWait = std::chrono::milliseconds(5000)});
  ChildProcess::Output output = child.communicate("", {}, timeout);
  if (output.timedOut) {
    // Stops the child without grace before throwing, so the caller does not wait for a slow end.
    child.killTree(std::chrono::milliseconds(0), std::chrono::milliseconds(5000));
    throw std::runtime_error("no answer within " + std::to_string(timeout.count() / 1000) + " s");
  }
  // Closed output does not mean the child has ended. It gets up to 5 s to do so; its exit code
  // does not affect the result.
  child.waitFor(std::chrono::milliseconds(5000));
  return std::move(output.out);
}

std::filesystem::path findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // Used only if PATH is not set at all; an empty PATH yields no directories.
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    // Skips empty entries, as in "/a::/b". Directories can pass the X_OK test as well, hence the
    // check for a regular file.
    if (end > start && ::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
      return candidate;
    start = end + 1;
  }
  // An empty path means that no directory has such a program.
  return {};
}

}  // namespace base
