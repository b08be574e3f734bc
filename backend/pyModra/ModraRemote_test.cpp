// Remote sessions against the fake server and scheduler: the calls the client
// makes (checked from the fake's records), the answers it acts on, retries,
// time limits, fail-over and the refusals. The precompile step runs the built
// program.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "pyModra/pyModra.h"
#include "pyModra/testSupport.h"
#include "pyModra/testing/modraServerFake.h"

namespace pyModra {
namespace {

namespace fs = std::filesystem;
using base::Json;
using testing::Fault;
using testing::ModraServerFake;
using testing::refusal;
using testing::Reply;
using Strings = std::vector<std::string>;

// gtest builds a new fixture for each test, so the folder, the model file and the fake's call
// records start fresh. The order of the members matters: model is built from dir, so dir must be
// declared before it.
class Remote : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string model = (dir / "tpp.modra").string();
  ModraServerFake server;

  // MODRAHOME and the model file must both be in place before a session connects, because connect
  // runs the precompile step on that file.
  void SetUp() override {
    setenv("MODRAHOME", PYMODRA_TEST_MODRAHOME, 1);
    testing::writeFile(model, "set I;\nparam a{I};\nvar x{I} >= 0;\nminimize cost: sum{i in I} a[i] * x[i];\nend;\n");
  }

  std::unique_ptr<Modra> session() {
    auto m = std::make_unique<Modra>(model);
    auto I = std::make_shared<ModraSet>("I");
    I->setValues(1, 2);
    auto a = std::make_shared<ModraParameter>("a", I);
    a->setValues(Json::array({3, 4}));
    m->setSets(I);
    m->setParameters(a);
    m->setRefreshTime(0.01);
    return m;
  }
};

TEST_F(Remote, ConnectSolveAndRetrieveFromAServer) {
  auto m = session();
  m->connect(server.url());
  EXPECT_TRUE(m->remoteMode());
  EXPECT_TRUE(m->isServerRunning());
  EXPECT_EQ(m->serverMode(), STANDALONE_SERVER);
  EXPECT_EQ(m->remoteStatus(), MODRASERVER_OK);
  EXPECT_EQ(m->jobId(), "job-1");
  // An assertion that stops the test, because the next line indexes the first record.
  ASSERT_EQ(server.calls().size(), 1u);
  // The server is told the bare file name of the model, not its path in the temporary folder. The
  // solver is highs here although the session chose none.
  EXPECT_EQ(server.calls()[0].params, (XmlRpcArray{"tpp.modra", "highs", 3}));
  // The precompile step wrote its files into the session's private folder.
  const std::string pre = m->preCompPath();
  ASSERT_FALSE(pre.empty());
  EXPECT_NE(fs::path(pre).parent_path(), fs::current_path());
  for (const char* ext : {".optmodra", ".premodra", ".extdata"}) EXPECT_TRUE(fs::exists(pre + ext)) << ext;
  EXPECT_EQ(m->modraArgs()->modraFile(), model);
  EXPECT_EQ(m->modraArgs()->externalFiles(), Strings{(dir / "tpp.mdat").string()});

  m->solve();
  // getJobId comes from connect, the rest from solve: a knock before send, a knock that finds the
  // job finished, and one more knock made by retrieve before it fetches messages and solutions.
  // removeProblem is the clean-up.
  EXPECT_EQ(server.methods(), (Strings{"getJobId", "knock", "send", "knock", "knock", "getModraMessages",
                                       "getSolutions", "removeProblem"}));
  // Index 2 is the send call, after getJobId and the first knock; its first parameter is the whole
  // instance text.
  const std::string inst = server.calls()[2].params.at(0).asString();
  EXPECT_NE(inst.find("<jobId>job-1</jobId>"), std::string::npos);
  // The session set no options, so this text is added on the way to the server.
  EXPECT_NE(inst.find("<opt>-mark-used solutionAscii solutionCsv</opt>"), std::string::npos);
  EXPECT_NE(inst.find("<file name=\"tpp.mdat\">\n%I set &lt; 1..2 &gt;"), std::string::npos) << inst;
  EXPECT_EQ(inst, m->instStr());
  // Apart from getJobId and send, each call carries the job id as its sole parameter. The loop
  // runs before the second solve, so job-1 is the one id to expect.
  for (const testing::RecordedCall& call : server.calls()) {
    if (call.method != "getJobId" && call.method != "send") {
      EXPECT_EQ(call.params, XmlRpcArray{"job-1"});
    }
  }
  EXPECT_EQ(m->remoteStatus(), MODRASERVER_CLEANED);
  // The values come from the fake's fixed solution text, not from solving the model, whose own
  // minimum would be 0.
  EXPECT_DOUBLE_EQ(m->solution()->value(), 42);
  EXPECT_DOUBLE_EQ(m->family("x")->at(2)->activity(), 5);
  EXPECT_EQ(m->solutionString(), ModraServerFake::kSolution);
  EXPECT_FALSE(fs::exists(fs::path(pre).parent_path()));  // the clean-up removed the private folder

  // A second solve connects anew and gets a new job; the option is not added twice.
  m->solve();
  EXPECT_EQ(m->jobId(), "job-2");
  EXPECT_EQ(server.count("getJobId"), 2u);
  EXPECT_EQ(server.count("removeProblem"), 2u);
  // Its precompile step reads the option file again: the data files, their alias
  // options and embedded texts are those of the file, once, as in the first job.
  EXPECT_EQ(m->modraArgs()->externalFiles(), Strings{(dir / "tpp.mdat").string()});
  // A copy, because replace below changes the string in place. Once job-2 is swapped for job-1,
  // the two instances must be equal byte for byte, so data or options added a second time would
  // show up.
  std::string again = m->instStr();
  const std::string secondJob = "<jobId>job-2</jobId>";
  // Must stop the test on failure: replace with npos as its position would throw.
  ASSERT_NE(again.find(secondJob), std::string::npos);
  EXPECT_EQ(again.replace(again.find(secondJob), secondJob.size(), "<jobId>job-1</jobId>"), inst);
}

// The byte 0xfc is written as a hex escape that ends at the following r, which is no hex digit.
// Connecting still succeeds with such a file; the refusal comes from solve, when the instance is
// put together.
TEST_F(Remote, AModelFileThatIsNoUtf8IsRefusedBeforeItIsSent) {
  // The precompiled copy of the model keeps the comment's Latin-1 byte.
  testing::writeFile(model,
                     "set I;\nparam a{I};\n# Kosten f\xfcr Lager\nvar x{I} >= 0;\n"
                     "minimize cost: sum{i in I} a[i] * x[i];\nend;\n");
  auto m = session();
  m->connect(server.url());
  const std::string pre = m->preCompPath();
  const std::string message = refusal([&] { m->solve(); });
  // rfind with position 0 can match at the start alone, so comparing with 0 tests a prefix and
  // leaves the rest of the message open. The same idiom is used in the tests below.
  EXPECT_EQ(message.rfind("ERROR: The file <" + pre + ".premodra> cannot be decoded as UTF-8: byte 0xfc", 0), 0u)
      << message;
  EXPECT_EQ(server.count("send"), 0u);
}

TEST_F(Remote, ThePrecompileStepGivesTheSolverAndMessagesFile) {
  auto m = session();
  // Must precede connect, since the precompile step and the getJobId call both happen there and
  // take the solver from the options.
  m->setOption("-solver cbc");
  m->connect(server.url());
  EXPECT_EQ(server.calls()[0].params, (XmlRpcArray{"tpp.modra", "cbc", 3}));
  EXPECT_EQ(m->modraArgs()->solver(), "cbc");
  EXPECT_EQ(m->modraArgs()->msgFile(), (dir / "tpp.mmsg").string());
  EXPECT_EQ(m->modraArgs()->runMode(), PYMODRA);  // no remote key in the file
  // A model the program cannot read fails the step before any call.
  ModraServerFake other;
  auto broken = session();
  // The session already exists when the file goes; the model is read at connect, so that is where
  // the failure appears.
  fs::remove(model);
  EXPECT_EQ(refusal([&] {
              broken->connect(other.url());
            }).rfind("ERROR: Modra finished with errors\nerror in module <model>", 0),
            0u);
  EXPECT_TRUE(other.calls().empty());
}

TEST_F(Remote, PollsUntilTheJobIsFinished) {
  // The first reply answers the knock before send, so NOTRUNNING is what lets the job be sent. The
  // two RUNNING replies keep the loop polling and FINISHED ends it.
  server.script("knock", {Reply{{PROBLEM_NOTRUNNING, "", ""}}, Reply{{PROBLEM_RUNNING, "", "line 1"}},
                          Reply{{PROBLEM_RUNNING, "", "line 2"}}, Reply{{PROBLEM_FINISHED, "", "done"}}});
  auto m = session();
  m->connect(server.url());
  m->solve();
  EXPECT_EQ(server.count("knock"), 5u);  // before send, twice running, finished, and in retrieve
  EXPECT_DOUBLE_EQ(m->solution()->value(), 42);
}

TEST_F(Remote, GoesThroughASchedulerThatMakesTheJobWait) {
  ModraServerFake scheduler;
  // Busy, yet with a job id: the client keeps job-g and uses it to ask the scheduler again.
  scheduler.answer("getJobId", {MODRAGRID_SCHEDULER_BUSY, "all servers busy", "job-g"});
  // The first knock keeps the client waiting; the second hands over the address of the server that
  // will run the job.
  scheduler.script("knock", {Reply{{MODRAGRID_SCHEDULER_BUSY, "wait"}}, Reply{{MODRAGRID_SCHEDULER_OK, server.url()}}});
  auto m = session();
  m->connect(scheduler.url());
  EXPECT_EQ(m->serverMode(), MODRA_GRID);
  EXPECT_EQ(m->remoteStatus(), MODRAGRID_SCHEDULER_BUSY);
  m->solve();
  // Once a server is assigned, the scheduler hears nothing more. The server in turn gets no
  // getJobId, because the job id from the scheduler stays valid there.
  EXPECT_EQ(scheduler.methods(), (Strings{"getJobId", "knock", "knock"}));
  EXPECT_EQ(scheduler.calls()[1].params, XmlRpcArray{"job-g"});
  EXPECT_EQ(server.methods(),
            (Strings{"knock", "send", "knock", "knock", "getModraMessages", "getSolutions", "removeProblem"}));
  EXPECT_EQ(m->modraUrl(), server.url());
  EXPECT_EQ(m->modraGridSchedulerUrl(), scheduler.url());
  EXPECT_DOUBLE_EQ(m->solution()->value(), 42);
}

TEST_F(Remote, QueuingTimeEndsTheWait) {
  ModraServerFake scheduler;
  scheduler.answer("getJobId", {MODRAGRID_SCHEDULER_BUSY, "all servers busy", "job-g"});
  scheduler.answer("knock", {MODRAGRID_SCHEDULER_BUSY, "wait"});
  auto m = session();
  // The limit is 0.2 seconds, many times the refresh time of 0.01, so the client polls repeatedly
  // before it gives up.
  m->setMaxServerQueuingTime(0.2);
  m->connect(scheduler.url());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(refusal([&] { m->solve(); }), "ERROR: maximum ModraServer queuing time is exceeded.");
  // A lower bound only: the wait must not end early, while a slow machine may take longer without
  // failing the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(scheduler.methods().back(), "disconnectProblem");  // the clean-up withdraws the job

  // Queued at a server: no clean-up of its own, the job stays until cancel.
  server.answer("send", {MODRASERVER_BUSY, ""});
  server.answer("knock", {MODRASERVER_BUSY, "", "queued"});
  auto s = session();
  s->setMaxServerQueuingTime(0.2);
  s->connect(server.url());
  EXPECT_EQ(refusal([&] { s->solve(); }), "ERROR: maximum ModraServer queuing time is exceeded.");
  EXPECT_EQ(server.count("cancel") + server.count("removeProblem"), 0u);
  // The session is still usable after the time limit: the caller can withdraw the queued job, and
  // the status ends as cleaned.
  s->cancel();
  EXPECT_EQ(server.methods().back(), "removeProblem");
  EXPECT_EQ(s->remoteStatus(), MODRASERVER_CLEANED);
}

TEST_F(Remote, AFailedRunLeavesNoReportOfTheRunBefore) {
  auto m = session();
  m->connect(server.url());
  m->solve();
  const fs::path first = dir / "first.sol";
  m->solutionReport(first.string());
  EXPECT_TRUE(fs::exists(first));
  // Set after the first solve, so that one succeeds and the second fails at send.
  server.answer("send", {MODRASERVER_ERROR, "disk full"});
  EXPECT_EQ(refusal([&] { m->solve(); }), "ERROR: disk full");
  const fs::path second = dir / "second.sol";
  // The solution of the first run must be gone after the failed one. Otherwise the report would
  // present old values as the result of the new run, and the file checked below would exist.
  EXPECT_EQ(refusal([&] { m->solutionReport(second.string()); }), "ERROR: No Solution found so far");
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(Remote, ErrorAnswersEndTheJobWithTheServersMessage) {
  {
    // The failure is the answer to the knock before send, so the instance is not sent. This status
    // reports a failed model rather than a failed server, so the clean-up still calls cancel and
    // removeProblem.
    server.answer("knock", {MODRA_FAILED, "tpp.modra:3 syntax error", ""});
    auto m = session();
    m->connect(server.url());
    EXPECT_EQ(refusal([&] { m->solve(); }), "ERROR: tpp.modra:3 syntax error");
    EXPECT_EQ(server.methods(), (Strings{"getJobId", "knock", "cancel", "removeProblem"}));
    EXPECT_EQ(m->remoteStatus(), MODRASERVER_CLEANED);
  }
  // Each case lets one method fail and lists the calls up to and including it; the second element
  // of the answer is the message solve must pass on.
  const struct {
    const char* method;
    XmlRpcArray answer;
    Strings calls;
  } cases[] = {
      {"send", {MODRASERVER_ERROR, "disk full"}, {"getJobId", "knock", "send"}},
      {"getModraMessages",
       {MODRASERVER_ERROR, "lost the messages"},
       {"getJobId", "knock", "send", "knock", "knock", "getModraMessages"}},
      {"getSolutions",
       {MODRASERVER_ERROR, "lost the solution"},
       {"getJobId", "knock", "send", "knock", "knock", "getModraMessages", "getSolutions"}},
  };
  for (const auto& c : cases) {
    // A new fake for each case, so its records hold that case's calls alone.
    ModraServerFake fresh;
    fresh.answer(c.method, c.answer);
    auto m = session();
    m->connect(fresh.url());
    EXPECT_EQ(refusal([&] { m->solve(); }), "ERROR: " + c.answer[1].asString()) << c.method;
    EXPECT_EQ(fresh.methods(), c.calls) << c.method;  // the status is an error: nothing more is sent
    EXPECT_EQ(m->remoteStatus(), MODRASERVER_ERROR);
  }
  {
    ModraServerFake fresh;
    fresh.answer("getJobId", {MODRASERVER_ERROR, "no licence"});
    auto m = session();
    EXPECT_EQ(refusal([&] { m->connect(fresh.url()); }), "ERROR: no licence");
    EXPECT_FALSE(m->isServerRunning());
  }
  {
    ModraServerFake fresh;
    // Turns the good message text into that of a failed run. The lengths given to replace are
    // those of the searched strings: 8 for >normal< and 12 for the closing general line with its
    // tab and newline.
    std::string failed = ModraServerFake::kMessages;
    failed.replace(failed.find(">normal<"), 8, ">error<");
    failed.replace(failed.find("\t</general>\n"), 12,
                   "\t</general>\n\t<messages numberOfMessages=\"1\">\n\t\t<message type=\"error\" module=\"model\" "
                   "location=\"tpp.modra:2\" description=\"x undefined\"/>\n\t</messages>\n");
    fresh.answer("getModraMessages", {PROBLEM_FINISHED, "", failed});
    auto m = session();
    m->connect(fresh.url());
    // The server calls themselves all succeed; the error is read from the message text and built
    // from the type, module, location and description of its entry.
    EXPECT_EQ(refusal([&] { m->solve(); }),
              "ERROR: Modra finished with errors\nerror in module <model> at location <tpp.modra:2> x undefined");
    EXPECT_EQ(fresh.methods().back(), "removeProblem");
  }
  {
    // A solution text that announces a solution and holds none.
    ModraServerFake fresh;
    std::string empty = ModraServerFake::kSolution;
    // Cuts from the first solution element up to the closing root tag, so the text still ends as a
    // well-formed document would.
    empty.erase(empty.find("\t<solution "), empty.find("</ModraSolutions>") - empty.find("\t<solution "));
    fresh.answer("getSolutions", {PROBLEM_FINISHED, "", empty});
    auto m = session();
    m->connect(fresh.url());
    EXPECT_EQ(refusal([&] { m->solve(); }), "ERROR: Solution with number: 0 doesn't exist.");
    EXPECT_EQ(refusal([&] { m->solution(); }), "ERROR: No Solution found so far");
  }
}

TEST_F(Remote, TransportFailuresAreRetriedThenReported) {
  auto m = session();
  // Ten attempts have nine pauses between them: 9 times 0.05 seconds is the 450 milliseconds
  // checked below.
  m->setRefreshTime(0.05);
  m->connect(server.url());
  // Ten faults use up all tries of a session that set no limit of its own; with fewer, a later
  // attempt would get through.
  server.fail("knock", Fault::http500, 10);
  const auto start = std::chrono::steady_clock::now();
  const std::string message = refusal([&] { m->knock(); });
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));  // nine pauses
  EXPECT_EQ(message.rfind("ERROR: ModraServer error : XML-RPC call knock to " + server.url(), 0), 0u) << message;
  EXPECT_EQ(server.count("knock"), 10u);
  EXPECT_EQ(m->remoteStatus(), MODRASERVER_ERROR);
  EXPECT_EQ(server.methods().back(), "knock");  // the clean-up sends nothing more

  // A failure or two in between costs nothing but a retry.
  auto ok = session();
  ok->connect(server.url());
  // The star matches whichever methods are called next, so the two dropped calls are the first
  // ones solve makes.
  server.fail("*", Fault::drop, 2);
  ok->solve();
  EXPECT_DOUBLE_EQ(ok->solution()->value(), 42);
}

TEST_F(Remote, EachTransportFaultCountsAsAFailedAttempt) {
  // A limit of zero or below still gives one attempt, just like 1.
  for (const int tries : {1, 0, -3}) {
    for (const Fault fault : {Fault::http500, Fault::garbage, Fault::fault, Fault::drop, Fault::silence}) {
      ModraServerFake fresh;
      auto m = session();
      XmlRpcSettings quick;
      quick.idleTimeout = std::chrono::milliseconds(1000);  // ends the silence
      m->setRemoteCallSettings(quick);
      m->setMaxServerTries(tries);
      // Connecting first keeps getJobId out of the fault, which is set for knock alone on the next
      // line.
      m->connect(fresh.url());
      // Just one fault: a second attempt would succeed, so the refusal itself already shows that
      // there was no retry.
      fresh.fail("knock", fault, 1);
      EXPECT_EQ(refusal([&] { m->knock(); }).rfind("ERROR: ModraServer error : ", 0), 0u);
      EXPECT_EQ(fresh.count("knock"), 1u) << "no retry with " << tries;
    }
  }
}

TEST_F(Remote, ConnectRefusals) {
  // Port 1 of the loopback: nobody listens there.
  const int freePort = 1;
  auto m = session();
  const std::string nobody = "http://127.0.0.1:" + std::to_string(freePort) + "/RPC2";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(
      refusal([&] { m->connect(nobody); }).rfind("ERROR: ModraServer error: XML-RPC call getJobId to " + nobody, 0),
      0u);
  // Unlike knock above, a failed getJobId is reported at once.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // no retry, no pause
  EXPECT_EQ(m->remoteStatus(), MODRA_UNKNOWN);
  // The failed connect leaves the session in remote mode, so the solve below is refused instead of
  // running locally.
  EXPECT_TRUE(m->remoteMode());
  EXPECT_EQ(refusal([&] { m->solve(); }), "ERROR: Model is not connected to a ModraServer");
  EXPECT_EQ(
      refusal([&] { m->connect("ftp://host/"); }).rfind("ERROR: ModraServer error: unsupported XML-RPC address", 0),
      0u);

  auto s = session();
  s->connect(server.url());
  EXPECT_EQ(refusal([&] { s->connect("http://127.0.0.1:1/other"); }),
            "ERROR: Problem is still connected with MODRAServer: at http://127.0.0.1:1/other with jobId job-1");
  // The second connect is turned down before any call, and the first job stays as it was.
  EXPECT_EQ(server.count("getJobId"), 1u);
}

TEST_F(Remote, OperationsRefuseOutsideTheirState) {
  auto m = session();
  EXPECT_EQ(refusal([&] { m->send(); }), "ERROR: Modra::send can only be used in remote mode");
  EXPECT_EQ(refusal([&] { m->knock(); }), "ERROR: Modra::knock can only be used in remote mode");
  EXPECT_EQ(refusal([&] { m->retrieve(); }), "ERROR: Modra::retrieve can only be used in remote mode");
  // With no exception thrown, refusal returns the text (accepted).
  EXPECT_EQ(refusal([&] { m->cancel(); }), "(accepted)");  // local mode: only the clean-up

  server.answer("knock", {PROBLEM_RUNNING, "", "still running"});
  m->connect(server.url());
  // retrieve and send each ask for the current status first, which accounts for the two knocks in
  // the list below. Both then refuse on the RUNNING answer.
  EXPECT_EQ(refusal([&] { m->retrieve(); }), "ERROR: Model is still running, cannot retrieve the solution");
  EXPECT_EQ(refusal([&] { m->send(); }),
            "ERROR: Don't send the problem again before the ModraServer finished the previous one");
  m->cancel();
  EXPECT_EQ(server.methods(), (Strings{"getJobId", "knock", "knock", "cancel", "removeProblem"}));
  EXPECT_EQ(refusal([&] { m->knock(); }), "ERROR: Model was received and cleaned on the ModraServer");
  EXPECT_EQ(refusal([&] { m->retrieve(); }), "ERROR: Model was received and cleaned from the ModraServer");
  EXPECT_EQ(refusal([&] { m->cancel(); }), "ERROR: Model has been received and cleaned from the ModraServer");

  // A job canceled on the server: knock and cancel do nothing, retrieve says so.
  ModraServerFake fresh;
  // The status is taken from the answer to send, so the client learns of the cancellation without
  // another knock.
  fresh.answer("send", {PROBLEM_CANCELED, ""});
  auto c = session();
  c->connect(fresh.url());
  c->send();
  c->cancel();
  c->knock();
  EXPECT_EQ(refusal([&] { c->retrieve(); }), "ERROR: Model has been canceled by user, cannot retrieve the solution");
  // The one knock here belongs to send; the later cancel, knock and retrieve reached no server.
  EXPECT_EQ(fresh.methods(), (Strings{"getJobId", "knock", "send"}));
}

TEST_F(Remote, DisconnectEndsTheJobAndSolvesLocallyAgain) {
  auto m = session();
  m->connect(server.url());
  m->disconnect();
  EXPECT_EQ(server.methods(), (Strings{"getJobId", "cancel", "removeProblem"}));
  EXPECT_FALSE(m->remoteMode());
  EXPECT_EQ(m->remoteStatus(), MODRA_UNKNOWN);
  EXPECT_EQ(m->serverMode(), STANDALONE_SERVER);
  EXPECT_EQ(m->modraUrl(), "");
  EXPECT_TRUE(m->isServerRunning());  // kept, so options stay as they were
  m->solve();                         // the built program, here
  EXPECT_EQ(m->solverStatus(), SOLVER_OK);
  // This value tells who solved: minimizing 3*x[1] + 4*x[2] with both variables at least 0 gives
  // 0, while the fake would have answered 42.
  EXPECT_DOUBLE_EQ(m->solution()->value(), 0);
  // Still the three calls listed above, so the local solve did not contact the server.
  EXPECT_EQ(server.calls().size(), 3u);
}

TEST_F(Remote, DebugModeKeepsACopyOfTheInstance) {
  std::istringstream enter(std::string(16, '\n'));  // the clean-up waits for Enter in debug mode
  std::streambuf* saved = std::cin.rdbuf(enter.rdbuf());
  auto m = session();
  m->debug(true);
  m->connect(server.url());
  m->solve();
  // Restored before the test ends, because enter is a local object and std::cin would otherwise
  // keep a pointer to its destroyed buffer.
  std::cin.rdbuf(saved);
  // The copy lies beside the model and takes its name, with the ending .minst.
  EXPECT_EQ(testing::readFile(dir / "tpp.minst"), m->instStr());
}

TEST_F(Remote, FailsOverToAnotherServerOfTheScheduler) {
  ModraServerFake scheduler, second;
  // The first reply serves connect, the second the new request after server A has failed.
  scheduler.script("getJobId", {Reply{{MODRAGRID_SCHEDULER_OK, server.url(), "job-a"}},
                                Reply{{MODRAGRID_SCHEDULER_OK, second.url(), "job-b"}}});
  server.answer("send", {MODRASERVER_ERROR, "server A broke down"});
  auto m = session();
  m->connect(scheduler.url());
  EXPECT_EQ(m->modraUrl(), server.url());
  m->solve();
  // The client reports the failed server by its address before it asks for another job, so the
  // scheduler can take the failure into account.
  EXPECT_EQ(scheduler.methods(), (Strings{"getJobId", "modraServerFailed", "getJobId"}));
  EXPECT_EQ(scheduler.calls()[1].params, XmlRpcArray{server.url()});
  // The failed server gets no cancel or removeProblem; the whole sequence starts over at the
  // second one with job-b.
  EXPECT_EQ(server.methods(), (Strings{"knock", "send"}));
  EXPECT_EQ(second.methods(),
            (Strings{"knock", "send", "knock", "knock", "getModraMessages", "getSolutions", "removeProblem"}));
  EXPECT_EQ(m->jobId(), "job-b");
  EXPECT_DOUBLE_EQ(m->solution()->value(), 42);

  // Every server failing: the failure that reaches maxServerTries ends solve.
  ModraServerFake badScheduler;
  badScheduler.answer("getJobId", {MODRAGRID_SCHEDULER_OK, server.url(), "job-a"});
  auto f = session();
  // Traced with 3: connect takes the first job, failures one and two are each reported and
  // followed by a new getJobId, and failure three is reported but ends solve. That makes three
  // reports and three job requests.
  f->setMaxServerTries(3);
  f->connect(badScheduler.url());
  EXPECT_EQ(refusal([&] { f->solve(); }), "ERROR: server A broke down");
  EXPECT_EQ(badScheduler.count("modraServerFailed"), 3u);
  EXPECT_EQ(badScheduler.count("getJobId"), 3u);
}

}  // namespace
}  // namespace pyModra
