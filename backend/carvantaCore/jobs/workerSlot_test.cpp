// Solver slots with real solver processes: this test program, started by the
// slots as a solver process with the test handlers.
#include "carvantaCore/jobs/workerSlot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "base/paths.h"
#include "base/process.h"
#include "carvantaCore/jobs/jobsTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using carvantaCore::testing::eventually;
using carvantaCore::testing::jobConf;
using carvantaCore::testing::RecordingLogger;
using carvantaCore::testing::StatusRecorder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Fixture whose members outlive the manager: the manager gets the logger and the recorder's
// callback by make(), so both have to exist as long as it does. Each test calls make() itself,
// since the settings differ.
class SolverJobs : public ::testing::Test {
 protected:
  void SetUp() override { tmpRoot = base::makeTempDir("slot_test_"); }
  void TearDown() override {
    // The manager goes first, because ending it stops the slots and their processes. Only then do
    // the two checks below show what was left behind, and the printed log covers the shutdown as
    // well.
    jobs.reset();
    if (HasFailure())
      for (const std::string& line : logger.lines()) std::fprintf(stderr, "log: %s\n", line.c_str());
    // These two checks run after every test of the fixture, so a leaked folder or process fails
    // the test that caused it.
    EXPECT_TRUE(ownFolders().empty());
    EXPECT_TRUE(children().empty());
    fs::remove_all(tmpRoot);
  }

  // Builds the manager with short waits and one solver process, so that jobs run one after another
  // and log lines name "solver process 0". An override replaces a whole top-level key of the
  // configuration: {"sleep": {"maxRunTime": 1}} sets the complete "sleep" section and does not
  // merge into it.
  JobManager& make(const Json& overrides = Json::object(), const std::function<void(JobSettings&)>& tweak = {}) {
    JobSettings settings;
    settings.pollStep = 20ms;
    settings.killGrace = 200ms;
    settings.tmpRoot = tmpRoot;
    // The tweak runs after the values above, so a test can replace each of them.
    if (tweak) tweak(settings);
    Json conf = jobConf(Json{{"maxProblems", 1}});
    for (auto it = overrides.begin(); it != overrides.end(); ++it) conf[it.key()] = it.value();
    jobs = std::make_unique<JobManager>(conf, logger, recorder.callback(), settings);
    return *jobs;
  }

  // The slot logs a job's end right after finishing it: wait for the line.
  void expectLogged(const std::string& part) {
    // Waiting for the line and then counting it catches both a missing and a doubled report. The
    // text passed in must therefore be specific enough to match one job's line.
    EXPECT_TRUE(logger.waitFor(part)) << part;
    EXPECT_EQ(logger.linesWith(part).size(), 1u) << part;
  }

  // The final client view of a job.
  Json solve(const std::string& type, const Json& data) { return recorder.waitFinal(jobs->submit(type, data)); }

  // Folders of this host's solver processes.
  std::vector<fs::path> ownFolders() const {
    std::vector<fs::path> found;
    // The closing underscore keeps process ids apart: "carvanta_12_" does not match a folder of
    // process 123. Other entries of the root, such as the files a test puts there, are left out.
    const std::string prefix = "carvanta_" + std::to_string(::getpid()) + "_";
    for (const auto& entry : fs::directory_iterator(tmpRoot))
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
  }

  // Looks at the whole tree below this process, so helpers started by a solver process count too.
  // A process may end between the listing and the check, hence the second look.
  static std::vector<pid_t> children() {
    std::vector<pid_t> alive;
    for (pid_t pid : base::descendantsOf(::getpid()))
      if (base::processExists(pid)) alive.push_back(pid);
    return alive;
  }

  // The one solver process, once it runs this program.
  static pid_t solverPid() {
    // Stays -1 unless exactly one descendant was seen. During a replacement there may be none for
    // a moment, which is why the state is polled and not read once.
    pid_t pid = -1;
    eventually([&] {
      auto now = children();
      if (now.size() != 1) return false;
      pid = now[0];
      return true;
    });
    return pid;
  }

  // Reads the environment a process was started with. The file holds NAME=value entries separated
  // by NUL bytes.
  static std::map<std::string, std::string> environmentOf(pid_t pid) {
    std::map<std::string, std::string> env;
    std::string text;
    try {
      // The process may be gone by now, and its file with it. An empty map then lets a polling
      // caller simply try again.
      text = base::readFile("/proc/" + std::to_string(pid) + "/environ");
    } catch (const std::exception&) {
      return env;
    }
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\0', start);
      // The last entry may lack its NUL; it then reaches to the end of the text.
      if (end == std::string::npos) end = text.size();
      const std::string entry = text.substr(start, end - start);
      // Split at the first '=' only, since a value may contain more of them: "A=b=c" gives A the
      // value "b=c".
      const auto eq = entry.find('=');
      if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
      // Steps over the NUL. After an entry without one, start lies behind the end of the text and
      // the loop stops.
      start = end + 1;
    }
    return env;
  }

  fs::path tmpRoot;
  RecordingLogger logger;
  StatusRecorder recorder;
  // Declared last and so destroyed first, before the logger and the recorder it reports to.
  std::unique_ptr<JobManager> jobs;
};

// Follows one job through all its views: status sequence, client message, HTTP status, results and
// log line. The job's own objVal is 7 while its results carry another objVal of 99; the results
// show 99, the log line still shows 7.
TEST_F(SolverJobs, SolvesAndReportsEveryStatus) {
  make();
  const std::string id =
      jobs->submit("echo", Json{{"objVal", 7}, {"results", {{"routes", {1, 2}}, {"objVal", 99}}}, {"log", {"hello"}}});
  EXPECT_EQ(recorder.waitFinal(id)["message"], "Solution has been found");
  EXPECT_THAT(recorder.statusesOf(id), ElementsAre("waiting", "running", "solution"));
  JobPtr job = jobs->get(id);
  EXPECT_EQ(job->httpStatus(), 200);
  EXPECT_EQ(job->size(), "echo");
  EXPECT_TRUE(job->startedTime());
  const Json results = *job->results();
  // objVal and solvingTime are put before the kind's own keys, and the order is part of what
  // clients see.
  const std::vector<std::string> keys = base::keysOf(results);
  EXPECT_THAT(keys, ElementsAre("objVal", "solvingTime", "routes"));
  EXPECT_EQ(results["objVal"], 99);  // the kind's own key wins, at the first place
  EXPECT_TRUE(logger.waitFor("INFO - test - hello"));
  expectLogged("INFO - jobs - job " + id + " - echo - echo - solution - objVal 7 - ");

  // A finished job without a solution is not an error, yet it has the HTTP status 404. The size in
  // its log line is the one the handler reported, here "3 nodes".
  const Json none = solve("echo", Json{{"isSolution", false}, {"size", "3 nodes"}});
  EXPECT_EQ(none["status"], "noSolution");
  EXPECT_EQ(none["message"], "No solution has been found");
  EXPECT_EQ(jobs->get(none["id"])->httpStatus(), 404);
  expectLogged(" - echo - 3 nodes - noSolution - ");
}

// Compares a refusal during the build with a failure during solving. The first happens before the
// size is known, so its log line goes from the kind straight to the message; the second has the
// size "echo" in between.
TEST_F(SolverJobs, ErrorReportsOfTheSolverProcess) {
  make();
  const Json refused =
      solve("echo", Json{{"raise", {{"when", "build"}, {"message", "too many nodes"}, {"httpStatus", 422}}}});
  EXPECT_EQ(refused["status"], "error");
  EXPECT_EQ(refused["message"], "too many nodes");
  EXPECT_EQ(jobs->get(refused["id"])->httpStatus(), 422);
  // Without a size there is no empty part in the line.
  expectLogged("ERROR - jobs - job " + refused["id"].get<std::string>() + " - echo - too many nodes");

  // With "core" false the handler throws an ordinary exception. No status comes with it, so 500 is
  // used, and the solver process adds an error line of its own under "worker".
  const Json failed = solve("echo", Json{{"raise", {{"message", "index out of range"}, {"core", false}}}});
  EXPECT_EQ(failed["message"], "index out of range");
  EXPECT_EQ(jobs->get(failed["id"])->httpStatus(), 500);
  expectLogged("job " + failed["id"].get<std::string>() + " - echo - echo - index out of range");
  EXPECT_TRUE(logger.waitFor("ERROR - worker - job " + failed["id"].get<std::string>() + " - "));
}

TEST_F(SolverJobs, CancelOfWaitingAndRunningJobs) {
  make();
  const std::string running = jobs->submit("sleep", Json{{"seconds", 600}});
  ASSERT_TRUE(recorder.waitStatus(running, "running"));
  // Kept to show later that this process is gone and that another one has taken its place.
  const pid_t before = solverPid();
  // The only process is busy with the sleeping job, so this one is certain to be still waiting
  // when it is cancelled.
  const std::string waiting = jobs->submit("echo", Json::object());
  // A waiting job has no process to stop and is final at once. A running one only gets a request
  // here and becomes final after its process has been killed.
  EXPECT_EQ(jobs->cancel(waiting)->status(), "cancelled");

  EXPECT_EQ(jobs->cancel(running)->status(), "running");  // only requested
  const Json view = recorder.waitFinal(running);
  EXPECT_EQ(view["status"], "cancelled");
  EXPECT_EQ(view["message"], "Problem has been cancelled");
  EXPECT_EQ(jobs->get(running)->httpStatus(), 200);
  EXPECT_FALSE(base::processExists(before));  // killed before the job was finished
  expectLogged("INFO - jobs - job " + running + " - sleep - sleep - cancelled - Problem has been cancelled");
  // The job went from "waiting" to "cancelled" without ever being sent to a process.
  EXPECT_THAT(recorder.statusesOf(waiting), ElementsAre("waiting", "cancelled"));

  EXPECT_EQ(solve("echo", Json::object())["status"], "solution");  // the new process serves
  EXPECT_NE(solverPid(), before);
}

// The limit comes from the section of the job's kind. The job would sleep for 600 s, so only the
// watchdog can end it after 1 s; the client reads the limit, the log also names the restarted
// process.
TEST_F(SolverJobs, TimeLimit) {
  make(Json{{"sleep", {{"maxRunTime", 1}}}});
  const Json view = solve("sleep", Json{{"seconds", 600}});
  EXPECT_EQ(view["status"], "error");
  EXPECT_EQ(view["message"], "time limit exceeded - the problem has been stopped after 1s");
  EXPECT_EQ(jobs->get(view["id"])->httpStatus(), 504);
  expectLogged("ERROR - jobs - job " + view["id"].get<std::string>() +
               " - sleep - sleep - time limit of 1s exceeded - solver process 0 restarted");
}

// Covers both ways to lose a process during a job: the handler ends it with exit code 3, then a
// signal from outside kills it. The client gets the same message in both cases, and the slot must
// serve the next job each time.
TEST_F(SolverJobs, CrashedAndKilledSolverProcessesAreReplaced) {
  make();
  const Json crashed = solve("crash", Json{{"exitCode", 3}});
  EXPECT_EQ(crashed["status"], "error");
  EXPECT_EQ(crashed["message"], "solver process has stopped unexpectedly");
  EXPECT_EQ(jobs->get(crashed["id"])->httpStatus(), 500);
  expectLogged("ERROR - jobs - job " + crashed["id"].get<std::string>() +
               " - crash - solver process 0 has stopped unexpectedly - restarted");

  const std::string id = jobs->submit("sleep", Json{{"seconds", 600}});
  // Waits until the process has the job. Killed earlier, it would be replaced while idle and the
  // job would not fail.
  ASSERT_TRUE(recorder.waitStatus(id, "running"));
  ASSERT_EQ(::kill(solverPid(), SIGKILL), 0);
  EXPECT_EQ(recorder.waitFinal(id)["message"], "solver process has stopped unexpectedly");
  EXPECT_EQ(solve("echo", Json::object())["status"], "solution");
}

TEST_F(SolverJobs, AKillEndsTheWholeTree) {
  make();
  // Lies in the root of the test but lacks the prefix of the slots' folders, so ownFolders() does
  // not count it.
  const fs::path pidFile = tmpRoot / "sleepers";
  const std::string id = jobs->submit("hang", Json{{"pidFile", pidFile.string()}});
  ASSERT_TRUE(eventually([&] { return fs::exists(pidFile); }));
  std::vector<pid_t> sleepers;
  std::ifstream in(pidFile);
  for (pid_t pid; in >> pid;) sleepers.push_back(pid);
  ASSERT_EQ(sleepers.size(), 2u);
  // Both must be alive before the cancel, otherwise their absence afterwards would prove nothing.
  for (pid_t pid : sleepers) EXPECT_TRUE(base::processExists(pid));
  jobs->cancel(id);
  EXPECT_EQ(recorder.waitFinal(id)["status"], "cancelled");
  // The one in the solver's process group and the one that left it (a session of its own).
  for (pid_t pid : sleepers) EXPECT_TRUE(eventually([&] { return !base::processExists(pid); }, 10s)) << pid;
}

TEST_F(SolverJobs, EnvironmentAndFolderOfTheSolverProcesses) {
  ::setenv("OMP_NUM_THREADS", "4", 1);
  ::setenv("MKL_NUM_THREADS", "", 1);
  ::unsetenv("OPENBLAS_NUM_THREADS");
  ::unsetenv("CARV_WORKER_TRACE");
  // The three thread variables set above cover the cases of the default: a set value (4) is kept,
  // an empty one stays empty, and only a variable that is absent becomes 1.
  make(Json{{"maxProblems", 2}});
  std::vector<pid_t> pids;
  ASSERT_TRUE(eventually([&] {
    pids.clear();
    // Between fork and exec a child still shows the environment of the host, where the trace
    // variable was removed above. Only a process that has the variable already runs as a solver
    // process.
    for (pid_t pid : children())
      if (environmentOf(pid).count("CARV_WORKER_TRACE")) pids.push_back(pid);
    return pids.size() == 2;
  }));
  std::set<std::string> traces;
  const std::regex folderName("carvanta_" + std::to_string(::getpid()) + "_[A-Za-z0-9]{6}");
  for (pid_t pid : pids) {
    auto env = environmentOf(pid);
    const fs::path trace = env["CARV_WORKER_TRACE"];
    EXPECT_EQ(trace.filename(), "start.trace");
    // The path is <root>/<folder of the process>/start.trace, so the root is two levels above the
    // file.
    EXPECT_EQ(trace.parent_path().parent_path(), tmpRoot);
    EXPECT_TRUE(std::regex_match(trace.parent_path().filename().string(), folderName)) << trace;
    EXPECT_TRUE(fs::is_directory(trace.parent_path()));
    EXPECT_EQ(env["TMPDIR"], trace.parent_path().string());
    EXPECT_EQ(env["OMP_NUM_THREADS"], "4");
    EXPECT_EQ(env["MKL_NUM_THREADS"], "");
    EXPECT_EQ(env["OPENBLAS_NUM_THREADS"], "1");
    EXPECT_EQ(env["CARV_SOLVER_PROCESS"], "1");
    traces.insert(trace.string());
  }
  // Two different paths mean that the processes do not share a folder.
  EXPECT_EQ(traces.size(), 2u);
  EXPECT_EQ(std::getenv("CARV_WORKER_TRACE"), nullptr);  // the host's own environment is unchanged
  EXPECT_STREQ(std::getenv("OMP_NUM_THREADS"), "4");
  EXPECT_EQ(ownFolders().size(), 2u);
  // Ends the manager and its feeder threads before the host's environment is changed again, as
  // changing it is not safe while another thread may read it.
  jobs.reset();
  ::unsetenv("OMP_NUM_THREADS");
  ::unsetenv("MKL_NUM_THREADS");
}

TEST_F(SolverJobs, AProcessThatEndsAtOnceDoesNotStart) {
  make(Json::object(), [](JobSettings& s) {
    s.extraEnv = {"CARVANTA_TEST_SOLVER_START=exit"};
    s.startupTries = 2;
  });
  // The count of each line must equal the round: after the second job "try 1 of 2" has been logged
  // twice, which shows that the tries do not carry over from one job to the next.
  for (int round = 1; round <= 2; ++round) {
    const Json view = solve("echo", Json::object());
    EXPECT_EQ(view["status"], "error");
    EXPECT_EQ(view["message"], "the solver process does not start");
    EXPECT_EQ(jobs->get(view["id"])->httpStatus(), 500);
    EXPECT_FALSE(jobs->get(view["id"])->startedTime());
    // Every job starts the tries anew.
    for (const char* attempt : {"try 1 of 2, restarted", "try 2 of 2, restarted"})
      EXPECT_EQ(logger.linesWith(std::string("has not started - ended with exit code 1 - ") + attempt).size(),
                static_cast<std::size_t>(round))
          << attempt;
  }
  // Two jobs with two tries each give four lines. A process that has already ended has no stacks
  // to show, hence the check below.
  EXPECT_EQ(logger.linesWith("ERROR - jobs - solver process 0: no start trace - ").size(), 4u);
  EXPECT_TRUE(logger.linesWith("native stacks").empty());
}

TEST_F(SolverJobs, AHangingStartIsDiagnosed) {
  // The number of tries keeps its default, so the job fails after three starts of 1 s each.
  make(Json::object(), [](JobSettings& s) {
    s.extraEnv = {"CARVANTA_TEST_SOLVER_START=hang"};
    s.startupTimeout = 1s;
  });
  const Json view = solve("echo", Json::object());
  EXPECT_EQ(view["message"], "the solver process does not start");
  EXPECT_EQ(logger.linesWith("ERROR - jobs - solver process 0 (pid ").size(), 3u);
  for (const char* attempt : {"1 of 3", "2 of 3", "3 of 3"})
    EXPECT_EQ(logger.linesWith(std::string("has not started - still running after 1s - try ") + attempt + ", restarted")
                  .size(),
              1u);
  // Each try logs the trace its process has written so far. The last step in it tells where the
  // start got stuck.
  const auto traces = logger.linesWith("ERROR - jobs - solver process 0 start trace:");
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_THAT(traces[0], HasSubstr(" - main module of the binary"));
  EXPECT_THAT(traces[0], HasSubstr(" - test solver hangs"));
  // Native stacks only after the first try.
  EXPECT_EQ(logger.linesWith("native stacks").size(), 1u);
}

TEST_F(SolverJobs, AFailedRestartStillFinishesTheJob) {
  const fs::path program = tmpRoot / "solver";
  // A link to this very test program. Removing the link later makes a new start impossible without
  // touching the program itself.
  fs::create_symlink(fs::read_symlink("/proc/self/exe"), program);
  make(Json::object(), [&](JobSettings& s) { s.program = program; });
  const std::string id = jobs->submit("sleep", Json{{"seconds", 600}});
  ASSERT_TRUE(recorder.waitStatus(id, "running"));
  // The running process is not affected; only the restart after the cancel fails.
  fs::remove(program);
  jobs->cancel(id);
  // The job must become final although its slot could not get a new process, or its client would
  // wait forever.
  EXPECT_EQ(recorder.waitFinal(id)["status"], "cancelled");
  EXPECT_TRUE(logger.waitFor("ERROR - jobs - solver process 0 cannot be started - "));
  // The slot goes on: the next job fails its start instead of hanging.
  EXPECT_EQ(solve("echo", Json::object())["message"], "the solver process does not start");
}

TEST_F(SolverJobs, ShutdownEndsEveryProcessAndFolder) {
  make(Json{{"maxProblems", 2}});
  const std::string id = jobs->submit("sleep", Json{{"seconds", 600}});
  ASSERT_TRUE(recorder.waitStatus(id, "running"));
  EXPECT_EQ(ownFolders().size(), 2u);
  jobs->shutdown();
  // Checked right after the call: shutdown() returns only when the processes and their folders are
  // gone.
  EXPECT_TRUE(children().empty());
  EXPECT_TRUE(ownFolders().empty());
  // The watching feeder sees its process end; no new one is started.
  EXPECT_EQ(recorder.waitFinal(id)["message"], "solver process has stopped unexpectedly");
  // Checked again after the job has been finished, because the feeder normally replaces a process
  // lost during a job.
  EXPECT_TRUE(children().empty());
  EXPECT_TRUE(ownFolders().empty());
  // A second call must do no harm, and TearDown() then destroys the manager after it.
  jobs->shutdown();
}

TEST_F(SolverJobs, ConcurrentSubmitsAndCancels) {
  make(Json{{"maxProblems", 3}});
  // 48 jobs from four clients compete for three processes.
  constexpr int THREADS = 4, PER_THREAD = 12;
  std::mutex idsLock;
  std::vector<std::string> ids;
  std::vector<std::thread> clients;
  for (int t = 0; t < THREADS; ++t)
    clients.emplace_back([&, t] {
      // The fixed seed repeats each client's choices in every run; only the timing of the threads
      // varies.
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < PER_THREAD; ++i) {
        const std::string id =
            (i % 2) ? jobs->submit("sleep", Json{{"seconds", 0.02}}) : jobs->submit("echo", Json{{"objVal", i}});
        {
          std::lock_guard lock(idsLock);
          ids.push_back(id);
        }
        // About every third job is cancelled, and depending on the timing it is waiting, running
        // or already finished.
        if (random() % 3 == 0) jobs->cancel(id);
        // Reads the job while a feeder may be changing it; the result itself does not matter.
        if (JobPtr job = jobs->get(id)) job->toDict(true);
      }
    });
  for (auto& c : clients) c.join();
  for (const std::string& id : ids) {
    const Json view = recorder.waitFinal(id);
    ASSERT_FALSE(view.is_null()) << id;
    const auto statuses = recorder.statusesOf(id);
    EXPECT_EQ(statuses.front(), "waiting");
    // Exactly one final status, and as the last one: a cancel that meets the end of the job must
    // not report it twice.
    EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(), [](const std::string& s) { return isFinished(s); }), 1);
    EXPECT_TRUE(isFinished(statuses.back()));
    EXPECT_EQ(jobs->get(id)->status(), statuses.back());
    // No job may end as "error", so the kill after a cancel must not be taken for a crash.
    EXPECT_TRUE(statuses.back() == "solution" || statuses.back() == "cancelled") << statuses.back();
  }
}

}  // namespace
}  // namespace carvantaCore
