#pragma once
// One solver process of the host and the feeder thread that serves it.
//
// The feeder takes the next job from the manager, makes sure that the process has
// reported "started", sends the job, relays the process's log lines, reports the
// job's status changes and watches it for a cancel request and its run-time
// limit. A process that does not start, dies, hangs, or whose job is cancelled or
// over its limit is killed with its whole tree and replaced, together with its
// pipe and its temporary folder.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/childProcess.h"
#include "carvantaCore/jobs/jobs.h"
#include "carvantaCore/jobs/pipe.h"

namespace carvantaCore {

class WorkerSlot {
 public:
  // The defaults of JobSettings, which holds the values in use.
  static constexpr int STARTUP_TIMEOUT = carvantaCore::STARTUP_TIMEOUT;
  static constexpr int STARTUP_TRIES = carvantaCore::STARTUP_TRIES;

  // Starts the solver process and the feeder thread without waiting for the
  // process. Throws when the first process cannot be started.
  WorkerSlot(JobManager& manager, int index);
  // Stops the process and joins the feeder; the manager must be stopping.
  ~WorkerSlot();
  WorkerSlot(const WorkerSlot&) = delete;
  WorkerSlot& operator=(const WorkerSlot&) = delete;

  // Kills the process tree and removes its folder; no new process is started
  // afterwards. Safe from any thread, and more than once.
  void stop();

  // The current solver process's id, or -1 (for tests and diagnostics).
  pid_t pid() const;

 private:
  void start();
  void kill();
  void restart();
  void run();
  bool waitForStart();
  // A process that reported "started" and then ended without a job (a crash after
  // its last answer, a kill from outside) never sees the next job: true when it
  // has ended, after its last log lines have been relayed.
  bool endedWhileIdle();
  void waitForJob(Job& job);
  // The job's run-time limit has passed since it was sent.
  bool overLimit(const Job& job) const;
  void relay(const base::Json& message);
  bool processAlive();
  bool isStopped() const;
  void logTrace(std::size_t maxLines = 120);
  void logNativeStacks(std::size_t maxLines = 250);
  std::string prefix() const;  // "solver process <index>"

  JobManager& manager_;
  const int index_;

  // Guards the process and its folder against stop() from another thread.
  mutable std::mutex processLock_;
  std::unique_ptr<base::ChildProcess> process_;
  std::filesystem::path tmpDir_;
  bool stopped_ = false;
  // Set by the destructor: a stopped feeder waits for it, since the host ends
  // without joining its threads.
  bool ending_ = false;
  std::condition_variable endingChanged_;

  // Used by the feeder thread only.
  MessagePipe conn_;
  bool started_ = false;

  std::thread feeder_;
};

}  // namespace carvantaCore
