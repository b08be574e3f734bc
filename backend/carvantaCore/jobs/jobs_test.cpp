// Jobs and the job manager's rules (limits, cancel, run-time limit, clean-up),
// without solver processes.
#include "carvantaCore/jobs/jobs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>

#include "base/paths.h"
#include "carvantaCore/common/exception.h"
#include "carvantaCore/jobs/jobsTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using carvantaCore::testing::jobConf;
using carvantaCore::testing::RecordingLogger;
using carvantaCore::testing::StatusRecorder;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- Job

TEST(Job, StartsWaiting) {
  // Without a clock or an owner the constructor's defaults apply, hence the empty owner at the end
  // and equal creation and access times.
  Job job("id1", "tsp", Json{{"a", 1}});
  EXPECT_EQ(job.status(), "waiting");
  EXPECT_EQ(job.message(), "Problem is waiting in queue");
  EXPECT_EQ(job.httpStatus(), 200);
  EXPECT_FALSE(job.results());
  EXPECT_EQ(job.size(), "");
  EXPECT_EQ(job.lastAccess(), job.createdTime());
  EXPECT_FALSE(job.dispatched());
  EXPECT_FALSE(job.cancelRequested());
  EXPECT_EQ(job.cancelMessage(), "Problem has been cancelled");
  EXPECT_FALSE(job.owner());
}

TEST(Job, RefusesKindsWithoutHandler) {
  // The empty kind is included to show that it is refused like an unknown name and not replaced by
  // some default.
  for (const char* kind : {"pdp", "shortestpath", ""}) {
    try {
      Job job("id", kind, Json::object());
      // Reached only when the constructor accepted the kind; ADD_FAILURE records that and lets the
      // loop go on to the remaining kinds.
      ADD_FAILURE() << kind;
    } catch (const CarvCoreException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("wrong type ") + kind);
      EXPECT_EQ(e.httpStatus(), 400);
    }
  }
}

TEST(Job, ClientViewHasResultsOnlyWhenSolved) {
  struct Case {
    const char* status;
    bool withResults;
    bool hasResults;
  };
  // Results are passed to finish() in all cases, so a view without them shows that the status or
  // the withResults flag held them back. The key order is checked too, since ElementsAre compares
  // by position.
  for (const Case& c : {Case{"solution", true, true}, Case{"solution", false, false}, Case{"noSolution", true, false},
                        Case{"error", true, false}, Case{"cancelled", true, false}, Case{"waiting", true, false}}) {
    Job job("id", "tsp", Json::object());
    job.finish(c.status, "m", 200, Json{{"objVal", 1}});
    Json view = job.toDict(c.withResults);
    const std::vector<std::string> keys = base::keysOf(view);
    if (c.hasResults)
      EXPECT_THAT(keys, ElementsAre("id", "status", "message", "results")) << c.status;
    else
      EXPECT_THAT(keys, ElementsAre("id", "status", "message")) << c.status << c.withResults;
  }
}

TEST(Job, FinishWithoutResultsClearsThem) {
  // The job reads the time through this variable, so the test can place the two finishes at 10 and
  // 20 without sleeping.
  double now = 10;
  Job job("id", "tsp", Json::object(), std::nullopt, [&] { return now; });
  job.finish("solution", "Solution has been found", 200, Json{{"objVal", 3}});
  now = 20;
  // The second finish passes no results. Those of the first must not survive, or an error would
  // still carry an old solution; time and HTTP status are overwritten as well.
  job.finish("error", "later", 500);
  EXPECT_FALSE(job.results());
  EXPECT_EQ(job.finishedTime(), 20);
  EXPECT_EQ(job.httpStatus(), 500);
}

// ---------------------------------------------------------------- manager rules

class JobManagerRules : public ::testing::Test {
 protected:
  // Builds a manager on the fixture's clock, logger, recorder and temporary folder. A test keeps
  // it in a local variable, so it is destroyed before TearDown removes the folder and before the
  // members it refers to.
  std::unique_ptr<JobManager> make(const Json& overrides = Json::object()) {
    JobSettings settings;
    // Reads the fixture's time at each call, so an assignment to `now` takes effect in a manager
    // that already exists.
    settings.clock = [this] { return now.load(); };
    settings.tmpRoot = tmpRoot;
    return std::make_unique<JobManager>(jobConf(overrides), logger, recorder.callback(), settings);
  }
  // A private root keeps the clean-up of orphaned folders at construction away from the real
  // temporary folder.
  void SetUp() override { tmpRoot = base::makeTempDir("jobs_test_"); }
  void TearDown() override { fs::remove_all(tmpRoot); }

  // Atomic, because the clock function may be called by a thread of the manager while a test sets
  // the time.
  std::atomic<double> now{1000.0};
  fs::path tmpRoot;
  RecordingLogger logger;
  StatusRecorder recorder;
};

TEST_F(JobManagerRules, SubmitQueuesAWaitingJob) {
  auto jobs = make();
  const std::string id = jobs->submit("tsp", Json{{"maxSolvingTime", 10}});
  // The form of a random UUID, version 4: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  JobPtr job = jobs->get(id);
  ASSERT_TRUE(job);
  // The requested solving time plus the grace time of the configuration: 10 + 60 = 70.
  EXPECT_EQ(job->maxRunTime(), 70);
  EXPECT_EQ(job->data(), (Json{{"maxSolvingTime", 10}}));
  EXPECT_THAT(recorder.statusesOf(id), ElementsAre("waiting"));
  EXPECT_NE(jobs->submit("tsp", Json::object()), id);
}

TEST_F(JobManagerRules, QueueLimitCountsOpenJobsOnly) {
  auto jobs = make();
  std::vector<std::string> ids;
  // Fills the queue to the default maxQueueSize of 50, so the 51st submit is the first one
  // refused.
  for (int i = 0; i < 50; ++i) ids.push_back(jobs->submit("tsp", Json::object()));
  try {
    jobs->submit("tsp", Json::object());
    FAIL();
  } catch (const CarvLimitException& e) {
    EXPECT_STREQ(e.what(), "server is busy - too many problems in queue, please try again later");
    EXPECT_EQ(e.httpStatus(), 503);
  }
  // An unknown kind into a full queue meets the limit first.
  try {
    jobs->submit("pdp", Json::object());
    FAIL();
  } catch (const CarvLimitException& e) {
    EXPECT_EQ(e.httpStatus(), 503);
  }
  // A finished job stays stored but no longer counts as open: 49 are left, so one more fits.
  jobs->finishJob(*jobs->get(ids[0]), "solution", "Solution has been found", 200, Json::object());
  EXPECT_NO_THROW(jobs->submit("tsp", Json::object()));
}

TEST_F(JobManagerRules, OwnerLimit) {
  // Room for three jobs in all, so that both the owner limit and the queue limit can be reached
  // with few submits.
  auto jobs = make(Json{{"maxQueueSize", 3}});
  jobs->submit("tsp", Json::object(), "a", 1);
  try {
    jobs->submit("tsp", Json::object(), "a", 1);
    FAIL();
  } catch (const CarvLimitException& e) {
    EXPECT_STREQ(e.what(), "too many open problems - maximum is 1, please fetch the results first");
    EXPECT_EQ(e.httpStatus(), 429);
  }
  // The limit counts per owner: the open job of "a" does not use up the one allowed to "b".
  EXPECT_NO_THROW(jobs->submit("tsp", Json::object(), "b", 1));
  try {
    // A limit of 0 refuses even the first job, so zero does not mean unlimited here; it also
    // applies without an owner.
    jobs->submit("tsp", Json::object(), std::nullopt, 0);
    FAIL();
  } catch (const CarvLimitException& e) {
    EXPECT_STREQ(e.what(), "too many open problems - maximum is 0, please fetch the results first");
  }
  // The third open job after those of "a" and "b". With no limit given, only the queue size
  // counts, and the queue is now full.
  jobs->submit("tsp", Json::object());
  // A full queue answers 503 also to an owner at its own limit.
  try {
    jobs->submit("tsp", Json::object(), "a", 1);
    FAIL();
  } catch (const CarvLimitException& e) {
    EXPECT_EQ(e.httpStatus(), 503);
  }
}

TEST_F(JobManagerRules, UnknownKindStoresNothing) {
  auto jobs = make();
  EXPECT_THROW(jobs->submit("pdp", Json::object()), CarvCoreException);
  // The refusal comes before any notification, so a client never hears of a job that was not
  // stored.
  EXPECT_TRUE(recorder.views().empty());
  // Nothing was queued: the next job that a slot gets is the next one submitted.
  const std::string id = jobs->submit("tsp", Json::object());
  EXPECT_EQ(jobs->nextJob()->id(), id);
}

TEST_F(JobManagerRules, CancelOfAWaitingJob) {
  auto jobs = make();
  const std::string id = jobs->submit("tsp", Json::object());
  // No slot has taken the job, so the manager can finish it right here; the returned job already
  // has its final status.
  JobPtr job = jobs->cancel(id);
  EXPECT_EQ(job->status(), "cancelled");
  EXPECT_EQ(job->message(), "Problem has been cancelled");
  EXPECT_EQ(job->httpStatus(), 200);
  EXPECT_THAT(recorder.statusesOf(id), ElementsAre("waiting", "cancelled"));
  EXPECT_EQ(
      logger.linesWith("INFO - jobs - job " + id + " - tsp - cancelled while waiting - Problem has been cancelled")
          .size(),
      1u);
  // The id is still in the queue after the cancel. Taking it gives null instead of a job, which a
  // caller of nextJob() must expect.
  EXPECT_EQ(jobs->nextJob(), nullptr);  // its id is skipped
  // A finished job is returned unchanged; an unknown id gives none.
  EXPECT_EQ(jobs->cancel(id, "other")->message(), "Problem has been cancelled");
  EXPECT_EQ(jobs->cancel("nope"), nullptr);
}

TEST_F(JobManagerRules, CancelOfADispatchedJobOnlyRequestsIt) {
  auto jobs = make();
  const std::string id = jobs->submit("tsp", Json::object());
  // Taking the job marks it as dispatched. From then on a cancel does not finish it but leaves a
  // request on it.
  JobPtr job = jobs->nextJob();
  ASSERT_EQ(job->id(), id);
  EXPECT_TRUE(job->dispatched());
  // An empty message still sets the request, and the default text stays in place.
  jobs->cancel(id, "");
  EXPECT_EQ(job->status(), "waiting");
  EXPECT_TRUE(job->cancelRequested());
  EXPECT_EQ(job->cancelMessage(), "Problem has been cancelled");
  jobs->cancel(id, "first");
  // An empty message does not wipe out an earlier one, while the non-empty one below replaces it:
  // the last text given wins.
  jobs->cancel(id, "");
  EXPECT_EQ(job->cancelMessage(), "first");
  jobs->cancel(id, "second");
  EXPECT_EQ(job->cancelMessage(), "second");
  // A request alone is no change of status, so nothing is notified beyond the submit.
  EXPECT_THAT(recorder.statusesOf(id), ElementsAre("waiting"));
}

TEST_F(JobManagerRules, NextJobIsFirstInFirstOut) {
  auto jobs = make();
  const std::string a = jobs->submit("tsp", Json::object());
  const std::string b = jobs->submit("vrp", Json::object());
  const std::string c = jobs->submit("tpp", Json::object());
  // Deleting removes the stored job, but its place in the queue remains: the calls below give a,
  // then null for b, then c. A null from nextJob() therefore does not prove that the queue is
  // empty.
  jobs->deleteJob(b);
  jobs->deleteJob("unknown");  // no error
  EXPECT_EQ(jobs->nextJob()->id(), a);
  EXPECT_EQ(jobs->nextJob(), nullptr);  // b was deleted
  EXPECT_EQ(jobs->nextJob()->id(), c);
}

TEST_F(JobManagerRules, MaxRunTime) {
  // Four kinds with limits of their own: tsp a fixed run time, tpp a cap on the solving time, vrp
  // zeros that set no limit, wlp a fractional run time. The kind scp has no entry and falls back
  // to the general defaults.
  auto jobs = make(Json{{"tsp", {{"maxRunTime", 100}}},
                        {"tpp", {{"maxSolvingTime", 120}}},
                        {"vrp", {{"maxRunTime", 0}, {"maxSolvingTime", 0}}},
                        {"wlp", {{"maxRunTime", 12.5}}}});
  struct Case {
    const char* type;
    Json data;
    Json expected;
  };
  // The limit is the solving time plus 60 of grace, unless maxRunTime is lower. For tpp, 300 is
  // capped to 120, giving 180, while 60 gives 120. For scp, 0, null or a missing value means the
  // default of 600, giving 660. For tsp, 300 + 60 = 360 is cut to 100.
  for (const Case& c :
       {Case{"tsp", Json{{"maxSolvingTime", 300}}, 100}, Case{"tpp", Json{{"maxSolvingTime", 300}}, 180},
        Case{"tpp", Json{{"maxSolvingTime", 60}}, 120}, Case{"tpp", Json{{"maxSolvingTime", 0}}, 180},
        Case{"scp", Json{{"maxSolvingTime", 300}}, 360}, Case{"scp", Json{{"maxSolvingTime", 0}}, 660},
        Case{"scp", Json{{"maxSolvingTime", nullptr}}, 660}, Case{"scp", Json::object(), 660},
        Case{"vrp", Json{{"maxSolvingTime", 10}}, 70}, Case{"wlp", Json::object(), 12.5},
        // A huge time saturates instead of wrapping round to a negative limit.
        Case{"scp", Json{{"maxSolvingTime", 9223372036854775807LL}}, 9223372036854775807LL}}) {
    EXPECT_EQ(jobs->maxRunTime(c.type, c.data), c.expected) << c.type << " " << c.data.dump();
  }
}

TEST_F(JobManagerRules, CleanupDeletesOldResultsAndCancelsAbandonedJobs) {
  // Sets the polling pause, which is 0 in the test defaults, so that abandoned jobs are looked for
  // at all.
  auto jobs = make(Json{{"maxPollingPause", 120}});
  const std::string kept = jobs->submit("tsp", Json::object());
  const std::string old = jobs->submit("tsp", Json::object());
  const std::string abandoned = jobs->submit("tsp", Json::object());
  const std::string asked = jobs->submit("tsp", Json::object());
  now = 2000;
  jobs->finishJob(*jobs->get(old), "error", "e", 500);
  // Half a second after `old`, which puts the two finished jobs on either side of the age limit.
  now = 2000.5;
  jobs->finishJob(*jobs->get(kept), "error", "e", 500);
  // At 45200.5 `old` has been finished for 43200.5 seconds and `kept` for exactly 43200. The
  // comparison is strict, so only the first is deleted.
  now = 2000.5 + 43200;
  // The same strict rule for polling: 120 seconds without a request are still allowed, 121 are too
  // many.
  jobs->get(asked)->setLastAccess(now - 120);
  jobs->get(abandoned)->setLastAccess(now - 121);
  jobs->cleanup();
  EXPECT_TRUE(jobs->get(kept));  // finished exactly maxInactivityTime ago
  EXPECT_FALSE(jobs->get(old));
  EXPECT_EQ(logger.linesWith("INFO - jobs - job " + old + " - results have not been fetched - deleted").size(), 1u);
  EXPECT_EQ(jobs->get(abandoned)->status(), "cancelled");
  EXPECT_EQ(jobs->get(abandoned)->message(),
            "Problem has been cancelled - the status has not been requested for more than 120s");
  EXPECT_EQ(jobs->get(asked)->status(), "waiting");
  EXPECT_THAT(recorder.statusesOf(old), ElementsAre("waiting", "error"));  // the deletion notifies nobody
}

TEST_F(JobManagerRules, NoPollingPauseCancelsNothing) {
  // Both 0 and null switch the check off; neither may be read as a pause of zero seconds, which
  // would cancel every waiting job.
  for (const Json& pause : {Json(0), Json(nullptr)}) {
    auto jobs = make(Json{{"maxPollingPause", pause}});
    const std::string id = jobs->submit("tsp", Json::object());
    // Far beyond any usual pause, so a job that is still waiting shows that the check did not run.
    now = now + 1e6;
    jobs->cleanup();
    EXPECT_EQ(jobs->get(id)->status(), "waiting");
  }
}

TEST_F(JobManagerRules, AFailedNotificationIsLoggedAndChangesNothing) {
  JobSettings settings;
  settings.tmpRoot = tmpRoot;
  // The exception must not escape from submit() or cancel(): the caller still gets an id and the
  // job still changes its status.
  JobManager jobs(
      jobConf(), logger, [](const Job&) { throw std::runtime_error("pipe closed"); }, settings);
  const std::string id = jobs.submit("tsp", Json::object());
  jobs.cancel(id);
  EXPECT_EQ(jobs.get(id)->status(), "cancelled");
  // One line for the waiting status and one for the cancelled one, so a failure does not stop
  // later notifications.
  EXPECT_EQ(logger.linesWith("ERROR - jobs - status notification failed - pipe closed").size(), 2u);
}

TEST_F(JobManagerRules, NoSlotsKeepJobsWaitingAndShutdownTwiceIsHarmless) {
  // The default maxProblems of 0 creates no slots, so nothing takes the job from the queue.
  auto jobs = make();
  const std::string id = jobs->submit("tsp", Json::object());
  jobs->shutdown();
  jobs->shutdown();
  // Shutting down neither cancels nor finishes a job that no slot has taken.
  EXPECT_EQ(jobs->get(id)->status(), "waiting");
  EXPECT_EQ(logger.linesWith("DEBUG - jobs - 0 solver processes have been started").size(), 1u);
}

TEST_F(JobManagerRules, ASolverProcessStartsNoSolverProcesses) {
  ::setenv("CARV_SOLVER_PROCESS", "1", 1);
  // The variable marks the current process as a solver process. Refusing slots there keeps solver
  // processes from starting further ones without end; a manager without slots is still allowed.
  EXPECT_THROW(make(Json{{"maxProblems", 1}}), std::logic_error);
  EXPECT_NO_THROW(make(Json{{"maxProblems", 0}}));
  ::unsetenv("CARV_SOLVER_PROCESS");
}

TEST_F(JobManagerRules, ConstructionRemovesOrphanedFolders) {
  // The number is above every process id, so the host counts as gone. The inner folder shows that
  // the removal is recursive.
  fs::create_directories(tmpRoot / "carvanta_2147483646_abc" / "inner");
  auto jobs = make();
  EXPECT_FALSE(fs::exists(tmpRoot / "carvanta_2147483646_abc"));
}

}  // namespace
}  // namespace carvantaCore
