/*
 * Collects log lines and job views under a mutex, so that a test thread can inspect or await what
 * the job manager reports from other threads. An added entry wakes the waiters, which search the
 * whole history again, so something reported before the wait began still counts. The manager holds
 * a reference or callback into these recorders, so they have to outlive it. A polling wait covers
 * conditions that no recorder signals, and a configuration builder supplies the settings.
 */
#pragma once
// Small fixtures of the job tests: a logger and a status callback that record
// what they get, and waits with generous time limits.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/jobs/jobs.h"

namespace carvantaCore::testing {

// An upper bound for slow machines: a wait that succeeds returns as soon as its condition holds,
// so passing tests do not pay for it.
inline constexpr std::chrono::seconds LONG_WAIT{90};

class RecordingLogger : public Logger {
 public:
  void debug(std::string_view module, std::string_view message) override { add("DEBUG", module, message); }
  void info(std::string_view module, std::string_view message) override { add("INFO", module, message); }
  void warning(std::string_view module, std::string_view message) override { add("WARNING", module, message); }
  void error(std::string_view module, std::string_view message) override { add("ERROR", module, message); }

  // Lines as "LEVEL - module - message".
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> linesWith(const std::string& part) const {
    std::vector<std::string> found;
    // Searches the copy made by lines(), so the mutex is not held during the search and is not
    // locked a second time here.
    for (const std::string& line : lines())
      if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
  }
  bool waitFor(const std::string& part, std::chrono::milliseconds wait = LONG_WAIT) const {
    std::unique_lock lock(mutex_);
    // The predicate runs before the first sleep, so a line logged earlier gives true at once; on a
    // timeout its last value, false, is returned.
    return changed_.wait_for(lock, wait, [&] {
      for (const std::string& line : lines_)
        if (line.find(part) != std::string::npos) return true;
      return false;
    });
  }

 private:
  void add(std::string_view level, std::string_view module, std::string_view message) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(level) + " - " + std::string(module) + " - " + std::string(message));
    changed_.notify_all();
  }
  // Mutable, because the const readers must lock it and wait on the condition.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// Records every status notification as the job's client view.
class StatusRecorder {
 public:
  JobManager::StatusCallback callback() {
    // The callback captures this recorder by address, so the recorder must stay alive and in place
    // while a manager can still notify.
    return [this](const Job& job) {
      std::lock_guard lock(mutex_);
      // Stores the view as it is now; the job changes later, and a kept reference would show its
      // newest status instead of the notified one.
      views_.push_back(job.toDict());
      changed_.notify_all();
    };
  }
  std::vector<base::Json> views() const {
    std::lock_guard lock(mutex_);
    return views_;
  }
  // The statuses notified for one job, in order.
  std::vector<std::string> statusesOf(const std::string& id) const {
    std::vector<std::string> found;
    for (const base::Json& view : views())
      if (view["id"] == id) found.push_back(view["status"].get<std::string>());
    return found;
  }
  // Waits until the job has been notified with a final status; gives that view.
  base::Json waitFinal(const std::string& id, std::chrono::milliseconds wait = LONG_WAIT) const {
    // Stays a null value when the time runs out, so a caller can tell a timeout from a view.
    base::Json result;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [&] {
      for (const base::Json& view : views_)
        if (view["id"] == id && isFinished(view["status"].get<std::string>())) {
          result = view;
          return true;
        }
      return false;
    });
    return result;
  }
  // True if the job was ever notified with this status, even if it has moved on since; it does not
  // tell the current status.
  bool waitStatus(const std::string& id, const std::string& status, std::chrono::milliseconds wait = LONG_WAIT) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [&] {
      for (const base::Json& view : views_)
        if (view["id"] == id && view["status"] == status) return true;
      return false;
    });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<base::Json> views_;
};

// Waits until `done` holds, checking every 10 ms.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds wait = LONG_WAIT) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The condition is tested before the deadline, so even a wait of zero checks it once.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The configuration defaults that the job manager reads, with `overrides` merged.
inline base::Json jobConf(const base::Json& overrides = base::Json::object()) {
  base::Json conf = {{"maxProblems", 0},        {"maxQueueSize", 50},   {"maxInactivityTime", 43200},
                     {"serviceIntervall", 30},  {"maxPollingPause", 0}, {"runTimeGrace", 60},
                     {"defaultMaxRunTime", 600}};
  // Merges at the top level only: an override such as {"tsp": {"maxRunTime": 100}} is stored as a
  // whole under its key, and the other defaults stay.
  for (auto it = overrides.begin(); it != overrides.end(); ++it) conf[it.key()] = it.value();
  return conf;
}

}  // namespace carvantaCore::testing
