#pragma once
// A child process started from an argument vector (no shell), in a process
// group of its own, with its standard streams sent to pipes, the null device or
// inherited. The pipes are served together with poll(), so a child never blocks
// on a full pipe while we write its input. The owner ends and collects it.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class StreamMode {
  inherit,   // the caller's stream
  null,      // the null device
  pipe,      // a pipe served by communicate()
  toStdout,  // standard error only: into whatever standard output is
  toStderr,  // standard output only: into the caller's standard error
};

struct SpawnOptions {
  std::vector<std::string> argv{};  // argv[0] included; no search on PATH
  // The program started; argv[0] when empty.
  std::filesystem::path program{};
  StreamMode stdinMode = StreamMode::inherit;
  StreamMode stdoutMode = StreamMode::pipe;
  StreamMode stderrMode = StreamMode::pipe;
  // "NAME=value" entries, the child's whole environment; the caller's when none.
  std::optional<std::vector<std::string>> environment{};
  // When >= 0: becomes descriptor ChildProcess::PASSED_FD of the child.
  int passFd = -1;
  // The child's working folder; the caller's when none.
  std::optional<std::filesystem::path> workingDirectory{};
  // Signals whose default action the child gets back (the caller may ignore them).
  std::vector<int> defaultSignals = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2};
  // Once the child has ended, SIGKILL to what it left behind in its process group.
  bool endGroupWithChild = false;
  // SIGKILL to the child when the thread that started it ends (the parent-death
  // signal), so that a child cannot outlive a parent that is killed outright. The
  // child is then started with fork and exec instead of posix_spawn.
  bool dieWithParent = false;
  // The destructor's end of a child that still runs: base::killProcessTree with
  // this grace, then a wait of stopWait (until the child ends when none).
  std::chrono::milliseconds stopGrace{500};
  std::optional<std::chrono::milliseconds> stopWait{};
};

class ChildProcess {
 public:
  static constexpr int PASSED_FD = 3;

  // Starts the child; std::system_error when it cannot be started.
  explicit ChildProcess(const SpawnOptions& options);
  // A child that still runs is ended with its whole tree and collected.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The child leads its own process group (its id is the child's).
  pid_t processGroup() const { return pid_; }

  // Whether the child has ended (collects it); never blocks.
  bool hasEnded();
  // Waits up to limit; true when the child has ended.
  bool waitFor(std::chrono::duration<double> limit);
  // Waits for the end; the exit code.
  int wait();
  // SIGKILL to the child alone.
  void kill();
  // Ends the child and every descendant (base::killProcessTree with `grace`)
  // and waits up to `wait` for the child itself to end.
  void killTree(std::chrono::milliseconds grace, std::chrono::milliseconds wait);
  // The exit code once ended: the status, or minus the signal that ended it.
  std::optional<int> exitCode() const;

  struct Output {
    std::string out;  // standard output, when no line handler took it
    std::string err;  // standard error, whole
    bool timedOut = false;
  };
  // Writes input to standard input (when it is a pipe) and closes it; reads
  // standard output and standard error until both end. Each line of standard
  // output (with its line break; the last one may lack it) goes to onLine when
  // given, as soon as it is complete. A broken pipe on input is ignored. With a
  // limit, stops serving when it passes (timedOut; the child is not touched);
  // a line that the limit cut off is completed by the next call. An exception of
  // onLine leaves at once.
  Output communicate(std::string_view input, const std::function<void(std::string_view)>& onLine = {},
                     std::optional<std::chrono::duration<double>> limit = std::nullopt);

 private:
  bool reapLocked();
  void closePipes();

  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  bool endGroupWithChild_ = false;
  std::chrono::milliseconds stopGrace_;
  std::optional<std::chrono::milliseconds> stopWait_;
  std::string pendingLine_;  // the start of a line that communicate has not passed on yet
  mutable std::mutex mutex_;
  bool reaped_ = false;
  int exitCode_ = 0;
};

// The environment of this process with `overrides` (NAME=value) set.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides);

// Runs a program to its end (standard input and error on the null device) and
// returns its standard output; a program still running after `timeout` is
// killed and std::runtime_error thrown.
std::string captureOutput(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// The path of a program found on PATH, or empty.
std::filesystem::path findProgram(const std::string& name);

}  // namespace base
