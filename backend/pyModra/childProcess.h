#pragma once
// A child process started from an argument vector (no shell), in a process
// group of its own, with its standard streams sent to pipes, the null device or
// inherited. The pipes are served together with poll(), so a child never blocks
// on a full pipe while we write its input.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pyModra {

enum class StreamMode {
  inherit,   // the caller's stream
  null,      // the null device
  pipe,      // a pipe served by communicate()
  toStdout,  // standard error only: into whatever standard output is
};

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path; no search on PATH
  StreamMode stdinMode = StreamMode::inherit;
  StreamMode stdoutMode = StreamMode::pipe;
  StreamMode stderrMode = StreamMode::pipe;
  // "NAME=value" entries; the caller's environment when none.
  std::optional<std::vector<std::string>> environment;
};

class ChildProcess {
 public:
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
  // limit, stops serving when it passes (timedOut; the child is not touched).
  // An exception of onLine leaves at once.
  Output communicate(std::string_view input, const std::function<void(std::string_view)>& onLine = {},
                     std::optional<std::chrono::duration<double>> limit = std::nullopt);

 private:
  bool reapLocked(int flags);
  void closePipes();

  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  mutable std::mutex mutex_;
  bool reaped_ = false;
  int exitCode_ = 0;
};

}  // namespace pyModra
