#pragma once
// Jobs and the job manager of the backend host.
//
// A job is the host's record of one queued problem: its request, its status on the
// way from the queue through a solver process to a final result, and the client's
// view of it. The job manager owns the job table, the first-in-first-out queue,
// the solver slots and the clean-up thread.
//
// Locks: the manager's one lock guards the table and every hand-over and cancel
// decision; a job's own small lock only makes each field read and written whole
// (it is a leaf lock). No callback, log line or notification runs under the
// manager's lock.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "carvantaCore/common/logger.h"

namespace carvantaCore {

class WorkerSlot;

// Statuses of a job that still needs work, and final ones.
inline constexpr std::array<std::string_view, 2> OPEN{"waiting", "running"};
inline constexpr std::array<std::string_view, 4> FINISHED{"solution", "noSolution", "error", "cancelled"};
bool isOpen(std::string_view status);
bool isFinished(std::string_view status);

// Seconds on the clock that the job times are read from.
using Clock = std::function<double()>;
// The default clock: a monotonic one, so that limits and expiries are not moved
// by changes of the system time.
double monotonicSeconds();

class Job {
 public:
  // Throws CarvCoreException "wrong type <type>" (400) for a kind that HANDLERS
  // does not hold.
  Job(std::string id, std::string type, base::Json data, std::optional<std::string> owner = std::nullopt,
      Clock clock = monotonicSeconds);

  const std::string& id() const noexcept { return id_; }
  const std::string& type() const noexcept { return type_; }
  const base::Json& data() const noexcept { return data_; }
  const std::optional<std::string>& owner() const noexcept { return owner_; }

  std::string status() const;
  std::string message() const;
  int httpStatus() const;
  std::optional<base::Json> results() const;
  std::string size() const;
  double createdTime() const noexcept { return createdTime_; }
  std::optional<double> startedTime() const;
  std::optional<double> finishedTime() const;
  double lastAccess() const;
  base::Json maxRunTime() const;  // a number, or null for none
  bool dispatched() const;
  bool cancelRequested() const;
  std::string cancelMessage() const;

  void setStatus(std::string status, std::string message);
  void setSize(std::string size);
  void setStartedTime(double seconds);
  void setLastAccess(double seconds);
  void touch();  // a client asked for the job: lastAccess = now
  void setMaxRunTime(base::Json seconds);
  void setDispatched(bool value);
  void setCancelRequested(bool value);
  void setCancelMessage(std::string message);
  double now() const { return clock_(); }

  // Sets the status fields (results cleared when omitted) and finishedTime. Does
  // not check that the status is final and notifies nobody.
  void finish(std::string status, std::string message, int httpStatus,
              std::optional<base::Json> results = std::nullopt);

  // The client's view {id, status, message}; with withResults and status
  // "solution" also results.
  base::Json toDict(bool withResults = false) const;

 private:
  const std::string id_;
  const std::string type_;
  const base::Json data_;
  const std::optional<std::string> owner_;
  const Clock clock_;
  const double createdTime_;

  mutable std::mutex mutex_;
  std::string status_ = "waiting";
  std::string message_ = "Problem is waiting in queue";
  int httpStatus_ = 200;
  std::optional<base::Json> results_;
  std::string size_;
  std::optional<double> startedTime_;
  std::optional<double> finishedTime_;
  double lastAccess_;
  base::Json maxRunTime_;
  bool dispatched_ = false;
  bool cancelRequested_ = false;
  std::string cancelMessage_ = "Problem has been cancelled";
};

using JobPtr = std::shared_ptr<Job>;

// Seconds that one start try waits for "started", and the tries per job.
inline constexpr int STARTUP_TIMEOUT = 60;
inline constexpr int STARTUP_TRIES = 3;

// How the manager starts and watches its solver processes. The defaults are the
// product's; tests shorten the times.
struct JobSettings {
  std::chrono::milliseconds startupTimeout{STARTUP_TIMEOUT * 1000};  // one try of the "started" handshake
  int startupTries = STARTUP_TRIES;
  std::chrono::milliseconds pollStep{200};   // watch step of a running job
  std::chrono::milliseconds killWait{5000};  // wait for a killed solver process
  std::chrono::milliseconds killGrace{500};  // SIGTERM before SIGKILL
  std::chrono::milliseconds debuggerTimeout{120000};
  std::filesystem::path program = "/proc/self/exe";  // the solver program: this program
  std::filesystem::path tmpRoot;                     // empty: the system temporary folder
  std::vector<std::string> extraEnv;                 // NAME=value added to a solver's environment
  Clock clock = monotonicSeconds;
};

class JobManager {
 public:
  // Called after every status change of a job, on the thread that made it.
  using StatusCallback = std::function<void(const Job&)>;

  // Removes orphaned solver folders, starts conf["maxProblems"] solver slots
  // (without waiting for their processes) and the clean-up thread.
  JobManager(base::Json conf, Logger& logger, StatusCallback onStatusChange = {}, JobSettings settings = {});
  // shutdown(), then stops and joins the feeder and clean-up threads.
  ~JobManager();
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;

  // Queues a job of kind `type` with the request's field values `data`; returns
  // its id. Throws CarvLimitException (503 full queue, 429 owner's limit) and
  // CarvCoreException (400 unknown kind).
  std::string submit(const std::string& type, base::Json data, std::optional<std::string> owner = std::nullopt,
                     std::optional<long long> maxOpenProblems = std::nullopt);
  // The same, giving the new job itself: its record stays readable when a fast
  // job has ended and been fetched (and so deleted) before the caller looks at it.
  JobPtr submitJob(const std::string& type, base::Json data, std::optional<std::string> owner = std::nullopt,
                   std::optional<long long> maxOpenProblems = std::nullopt);
  JobPtr get(const std::string& id) const;
  // Removes the job; false when the table did not hold it (deleted already).
  bool deleteJob(const std::string& id);
  // Cancels a waiting job at once, or requests the stop of a dispatched one.
  // Returns the job after the call, or null for an unknown id.
  JobPtr cancel(const std::string& id, const std::string& message = "");
  // The watchdog limit of a job (a number), from the kind's section and the request.
  base::Json maxRunTime(const std::string& type, const base::Json& data) const;
  // Kills every solver process tree and removes the slots' folders. Idempotent.
  void shutdown();

  // Deletes unfetched results and cancels abandoned jobs (the clean-up thread's work).
  void cleanup();

  // For the solver slots.
  // Waits for a queued id; gives its job marked dispatched, or null when that job
  // was cancelled or deleted meanwhile, or when the manager stops.
  JobPtr nextJob();
  void setStatus(Job& job, std::string status, std::string message);
  void finishJob(Job& job, std::string status, std::string message, int httpStatus,
                 std::optional<base::Json> results = std::nullopt);

  const base::Json& conf() const noexcept { return conf_; }
  Logger& logger() const noexcept { return logger_; }
  const JobSettings& settings() const noexcept { return settings_; }
  bool stopping() const noexcept { return stopping_.load(); }
  double now() const { return settings_.clock(); }

 private:
  void notify(const Job& job);
  void cleanupWorker(double intervalSeconds);
  void stopThreads();

  const base::Json conf_;
  Logger& logger_;
  const StatusCallback onStatusChange_;
  const JobSettings settings_;

  mutable std::mutex lock_;
  std::map<std::uint64_t, JobPtr> table_;  // in submission order
  std::unordered_map<std::string, std::uint64_t> index_;
  std::uint64_t nextSeq_ = 0;

  std::mutex queueLock_;
  std::condition_variable queueReady_;
  std::deque<std::string> queue_;

  std::atomic<bool> stopping_{false};
  std::mutex cleanupLock_;
  std::condition_variable cleanupWake_;
  std::thread cleanupThread_;

  std::vector<std::unique_ptr<WorkerSlot>> slots_;
};

// Set in the environment of every solver process.
inline constexpr const char* SOLVER_PROCESS_VAR = "CARV_SOLVER_PROCESS";

// A random version-4 UUID in canonical lower-case text form.
std::string newJobId();

}  // namespace carvantaCore
