#pragma once
// Runs the solver program as a child with an argument vector (no shell): its
// output (standard output and standard error together) goes line by line to a
// callback, and a watchdog sends SIGINT at the time limit (on which `cbc` ends its
// search and still writes its best solution) and kills the child after a grace.
// The child dies with us: it gets SIGKILL when the thread that runs it ends.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modra {

struct SolverRun {
  std::vector<std::string> argv;  // argv[0] is the program path
  std::optional<std::chrono::milliseconds> timeLimit;
  std::chrono::milliseconds grace{3000};
  std::function<void(std::string_view)> output;  // one line, without its line feed
  std::function<void(pid_t)> started;            // the child's id, once it runs
};

struct SolverOutcome {
  int exitCode = -1;         // when the child exited
  int signal = 0;            // when a signal ended it
  bool interrupted = false;  // the watchdog sent SIGINT
  bool killed = false;       // the watchdog killed it after the grace
};

// The grace after SIGINT for a time limit: a tenth of the limit, at least 3 s and
// at most 30 s (cbc may react late while its root heuristics run).
std::chrono::milliseconds graceFor(std::chrono::milliseconds timeLimit);

// Throws std::runtime_error when the program cannot be started.
SolverOutcome runSolver(const SolverRun& run);

}  // namespace modra
