#pragma once
// One child process of the host, started with posix_spawn in its own process
// group (so that one signal reaches its whole tree), with an argument vector and
// an explicit environment; never through a shell. The owner kills and reaps it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace carvantaCore {

class ChildProcess {
 public:
  struct Spec {
    std::filesystem::path program;
    std::vector<std::string> argv;  // argv[0] included
    std::vector<std::string> env;   // NAME=value, the child's whole environment
    int passFd = -1;                // when >= 0: becomes descriptor PASSED_FD of the child
    int stdoutFd = -1;              // when >= 0: the child's standard output; else its standard error
    bool quietStderr = false;       // standard error to the null device
  };
  static constexpr int PASSED_FD = 3;

  // Throws std::system_error when the program cannot be started. Standard input
  // is the null device; standard output goes to standard error unless given.
  explicit ChildProcess(const Spec& spec);
  // Kills the tree and reaps the process when that has not happened yet.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const noexcept { return pid_; }
  // True while the process runs; collects its exit status once it has ended.
  bool alive();
  // Exit status once ended: the code of a normal exit, minus the signal number
  // for a process ended by a signal.
  std::optional<int> exitCode() const noexcept { return exitCode_; }
  // Ends the process and every descendant (SIGTERM, then SIGKILL after `grace`)
  // and waits up to `wait` for the process itself to end.
  void killTree(std::chrono::milliseconds grace, std::chrono::milliseconds wait);
  // Waits up to `wait` for the process to end by itself.
  bool waitFor(std::chrono::milliseconds wait);

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

// The environment of this process with `overrides` (NAME=value) set.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides);

// Runs a program to its end and returns its standard output; a program still
// running after `timeout` is killed and std::runtime_error thrown.
std::string captureOutput(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// The path of a program found on PATH, or empty.
std::filesystem::path findProgram(const std::string& name);

}  // namespace carvantaCore
