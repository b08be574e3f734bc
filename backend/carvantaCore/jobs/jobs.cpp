/*
 * Takes problems in as jobs, hands them to solver slots in order of arrival and keeps each record
 * until it is deleted or expires. submitJob() puts a job in table_ and index_, notifies, then
 * queues its id; nextJob() takes the id off and marks the job dispatched; finishJob() records the
 * outcome. From the hand-over on, a cancel is only a flag on the job. A timer thread runs
 * cleanup() for old results and abandoned jobs. queueLock_ and lock_ are never held together, and
 * stopThreads() has to wake the threads before it joins them.
 */
#include "carvantaCore/jobs/jobs.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/jobs/handlerTable.h"
#include "carvantaCore/jobs/orphans.h"
#include "carvantaCore/jobs/workerSlot.h"

namespace carvantaCore {

namespace {

constexpr const char* MODULE = "jobs";

template <std::size_t N>
bool among(const std::array<std::string_view, N>& set, std::string_view status) {
  return std::find(set.begin(), set.end(), status) != set.end();
}

// A configuration value as seconds; a missing key or null counts as zero.
double secondsOf(const base::Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

const base::Json& required(const base::Json& conf, const char* key) {
  auto it = conf.find(key);
  if (it == conf.end()) throw std::runtime_error(std::string("configuration key ") + key + " is missing");
  return *it;
}

bool isZero(const base::Json& value) { return value.is_null() || (value.is_number() && value.get<double>() == 0.0); }

// The sum saturates: a huge solving time plus the grace is a huge limit, never a negative one.
base::Json add(const base::Json& a, const base::Json& b) {
  if (a.is_number_integer() && b.is_number_integer()) {
    const long long x = a.get<long long>(), y = b.get<long long>();
    long long sum = 0;
    // With the largest long long as x and 60 as y the plain sum would overflow, so the result
    // stays at the largest value; the sign of y tells which end was passed.
    if (__builtin_add_overflow(x, y, &sum))
      return y > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    return sum;
  }
  return a.get<double>() + b.get<double>();
}

}  // namespace

bool isOpen(std::string_view status) { return among(OPEN, status); }
bool isFinished(std::string_view status) { return among(FINISHED, status); }

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string newJobId() {
  unsigned char b[16];
  std::size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for a job id");
    }
    got += static_cast<std::size_t>(n);
  }
  // Only the marker bits are replaced: 0xa7 in b[6] becomes 0x47, and 0xff in b[8] becomes 0xbf.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

// ---------------------------------------------------------------- Job

namespace {
// Called from the initialiser list, so a job of an unknown kind never comes into being. A kind
// without a factory passes, since contains() looks at the name alone.
const std::string& checkedType(const std::string& type) {
  if (!HANDLERS().contains(type)) throw CarvCoreException("wrong type " + type);
  return type;
}
}  // namespace

// Members are initialised in the order of their declaration, which puts clock_ before createdTime_
// and lastAccess_; declaring it after them would call a clock that is not set yet.
Job::Job(std::string id, std::string type, base::Json data, std::optional<std::string> owner, Clock clock)
    : id_(std::move(id)),
      type_(checkedType(type)),
      data_(std::move(data)),
      owner_(std::move(owner)),
      clock_(std::move(clock)),
      createdTime_(clock_()),
      lastAccess_(createdTime_) {}

// The getters of changeable fields return copies, because a reference would be read after the lock
// is gone.
std::string Job::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}
std::string Job::message() const {
  std::lock_guard lock(mutex_);
  return message_;
}
int Job::httpStatus() const {
  std::lock_guard lock(mutex_);
  return httpStatus_;
}
std::optional<base::Json> Job::results() const {
  std::lock_guard lock(mutex_);
  return results_;
}
std::string Job::size() const {
  std::lock_guard lock(mutex_);
  return size_;
}
std::optional<double> Job::startedTime() const {
  std::lock_guard lock(mutex_);
  return startedTime_;
}
std::optional<double> Job::finishedTime() const {
  std::lock_guard lock(mutex_);
  return finishedTime_;
}
double Job::lastAccess() const {
  std::lock_guard lock(mutex_);
  return lastAccess_;
}
base::Json Job::maxRunTime() const {
  std::lock_guard lock(mutex_);
  return maxRunTime_;
}
bool Job::dispatched() const {
  std::lock_guard lock(mutex_);
  return dispatched_;
}
bool Job::cancelRequested() const {
  std::lock_guard lock(mutex_);
  return cancelRequested_;
}
std::string Job::cancelMessage() const {
  std::lock_guard lock(mutex_);
  return cancelMessage_;
}

void Job::setStatus(std::string status, std::string message) {
  std::lock_guard lock(mutex_);
  status_ = std::move(status);
  message_ = std::move(message);
}
void Job::setSize(std::string size) {
  std::lock_guard lock(mutex_);
  size_ = std::move(size);
}
void Job::setStartedTime(double seconds) {
  std::lock_guard lock(mutex_);
  startedTime_ = seconds;
}
void Job::setLastAccess(double seconds) {
  std::lock_guard lock(mutex_);
  lastAccess_ = seconds;
}
void Job::touch() { setLastAccess(clock_()); }
void Job::setMaxRunTime(base::Json seconds) {
  std::lock_guard lock(mutex_);
  maxRunTime_ = std::move(seconds);
}
void Job::setDispatched(bool value) {
  std::lock_guard lock(mutex_);
  dispatched_ = value;
}
void Job::setCancelRequested(bool value) {
  std::lock_guard lock(mutex_);
  cancelRequested_ = value;
}
void Job::setCancelMessage(std::string message) {
  std::lock_guard lock(mutex_);
  cancelMessage_ = std::move(message);
}

// Changes the result fields under one lock, so toDict() cannot see "solution" with the results of
// an earlier state. The clock, a function supplied from outside, is called before the lock is
// taken.
void Job::finish(std::string status, std::string message, int httpStatus, std::optional<base::Json> results) {
  const double now = clock_();
  std::lock_guard lock(mutex_);
  status_ = std::move(status);
  message_ = std::move(message);
  httpStatus_ = httpStatus;
  results_ = std::move(results);
  finishedTime_ = now;
}

base::Json Job::toDict(bool withResults) const {
  std::lock_guard lock(mutex_);
  base::Json view = base::Json::object();
  view["id"] = id_;
  view["status"] = status_;
  view["message"] = message_;
  // Reads results_ directly, because results() would lock mutex_ a second time. A solution without
  // stored results shows null.
  if (withResults && status_ == "solution") view["results"] = results_ ? *results_ : base::Json(nullptr);
  return view;
}

// ---------------------------------------------------------------- JobManager

JobManager::JobManager(base::Json conf, Logger& logger, StatusCallback onStatusChange, JobSettings settings)
    : conf_(std::move(conf)),
      logger_(logger),
      onStatusChange_(std::move(onStatusChange)),
      settings_(std::move(settings)) {
  removeOrphanedTmpDirs(settings_.tmpRoot.empty() ? std::filesystem::temp_directory_path() : settings_.tmpRoot);
  const long long count = required(conf_, "maxProblems").get<long long>();
  // A program that does not know the solver-process marker would run as a host
  // again in each of its solver processes; such a start is refused there.
  if (count > 0 && std::getenv(SOLVER_PROCESS_VAR) != nullptr)
    throw std::logic_error("a solver process does not start solver processes");
  const double interval = secondsOf(required(conf_, "serviceIntervall"));
  // The destructor does not run for a constructor that throws, so slots and threads started so far
  // are stopped here; destroying a joinable std::thread would end the program.
  try {
    for (long long i = 0; i < count; ++i) slots_.push_back(std::make_unique<WorkerSlot>(*this, static_cast<int>(i)));
    cleanupThread_ = std::thread([this, interval] { cleanupWorker(interval); });
  } catch (...) {
    stopThreads();
    throw;
  }
  logger_.debug(MODULE, std::to_string(count) + " solver processes have been started");
}

JobManager::~JobManager() { stopThreads(); }

// Also runs on a half-built manager, hence the joinable() test. The feeder threads wait in
// nextJob(), so they have to be woken before slots_.clear() joins them.
void JobManager::stopThreads() {
  shutdown();
  {
    std::lock_guard lock(queueLock_);
    // stopping_ is atomic but is set under queueLock_ all the same: otherwise it could change
    // between a waiter's test and its sleep, and the wake-up would be lost.
    stopping_ = true;
  }
  queueReady_.notify_all();
  {
    // Taking cleanupLock_ closes the same gap for the clean-up thread, which then either has not
    // tested stopping_ yet or is already waiting.
    std::lock_guard lock(cleanupLock_);
    cleanupWake_.notify_all();
  }
  if (cleanupThread_.joinable()) cleanupThread_.join();
  slots_.clear();  // joins the feeder threads
}

std::string JobManager::submit(const std::string& type, base::Json data, std::optional<std::string> owner,
                               std::optional<long long> maxOpenProblems) {
  return submitJob(type, std::move(data), std::move(owner), maxOpenProblems)->id();
}

// Counting and inserting happen under one hold of lock_, so two submissions cannot both take the
// last free place. The limits are tested before the Job checks its kind, so a full queue gives 503
// even for an unknown kind.
JobPtr JobManager::submitJob(const std::string& type, base::Json data, std::optional<std::string> owner,
                             std::optional<long long> maxOpenProblems) {
  JobPtr job;
  {
    std::lock_guard lock(lock_);
    long long open = 0, ownOpen = 0;
    for (const auto& [seq, entry] : table_) {
      if (!isOpen(entry->status())) continue;
      ++open;
      if (entry->owner() == owner) ++ownOpen;
    }
    if (open >= required(conf_, "maxQueueSize").get<long long>())
      throw CarvLimitException("server is busy - too many problems in queue, please try again later", 503);
    if (maxOpenProblems && ownOpen >= *maxOpenProblems)
      throw CarvLimitException("too many open problems - maximum is " + std::to_string(*maxOpenProblems) +
                                   ", please fetch the results first",
                               429);
    job = std::make_shared<Job>(newJobId(), type, std::move(data), std::move(owner), settings_.clock);
    job->setMaxRunTime(maxRunTime(type, job->data()));
    const std::uint64_t seq = nextSeq_++;
    table_.emplace(seq, job);
    index_.emplace(job->id(), seq);
  }
  // The notification goes out before the id is queued, so that a client always
  // sees "waiting" before any later status of the job.
  notify(*job);
  {
    std::lock_guard lock(queueLock_);
    queue_.push_back(job->id());
  }
  queueReady_.notify_one();
  return job;
}

// The shared pointer stays usable after deleteJob(). Looking a job up does not move lastAccess;
// that takes touch().
JobPtr JobManager::get(const std::string& id) const {
  std::lock_guard lock(lock_);
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : table_.at(it->second);
}

// The id may stay in queue_; nextJob() drops it when index_ no longer knows it.
bool JobManager::deleteJob(const std::string& id) {
  std::lock_guard lock(lock_);
  auto it = index_.find(id);
  if (it == index_.end()) return false;
  table_.erase(it->second);
  index_.erase(it);
  return true;
}

JobPtr JobManager::cancel(const std::string& id, const std::string& message) {
  JobPtr job;
  {
    std::lock_guard lock(lock_);
    auto it = index_.find(id);
    if (it == index_.end()) return nullptr;
    job = table_.at(it->second);
    if (!isOpen(job->status())) return job;
    if (!message.empty()) job->setCancelMessage(message);
    if (job->dispatched()) {
      job->setCancelRequested(true);
      return job;
    }
    // Still under the lock, so that nextJob skips its id.
    job->setStatus("cancelled", job->cancelMessage());
  }
  // finishJob() calls the status callback, so it runs after lock_ is released, and the callback
  // may use the manager again. Until then the job has no finishedTime, which keeps cleanup() from
  // deleting it.
  const std::string cancelMessage = job->cancelMessage();
  finishJob(*job, "cancelled", cancelMessage, 200);
  logger_.info(MODULE, "job " + job->id() + " - " + job->type() + " - cancelled while waiting - " + cancelMessage);
  return job;
}

// A maxRunTime in the kind's section wins and gets no grace. Otherwise the smaller of the
// requested and the section's maxSolvingTime counts, 0 or null meaning not set, then
// defaultMaxRunTime, and runTimeGrace is added: request 600, section 300 and grace 60 give 360;
// without either, a default of 900 gives 960.
base::Json JobManager::maxRunTime(const std::string& type, const base::Json& data) const {
  base::Json section = base::Json::object();
  if (auto it = conf_.find(type); it != conf_.end() && it->is_object()) section = *it;
  if (auto it = section.find("maxRunTime"); it != section.end() && !isZero(*it)) return *it;
  base::Json solvingTime = 0;
  if (auto it = data.find("maxSolvingTime"); it != data.end() && it->is_number()) solvingTime = *it;
  if (auto it = section.find("maxSolvingTime"); it != section.end() && !isZero(*it)) {
    if (!isZero(solvingTime))
      solvingTime = secondsOf(*it) < secondsOf(solvingTime) ? *it : solvingTime;
    else
      solvingTime = *it;
  }
  if (isZero(solvingTime)) solvingTime = required(conf_, "defaultMaxRunTime");
  return add(solvingTime, required(conf_, "runTimeGrace"));
}

void JobManager::shutdown() {
  for (auto& slot : slots_) slot->stop();
}

// Null has two meanings, so a caller has to ask stopping() whether to end or to call again. The
// queue is unlocked before lock_ is taken, and the job can be cancelled or deleted in that gap, so
// it is looked up and its status tested here.
JobPtr JobManager::nextJob() {
  std::string id;
  {
    std::unique_lock lock(queueLock_);
    queueReady_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    if (stopping_) return nullptr;
    id = std::move(queue_.front());
    queue_.pop_front();
  }
  std::lock_guard lock(lock_);
  auto it = index_.find(id);
  if (it == index_.end()) return nullptr;
  JobPtr job = table_.at(it->second);
  if (job->status() != "waiting" || job->dispatched()) return nullptr;
  job->setDispatched(true);
  return job;
}

void JobManager::setStatus(Job& job, std::string status, std::string message) {
  job.setStatus(std::move(status), std::move(message));
  notify(job);
}

void JobManager::finishJob(Job& job, std::string status, std::string message, int httpStatus,
                           std::optional<base::Json> results) {
  job.finish(std::move(status), std::move(message), httpStatus, std::move(results));
  notify(job);
}

// Swallows what the callback throws. In submitJob() the job is already in the table but not yet
// queued, so an escaping exception would leave it waiting for good.
void JobManager::notify(const Job& job) {
  if (!onStatusChange_) return;
  try {
    onStatusChange_(job);
  } catch (const std::exception& e) {
    logger_.error(MODULE, std::string("status notification failed - ") + e.what());
  } catch (...) {
    logger_.error(MODULE, "status notification failed - unknown error");
  }
}

void JobManager::cleanup() {
  const double now = settings_.clock();
  const double limit = now - required(conf_, "maxInactivityTime").get<double>();
  base::Json pause = nullptr;
  if (auto it = conf_.find("maxPollingPause"); it != conf_.end()) pause = *it;
  std::vector<std::string> deleted, abandoned;
  {
    std::lock_guard lock(lock_);
    for (auto it = table_.begin(); it != table_.end();) {
      const Job& job = *it->second;
      const auto finished = job.finishedTime();
      // With now 1000 and maxInactivityTime 300 the limit is 700: a job finished at 699 goes, one
      // finished at 700 stays.
      if (isFinished(job.status()) && finished && *finished < limit) {
        deleted.push_back(job.id());
        // index_ goes first, as job refers to the record held by the table entry, which may be
        // destroyed with it.
        index_.erase(job.id());
        it = table_.erase(it);
      } else {
        ++it;
      }
    }
    // A missing, null or zero maxPollingPause turns this off. Ids are only collected here, since
    // cancel() takes lock_ itself and would deadlock.
    if (!isZero(pause)) {
      const double seconds = secondsOf(pause);
      for (const auto& [seq, job] : table_)
        if (isOpen(job->status()) && now - job->lastAccess() > seconds) abandoned.push_back(job->id());
    }
  }
  for (const std::string& id : deleted)
    logger_.info(MODULE, "job " + id + " - results have not been fetched - deleted");
  for (const std::string& id : abandoned)
    cancel(id,
           "Problem has been cancelled - the status has not been requested for more than " + base::textOf(pause) + "s");
}

void JobManager::cleanupWorker(double intervalSeconds) {
  const auto interval = std::chrono::duration<double>(intervalSeconds);
  for (;;) {
    {
      std::unique_lock lock(cleanupLock_);
      cleanupWake_.wait_for(lock, interval, [this] { return stopping_.load(); });
      if (stopping_) return;
    }
    // An exception leaving a thread's function ends the program, so a std::exception from one
    // round is logged and the next round still runs.
    try {
      cleanup();
    } catch (const std::exception& e) {
      logger_.error(MODULE, std::string("cleanup failed - ") + e.what());
    }
  }
}

}  // namespace carvantaCore
