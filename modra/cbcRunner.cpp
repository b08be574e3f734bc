/*
 * Starts the solver, passes on its output and enforces the time limit, all from one loop in the
 * calling thread. Each turn serves the pipe or waits in steps of kPoll, then looks at the clock
 * and may move the child from running to interrupted to killed. The loop ends once the child has
 * exited and its pipe is closed or has had kDrainTime to empty.
 */
#include "modra/cbcRunner.h"

#include <signal.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "base/childProcess.h"

namespace modra {

namespace {

using Clock = std::chrono::steady_clock;

// How often the watchdog looks at the clock while it serves the output.
constexpr std::chrono::milliseconds kPoll{100};
// After the exit only what is left in the pipe is read; a process that
// inherited the pipe may not keep us waiting.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::chrono::milliseconds kKillGrace{200};

}  // namespace

std::chrono::milliseconds graceFor(std::chrono::milliseconds timeLimit) {
  return std::clamp(timeLimit / 10, std::chrono::milliseconds(3000), std::chrono::milliseconds(30000));
}

SolverOutcome runSolver(const SolverRun& run) {
  if (run.argv.empty()) throw std::runtime_error("no solver program given");
  std::optional<base::ChildProcess> child;
  try {
    child.emplace(base::SpawnOptions{.argv = run.argv,
                                     .stdinMode = base::StreamMode::null,
                                     .stdoutMode = base::StreamMode::pipe,
                                     .stderrMode = base::StreamMode::toStdout,
                                     .dieWithParent = true,
                                     .stopGrace = kKillGrace});
  } catch (const std::system_error& e) {
    throw std::runtime_error("cannot start " + run.argv[0] + ": " + e.code().message());
  }
  if (run.started) run.started(child->pid());

  const auto onLine = [&run](std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (run.output) run.output(line);
  };
  SolverOutcome outcome;
  const auto start = Clock::now();
  std::optional<Clock::time_point> interruptAt, killAt, exitedAt;
  // Without a limit interruptAt stays empty, so killAt is never set and the watchdog sends
  // nothing.
  if (run.timeLimit) interruptAt = start + *run.timeLimit;
  bool open = true;
  while (true) {
    if (open) {
      open = child->communicate("", onLine, kPoll).timedOut;
    } else {
      // A child may close its output and run on. Waiting here keeps the loop from spinning while
      // the limit still counts.
      child->waitFor(kPoll);
    }
    const auto now = Clock::now();
    if (!exitedAt && child->hasEnded()) exitedAt = now;
    if (exitedAt && (!open || now - *exitedAt > kDrainTime)) break;
    // An ended child gets no more signals; only its leftover output is read.
    if (exitedAt) continue;
    if (interruptAt && now >= *interruptAt && !outcome.interrupted) {
      ::kill(child->pid(), SIGINT);
      outcome.interrupted = true;
      // The grace counts from the interrupt: a limit of 100 ms and a grace of 300 ms put the kill
      // at about 400 ms.
      killAt = now + run.grace;
    }
    if (killAt && now >= *killAt && !outcome.killed) {
      child->killTree(kKillGrace, std::chrono::milliseconds(0));
      outcome.killed = true;
    }
  }
  const int code = child->wait();
  if (code >= 0) outcome.exitCode = code;
  // A negative code carries the signal number: -2 gives signal 2, and exitCode stays -1.
  if (code < 0) outcome.signal = -code;
  return outcome;
}

}  // namespace modra
