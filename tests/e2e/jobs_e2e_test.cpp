// The job queue over the real line protocol: a host with the test handler kinds,
// its solver processes, status notifications, limits, cancel, time limit, crash,
// and the stop that leaves no process and no solver folder behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "base/process.h"
#include "base/tempDir_test.h"
#include "carvantaCore/host/stdio.h"
#include "tests/e2e/stdioProcess.h"

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;

StdioOptions testHost(std::vector<std::string> args = {}) {
  return StdioOptions{.args = std::move(args), .program = JOBS_TEST_STDIO};
}

class JobsE2e : public ::testing::Test {
 protected:
  void start(std::vector<std::string> args = {}) {
    host = std::make_unique<StdioProcess>(testHost(std::move(args)));
    const Json ready = host->readMessage();
    ASSERT_EQ(ready["method"], "ready") << host->stderrText();
  }
  // Sends a request and gives its answer; other messages read meanwhile are kept.
  Json call(const std::string& method, const Json& params) {
    const std::string id = "r" + std::to_string(++requests);
    host->send(base::writeProtocol(Json{{"id", id}, {"method", method}, {"params", params}}));
    return host->readAnswer(id, &seen);
  }
  // The first message, read before or now, that `match` accepts.
  Json waitFor(const std::function<bool(const Json&)>& match) {
    for (std::size_t i = 0;; ++i) {
      if (i == seen.size()) seen.push_back(host->readMessage());
      if (match(seen[i])) return seen[i];
    }
  }
  Json jobStatus(const std::string& id, const std::string& status) {
    return waitFor([&](const Json& m) {
      return m.value("method", "") == "jobStatus" && m["params"]["id"] == id && m["params"]["status"] == status;
    });
  }
  Json finalStatus(const std::string& id) {
    return waitFor([&](const Json& m) {
      if (m.value("method", "") != "jobStatus" || m["params"]["id"] != id) return false;
      const std::string status = m["params"]["status"];
      return status != "waiting" && status != "running";
    })["params"];
  }
  std::string submit(const Json& problem) {
    const Json answer = call("solve", problem);
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    return answer["result"]["id"].get<std::string>();
  }
  // The host's solver folders in the system temporary folder.
  std::vector<fs::path> solverFolders() const {
    std::vector<fs::path> found;
    const std::string prefix = "carvanta_" + std::to_string(host->pid()) + "_";
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
  }
  void expectCleanStop() {
    EXPECT_EQ(host->waitExit(), 0) << host->stderrText();
    EXPECT_TRUE(host->leftovers().empty());
    EXPECT_TRUE(solverFolders().empty());
  }

  std::unique_ptr<StdioProcess> host;
  std::vector<Json> seen;  // every message other than the answers of call()
  int requests = 0;
};

TEST_F(JobsE2e, ASolvedJobFromSubmitToResult) {
  start();
  host->send(R"({"id":1,"method":"solve","params":{"type":"echo","objVal":3,"results":{"tour":[0,2,1]}}})");
  // The "waiting" notification comes before the answer with the job's id.
  const Json waiting = host->readMessage();
  ASSERT_EQ(waiting["method"], "jobStatus") << waiting.dump();
  const std::string id = waiting["params"]["id"];
  EXPECT_EQ(waiting["params"], (Json{{"id", id}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}}));
  const Json answer = host->readAnswer(1, &seen);
  EXPECT_EQ(answer["result"]["id"], id);
  EXPECT_EQ(jobStatus(id, "running")["params"]["message"], "Problem is running");
  EXPECT_EQ(jobStatus(id, "solution")["params"]["message"], "Solution has been found");

  EXPECT_EQ(call("status", Json{{"id", id}})["result"]["status"], "solution");
  const Json result = call("result", Json{{"id", id}})["result"];
  EXPECT_EQ(result["status"], "solution");
  EXPECT_EQ(result["results"]["objVal"], 3);
  EXPECT_TRUE(result["results"]["solvingTime"].is_number());
  EXPECT_EQ(result["results"]["tour"], Json::array({0, 2, 1}));

  const Json again = call("result", Json{{"id", id}});
  EXPECT_EQ(again["error"]["code"], -32000);
  EXPECT_EQ(again["error"]["message"], "problem id: " + id + " not found");
  EXPECT_EQ(again["error"]["data"], (Json{{"httpStatus", 400}}));

  call("shutdown", Json::object());
  expectCleanStop();
}

TEST_F(JobsE2e, QueueLimitAndCancels) {
  start({"--maxProblems", "1"});
  const std::string running = submit(Json{{"type", "sleep"}, {"seconds", 600}});
  jobStatus(running, "running");
  std::vector<std::string> waiting;
  for (int i = 0; i < 49; ++i) waiting.push_back(submit(Json{{"type", "echo"}}));
  const Json refused = call("solve", Json{{"type", "echo"}});
  EXPECT_EQ(refused["error"]["code"], -32000);
  EXPECT_EQ(refused["error"]["message"], "server is busy - too many problems in queue, please try again later");
  EXPECT_EQ(refused["error"]["data"], (Json{{"httpStatus", 503}}));

  const Json cancelledWaiting = call("cancel", Json{{"id", waiting[0]}})["result"];
  EXPECT_EQ(cancelledWaiting["status"], "cancelled");
  EXPECT_EQ(cancelledWaiting["message"], "Problem has been cancelled");

  // A running job is only asked to stop: the answer still says running.
  EXPECT_EQ(call("cancel", Json{{"id", running}})["result"]["status"], "running");
  EXPECT_EQ(finalStatus(running),
            (Json{{"id", running}, {"status", "cancelled"}, {"message", "Problem has been cancelled"}}));
  // The replaced solver process serves the rest of the queue.
  EXPECT_EQ(finalStatus(waiting[1])["status"], "solution");
  EXPECT_EQ(finalStatus(waiting.back())["status"], "solution");

  call("shutdown", Json::object());
  expectCleanStop();
}

TEST_F(JobsE2e, AFinishedJobIsAnsweredOnceToRequestsThatArriveTogether) {
  start();
  // Eight requests for the same result at once run on eight request threads.
  for (int round = 0; round < 5; ++round) {
    const std::string id = submit(Json{{"type", "echo"}, {"results", {{"round", round}}}});
    ASSERT_EQ(finalStatus(id)["status"], "solution");
    const auto requestId = [&](int i) { return "f" + std::to_string(round) + "_" + std::to_string(i); };
    std::string lines;
    for (int i = 0; i < 8; ++i)
      lines += base::writeProtocol(Json{{"id", requestId(i)}, {"method", "result"}, {"params", {{"id", id}}}}) + "\n";
    host->sendRaw(lines);
    int answered = 0;
    for (int i = 0; i < 8; ++i) {
      // Answers come in any order: one may have been read while waiting for another.
      const Json answer = waitFor([&](const Json& m) { return m.value("id", Json()) == requestId(i); });
      if (answer.contains("result")) {
        ++answered;
        EXPECT_EQ(answer["result"]["results"]["round"], round);
      } else {
        EXPECT_EQ(answer["error"]["message"], "problem id: " + id + " not found");
        EXPECT_EQ(answer["error"]["data"], (Json{{"httpStatus", 400}}));
      }
    }
    EXPECT_EQ(answered, 1) << "round " << round;
  }
  host->closeInput();
  expectCleanStop();
}

// A client that fetches each job as soon as its final status is announced may
// have fetched a fast job before the answer to its `solve` is written; that
// answer still names the job. Many jobs in flight give the race its chances.
TEST_F(JobsE2e, ASolveIsAnsweredAlsoWhenItsJobHasBeenFetchedFirst) {
  start({"--maxProblems", "2"});
  constexpr int JOBS = 2000, WINDOW = 40;
  const std::string solve = base::writeProtocol(Json{{"id", "s"}, {"method", "solve"}, {"params", {{"type", "echo"}}}});
  int sent = 0, answered = 0, fetched = 0;
  for (; sent < WINDOW; ++sent) host->send(solve);
  std::set<std::string> announced, named;
  while (fetched < JOBS || answered < JOBS) {
    const Json m = host->readMessage();
    if (m.value("method", "") == "jobStatus" && m["params"]["status"] == "solution") {
      announced.insert(m["params"]["id"].get<std::string>());
      host->send(base::writeProtocol(Json{{"id", "r"}, {"method", "result"}, {"params", {{"id", m["params"]["id"]}}}}));
    } else if (m.value("id", Json()) == "s") {
      ++answered;
      ASSERT_TRUE(m.contains("result")) << m.dump();
      named.insert(m["result"]["id"].get<std::string>());
    } else if (m.value("id", Json()) == "r") {
      ++fetched;
      ASSERT_EQ(m["result"]["status"], "solution") << m.dump();
      if (sent < JOBS) {
        host->send(solve);
        ++sent;
      }
    }
  }
  EXPECT_EQ(named, announced);
  host->closeInput();
  expectCleanStop();
}

TEST_F(JobsE2e, AJobOverItsTimeLimit) {
  start();
  // The limit is the solving time plus 60 s of grace: -59 s leaves 1 s.
  const std::string id = submit(Json{{"type", "sleep"}, {"seconds", 600}, {"maxSolvingTime", -59}});
  EXPECT_EQ(finalStatus(id), (Json{{"id", id},
                                   {"status", "error"},
                                   {"message", "time limit exceeded - the problem has been stopped after 1s"}}));
  host->closeInput();
  expectCleanStop();
}

TEST_F(JobsE2e, AKilledSolverProcessIsReplaced) {
  start({"--maxProblems", "1"});
  const std::string id = submit(Json{{"type", "sleep"}, {"seconds", 600}});
  jobStatus(id, "running");
  std::vector<pid_t> solvers = host->descendants();
  ASSERT_EQ(solvers.size(), 1u);
  ASSERT_EQ(::kill(solvers[0], SIGKILL), 0);
  EXPECT_EQ(finalStatus(id),
            (Json{{"id", id}, {"status", "error"}, {"message", "solver process has stopped unexpectedly"}}));
  const std::string next = submit(Json{{"type", "echo"}});
  EXPECT_EQ(finalStatus(next)["status"], "solution");
  host->closeInput();
  expectCleanStop();
}

// A solver process that ends between two jobs (here killed from outside) has
// not seen the next job: the slot replaces it first, and the job is solved.
TEST_F(JobsE2e, ASolverProcessThatEndedBetweenJobsIsReplacedBeforeTheNextOne) {
  start({"--maxProblems", "1"});
  EXPECT_EQ(finalStatus(submit(Json{{"type", "echo"}}))["status"], "solution");
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::vector<pid_t> solvers = host->descendants();
    ASSERT_EQ(solvers.size(), 1u);
    ASSERT_EQ(::kill(solvers[0], signal), 0);
    // Ended as a whole: the first thread of a killed process is a zombie at once,
    // its other threads end a moment later.
    const fs::path threads = "/proc/" + std::to_string(solvers[0]) + "/task";
    auto ended = [&] {
      std::error_code gone;
      return !base::processExists(solvers[0]) &&
             std::distance(fs::directory_iterator(threads, gone), fs::directory_iterator()) <= 1;
    };
    for (int i = 0; i < 12000 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(ended());
    const std::string id = submit(Json{{"type", "echo"}});
    EXPECT_EQ(finalStatus(id), (Json{{"id", id}, {"status", "solution"}, {"message", "Solution has been found"}}));
    EXPECT_NE(base::readFile(host->logDir() / "carvantaLocal.log")
                  .find("solver process 0 (pid " + std::to_string(solvers[0]) +
                        ") has ended while waiting for a job - exit code " + std::to_string(-signal) + " - restarted"),
              std::string::npos);
  }
  host->closeInput();
  expectCleanStop();
}

// A solver process that hangs between two jobs (here stopped) does not read the
// next job; one larger than the pipe's buffer then cannot be sent whole. A
// cancel and the time limit still end it, and the process is replaced.
TEST_F(JobsE2e, AJobThatItsSolverProcessDoesNotReadCanStillBeEnded) {
  start({"--maxProblems", "1"});
  const std::string pad(2'000'000, 'x');
  struct Case {
    const char* name;
    Json problem;
    bool cancel;
    const char* status;
    const char* message;
  };
  const Case cases[] = {
      {"time limit", Json{{"type", "echo"}, {"pad", pad}, {"maxSolvingTime", -59}}, false, "error",
       "time limit exceeded - the problem has been stopped after 1s"},
      {"cancel", Json{{"type", "echo"}, {"pad", pad}}, true, "cancelled", "Problem has been cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(finalStatus(submit(Json{{"type", "echo"}}))["status"], "solution");
    const std::vector<pid_t> solvers = host->descendants();
    ASSERT_EQ(solvers.size(), 1u);
    ASSERT_EQ(::kill(solvers[0], SIGSTOP), 0);
    std::string id = submit(c.problem);
    // Only a cancel that finds the job handed to the slot reaches the sending;
    // one that comes first cancels the waiting job at once.
    for (int attempt = 0; c.cancel && attempt < 20; ++attempt) {
      if (call("cancel", Json{{"id", id}})["result"]["status"] != "cancelled") break;
      id = submit(c.problem);
    }
    EXPECT_EQ(finalStatus(id), (Json{{"id", id}, {"status", c.status}, {"message", c.message}}));
    EXPECT_FALSE(base::processExists(solvers[0]));
  }
  EXPECT_EQ(finalStatus(submit(Json{{"type", "echo"}}))["status"], "solution");
  host->closeInput();
  expectCleanStop();
}

TEST_F(JobsE2e, WhatAKilledSolverProcessStartedEndsWithIt) {
  start({"--maxProblems", "1"});
  const base::testing::TempDir folder("jobs_e2e_killed_");
  const fs::path pidFile = folder / "pids";
  const std::string id = submit(Json{{"type", "hang"}, {"pidFile", pidFile.string()}});
  for (int i = 0; i < 12000 && !fs::exists(pidFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(pidFile));
  // One process in the solver's process group, one in a session of its own.
  std::vector<pid_t> started;
  std::ifstream in(pidFile);
  for (pid_t pid; in >> pid;) started.push_back(pid);
  ASSERT_EQ(started.size(), 2u);
  const std::vector<pid_t> solvers = host->descendants();
  ASSERT_FALSE(solvers.empty());
  ASSERT_EQ(::kill(solvers[0], SIGKILL), 0);
  EXPECT_EQ(finalStatus(id)["message"], "solver process has stopped unexpectedly");
  // Once the slot has replaced the process and solved the next job with it,
  // nothing that the dead one started is left running.
  EXPECT_EQ(finalStatus(submit(Json{{"type", "echo"}}))["status"], "solution");
  for (const pid_t pid : started) EXPECT_FALSE(base::processExists(pid)) << pid;
  host->closeInput();
  expectCleanStop();
}

// At a stop, queued jobs stay as they are: no slot fails them as not started or
// as crashed; only a job that runs may end as a crashed run. The running
// jobs ignore SIGTERM, so that each slot's stop takes a while.
TEST_F(JobsE2e, AStopLeavesQueuedJobsAlone) {
  struct Case {
    const char* name;
    bool waitUntilRunning;  // else the stop comes while the solver processes load
  };
  for (const Case& c : {Case{"behind running jobs", true}, Case{"while the solver processes load", false}}) {
    SCOPED_TRACE(c.name);
    seen.clear();
    start({"--maxProblems", "2"});
    std::set<std::string> running;
    for (int i = 0; i < 2; ++i) running.insert(submit(Json{{"type", "hang"}}));
    if (c.waitUntilRunning)
      for (const std::string& id : running) jobStatus(id, "running");
    for (int i = 0; i < 4; ++i) submit(Json{{"type", "sleep"}, {"seconds", 600}});
    host->send(R"({"id":"stop","method":"shutdown"})");
    std::vector<Json> after;
    bool stopped = false;
    for (const std::string& line : host->readToEnd()) {
      const Json message = base::parseJson(line);
      if (stopped) after.push_back(message);
      stopped = stopped || message.value("id", Json()) == "stop";
    }
    ASSERT_TRUE(stopped);
    for (const Json& message : after) {
      EXPECT_TRUE(running.contains(message["params"]["id"].get<std::string>())) << message.dump();
      // A slot that is stopped after another may still see its job start.
      const std::string text = message["params"]["message"];
      EXPECT_TRUE(text == "solver process has stopped unexpectedly" || text == "Problem is running") << text;
    }
    expectCleanStop();
    EXPECT_EQ(base::readFile(host->logDir() / "carvantaLocal.log").find("has not started"), std::string::npos);
  }
}

// The host runs for a whole working day: jobs that end in every way, each of
// them but the first replacing the solver process, leave its descriptors,
// threads, processes, solver folders and job table as they were after the first
// round of the same jobs.
TEST_F(JobsE2e, JobsOfEveryEndLeaveTheHostAsItWas) {
  start({"--maxProblems", "1"});
  const base::testing::TempDir folder("jobs_e2e_day_");
  struct Resources {
    std::size_t descriptors, threads, processes, folders;
  };
  auto entries = [](const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  };
  const fs::path proc = "/proc/" + std::to_string(host->pid());
  auto resources = [&] {
    return Resources{entries(proc / "fd"), entries(proc / "task"), host->descendants().size(), solverFolders().size()};
  };
  auto describe = [](const Resources& r) {
    return std::to_string(r.descriptors) + " descriptors, " + std::to_string(r.threads) + " threads, " +
           std::to_string(r.processes) + " processes, " + std::to_string(r.folders) + " solver folders";
  };
  std::vector<std::string> ids;
  auto fetched = [&](const std::string& id, const char* status) {
    EXPECT_EQ(finalStatus(id)["status"], status) << id;
    EXPECT_EQ(call("result", Json{{"id", id}})["result"]["status"], status) << id;
    ids.push_back(id);
  };
  auto oneOfEach = [&](int round) {
    fetched(submit(Json{{"type", "echo"}}), "solution");
    fetched(submit(Json{{"type", "echo"}, {"raise", {{"message", "refused"}}}}), "error");
    fetched(submit(Json{{"type", "crash"}}), "error");
    // One waiting job and one running job cancelled; the running one's solver process is killed.
    const std::string running = submit(Json{{"type", "sleep"}, {"seconds", 600}});
    const std::string waiting = submit(Json{{"type", "echo"}});
    jobStatus(running, "running");
    call("cancel", Json{{"id", waiting}});
    call("cancel", Json{{"id", running}});
    fetched(waiting, "cancelled");
    fetched(running, "cancelled");
    // A solver process that ignores SIGTERM and has started processes of its own.
    const fs::path pids = folder / ("pids" + std::to_string(round));
    const std::string hanging = submit(Json{{"type", "hang"}, {"pidFile", pids.string()}});
    for (int i = 0; i < 12000 && !fs::exists(pids); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    call("cancel", Json{{"id", hanging}});
    fetched(hanging, "cancelled");
    fetched(submit(Json{{"type", "sleep"}, {"seconds", 600}, {"maxSolvingTime", -59}}), "error");
    // The replaced process has taken a job again.
    fetched(submit(Json{{"type", "echo"}}), "solution");
  };
  oneOfEach(0);
  const Resources first = resources();
  for (int round = 1; round <= 3; ++round) oneOfEach(round);
  Resources last = resources();
  // The request pool starts its threads as requests overlap, up to 8 of them
  // (at least one runs already); every other thread is there from the start.
  EXPECT_LE(last.threads, first.threads + carvantaCore::REQUEST_THREADS - 1) << describe(last);
  last.threads = first.threads;
  EXPECT_EQ(describe(last), describe(first));
  for (const std::string& id : ids)
    EXPECT_EQ(call("status", Json{{"id", id}})["error"]["message"], "problem id: " + id + " not found");
  call("shutdown", Json::object());
  expectCleanStop();
}

TEST_F(JobsE2e, EndOfInputWhileJobsRunLeavesNothingBehind) {
  start({"--maxProblems", "2"});
  const base::testing::TempDir folder("jobs_e2e_");
  const fs::path pidFile = folder / "pids";
  const std::string a = submit(Json{{"type", "hang"}, {"pidFile", pidFile.string()}});
  const std::string b = submit(Json{{"type", "sleep"}, {"seconds", 600}});
  jobStatus(a, "running");
  jobStatus(b, "running");
  // The hanging job has started its own processes, one of them outside its process group.
  for (int i = 0; i < 12000 && !fs::exists(pidFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(pidFile));
  EXPECT_EQ(solverFolders().size(), 2u);
  host->closeInput();
  expectCleanStop();
}

}  // namespace
}  // namespace e2e
