// The solver process's job loop, run in a thread of the test over a real pipe
// with the test handlers, and its start arguments.
#include "carvantaCore/jobs/worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <thread>

#include "carvantaCore/common/validationError.h"

namespace carvantaCore {
namespace {

using base::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Runs serve() in a thread of its own while the test plays the host at the other end of the pipe.
// The thread uses members of the fixture, so it has to be joined before they go.
class JobLoop : public ::testing::Test {
 protected:
  // Makes a fresh pair of pipe ends; a test may call it again for a second loop once the first
  // thread has been joined.
  void SetUp() override {
    auto [h, w] = MessagePipe::createPair();
    host = std::move(h);
    worker = std::move(w);
  }
  // The configuration and the validator are moved into the thread's function, as the parameters
  // are gone when start() returns.
  void start(Json conf = Json::object(), std::function<Json(const std::string&, const Json&)> validate = nullptr) {
    loop = std::thread([this, conf = std::move(conf), validate = std::move(validate)] {
      PipeLogger logger(worker);
      WorkerContext context{worker, conf, logger, validate};
      // An exception that leaves a thread's function ends the whole program, so its text is kept
      // for the test instead. The text is a plain string and may be read only after the join.
      try {
        serve(context);
      } catch (const std::exception& e) {
        escaped = e.what();
      }
      ended = true;
    });
  }
  void TearDown() override {
    // Closing the host's end lets a loop that still waits for a job finish; without it the join
    // would block. A test that has joined the thread itself leaves nothing to do here.
    host.close();
    if (loop.joinable()) loop.join();
  }
  // The messages of one job up to its "done" or "error".
  std::vector<Json> run(const std::string& id, const std::string& type, const Json& data) {
    host.send(Json::array({id, type, data}));
    std::vector<Json> got;
    for (;;) {
      // The wait is bounded, so a loop that does not answer fails the test instead of hanging it.
      // The caller then gets the messages received so far, perhaps none.
      if (!host.poll(60s)) {
        ADD_FAILURE() << "no answer";
        return got;
      }
      got.push_back(host.receive());
      // The first element of each message is its kind; "done" and "error" are the two that close a
      // job.
      const std::string kind = got.back()[0].get<std::string>();
      if (kind == "done" || kind == "error") return got;
    }
  }
  static std::vector<std::string> kinds(const std::vector<Json>& messages) {
    std::vector<std::string> result;
    for (const Json& m : messages) result.push_back(m[0].get<std::string>());
    return result;
  }

  MessagePipe host, worker;
  std::thread loop;
  std::atomic<bool> ended{false};
  std::string escaped;
};

TEST_F(JobLoop, ASolvedJob) {
  start();
  auto got = run("j1", "echo", Json{{"objVal", 7.5}, {"results", {{"b", 1}, {"a", 2}}}, {"log", {"hello"}}});
  ASSERT_THAT(kinds(got), ElementsAre("running", "log", "done"));
  // "running" carries the job's id and its size, which is known once the problem has been built.
  EXPECT_EQ(got[0], Json::array({"running", "j1", "echo"}));
  EXPECT_EQ(got[1], Json::array({"log", "info", "test", "hello"}));
  const Json& answer = got[2][2];
  EXPECT_EQ(got[2][1], "j1");
  const std::vector<std::string> keys = base::keysOf(answer);
  EXPECT_THAT(keys, ElementsAre("isSolution", "objVal", "results", "size", "solvingTime"));
  EXPECT_EQ(answer["isSolution"], true);
  EXPECT_EQ(answer["objVal"], 7.5);
  // Compared as text so that the order counts too: "b" was given before "a" and must stay there.
  EXPECT_EQ(answer["results"].dump(), R"({"b":1,"a":2})");
  EXPECT_EQ(answer["size"], "echo");
  const double t = answer["solvingTime"].get<double>();
  // The time is sent in whole milliseconds: rounding 0.123 again gives 0.123, while 0.1234 would
  // turn into 0.123 and differ.
  EXPECT_DOUBLE_EQ(t, std::round(t * 1000) / 1000);
}

// "error" is kept for jobs that failed. A problem without a solution closes with "done", and its
// missing objective value travels as null.
TEST_F(JobLoop, NoSolutionIsStillDone) {
  start();
  auto got = run("j", "echo", Json{{"isSolution", false}, {"objVal", nullptr}});
  ASSERT_THAT(kinds(got), ElementsAre("running", "done"));
  EXPECT_EQ(got[1][2]["isSolution"], false);
  EXPECT_EQ(got[1][2]["objVal"], nullptr);
}

TEST_F(JobLoop, Refusals) {
  // Stands in for the check of the items: it refuses one field name and passes other data on
  // unchanged.
  start(Json::object(), [](const std::string&, const Json& data) {
    if (data.contains("undeclared"))
      throw ValidationError("1 validation error: undeclared - extra fields not permitted", Json::array());
    return data;
  });
  // One refused job and the messages expected for it. The texts must appear in the order running,
  // log, error.
  struct Case {
    const char* name;
    const char* type;
    Json data;
    Json error;    // the expected "error" message
    bool logged;   // a "worker" error line comes first
    bool running;  // "running" was sent
  };
  // The error's last element is the size: null when the job failed before it was built, "echo"
  // afterwards. Chosen refusals keep their own status and are not logged; unexpected exceptions
  // become 500 with a log line, and a kind without a handler becomes 501.
  const std::vector<Case> cases{
      {"core refusal while building", "echo",
       Json{{"raise",
             {{"when", "build"}, {"message", "number of nodes 9 size exceeds maximum of 5"}, {"httpStatus", 400}}}},
       Json::array({"error", "j", "number of nodes 9 size exceeds maximum of 5", 400, nullptr}), false, false},
      {"core refusal while solving", "echo", Json{{"raise", {{"message", "no model"}, {"httpStatus", 422}}}},
       Json::array({"error", "j", "no model", 422, "echo"}), false, true},
      {"other error while solving", "echo", Json{{"raise", {{"message", "vector::at"}, {"core", false}}}},
       Json::array({"error", "j", "vector::at", 500, "echo"}), true, true},
      {"refused item", "echo", Json{{"undeclared", 1}},
       Json::array({"error", "j", "1 validation error: undeclared - extra fields not permitted", 500, nullptr}), true,
       false},
      {"kind without a handler yet", "tsp", Json::object(),
       Json::array({"error", "j", "problem kind tsp cannot be solved yet", 501, nullptr}), false, false},
  };
  for (const Case& c : cases) {
    auto got = run("j", c.type, c.data);
    ASSERT_FALSE(got.empty()) << c.name;
    EXPECT_EQ(got.back(), c.error) << c.name;
    std::vector<std::string> expected;
    if (c.running) expected.push_back("running");
    if (c.logged) expected.push_back("log");
    expected.push_back("error");
    EXPECT_EQ(kinds(got), expected) << c.name;
    if (c.logged) {
      // The log line is sent directly before the closing error, so it is the second to last
      // message.
      const Json& log = got[got.size() - 2];
      EXPECT_EQ(log[1], "error");
      EXPECT_EQ(log[2], "worker");
      EXPECT_THAT(log[3].get<std::string>(), HasSubstr("job j - "));
      EXPECT_THAT(log[3].get<std::string>(), HasSubstr(c.error[2].get<std::string>()));
    }
  }
  // The loop goes on after every refusal.
  EXPECT_THAT(kinds(run("k", "echo", Json::object())), ElementsAre("running", "done"));
}

// The first job gets the "echo" section and returns it. The configuration has no "sleep" section,
// and that job must still run, sleeping for 0.0 s.
TEST_F(JobLoop, HandlersGetTheirSectionOrAnEmptyOne) {
  start(Json{{"echo", {{"maxNodes", 5}}}});
  EXPECT_EQ(run("a", "echo", Json{{"withSection", true}}).back()[2]["results"]["section"], (Json{{"maxNodes", 5}}));
  EXPECT_EQ(run("b", "sleep", Json::object()).back()[2]["results"], (Json{{"slept", 0.0}}));
}

TEST_F(JobLoop, EndsAtTheStopMarkAndAtTheEndOfThePipe) {
  start();
  // A null in place of a job is the mark that tells the loop to stop.
  host.send(nullptr);
  loop.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(escaped, "");

  // Second half with a new pipe and a new loop, this time without the mark: the closed pipe alone
  // must end the loop, again without an exception.
  SetUp();
  ended = false;
  start();
  host.close();
  loop.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(escaped, "");
}

// The host leaves while the job sleeps for 1 s, so the closing report has no receiver. Waiting for
// "running" first makes sure that the job has begun and that it is the later report which fails.
TEST_F(JobLoop, AReportThatCannotBeSentEscapes) {
  start();
  host.send(Json::array({"j", "sleep", Json{{"seconds", 1.0}}}));
  ASSERT_TRUE(host.poll(60s));
  EXPECT_EQ(host.receive()[0], "running");
  host.close();
  loop.join();
  EXPECT_NE(escaped, "");
}

// Unlike a job's report, a log line is dropped silently when the host has gone, so logging cannot
// break off a handler.
TEST(PipeLoggerTest, NeverFailsAfterTheHostHasGone) {
  auto [host, worker] = MessagePipe::createPair();
  PipeLogger logger(worker);
  logger.warning("matrixCache", "cache cannot be opened");
  EXPECT_EQ(host.receive(), Json::array({"log", "warning", "matrixCache", "cache cannot be opened"}));
  host.close();
  EXPECT_NO_THROW(logger.info("m", "x"));
  EXPECT_NO_THROW(logger.debug("m", "y"));
}

TEST(SolverArguments, RoundTrip) {
  // The blanks and the quote check that the configuration survives as a single argument.
  const Json conf{{"maxProblems", 2}, {"workDir", "/tmp/a b"}, {"tpp", {{"solverLogFile", "x\"y"}}}};
  std::vector<std::string> args = solverArguments("/bin/prog", 3, conf, "/tmp/carvanta_1_x");
  EXPECT_EQ(args[0], "/bin/prog");
  EXPECT_EQ(args[1], WORKER_MARKER);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must not change or grow while argv is in use.
  for (std::string& a : args) argv.push_back(a.data());
  SolverArguments parsed = parseSolverArguments(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(parsed.fd, 3);
  // The arguments carry the id of the process that created them, here the test itself.
  EXPECT_EQ(parsed.hostPid, ::getpid());
  EXPECT_EQ(parsed.conf, conf);
  EXPECT_EQ(parsed.tmpDir, "/tmp/carvanta_1_x");

  // An option the parser does not know is refused and not skipped.
  std::string bad = "--what=1";
  argv.push_back(bad.data());
  EXPECT_THROW(parseSolverArguments(static_cast<int>(argv.size()), argv.data()), std::invalid_argument);
  EXPECT_THROW(parseSolverArguments(2, argv.data()), std::invalid_argument);  // marker alone
}

}  // namespace
}  // namespace carvantaCore
