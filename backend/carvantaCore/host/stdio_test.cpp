/*
 * Feeds protocol lines to a StdioServer that is wired to a fake facade and an in-memory writer,
 * then compares the written lines with the expected JSON-RPC answers. A line enters through
 * handleLine, its request runs on another thread, and the answer comes back through the writer, so
 * the fixture calls waitIdle before it reads what was written. Refusals and notifications are
 * written on the calling thread instead. Tests that change the facade or the writer do so only
 * between requests, since those members have no lock of their own. The last test swaps the writer
 * for a real pipe to check whole lines under load.
 */
#include "carvantaCore/host/stdio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/common/validationError.h"
#include "carvantaCore/jobs/jobsTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
// An upper bound for waits that normally end at once; only a failing test spends it.
constexpr auto LONG = std::chrono::seconds(60);

using RecordingLogger = carvantaCore::testing::RecordingLogger;

// A facade whose answers each test sets.
class FakeCore : public CoreInterface {
 public:
  // Gives the id that submit and submitScenario look up in `views`. A test that lets it return
  // must store that id first, or at() throws std::out_of_range; a test of failures lets it throw
  // instead.
  std::function<std::string(const Json&)> onSubmit = [](const Json&) -> std::string { return "job-1"; };
  // Echoes the operation's name and its params, so the answer alone shows which operation was
  // reached and what it was given.
  std::function<Json(const std::string&, const Json&)> onService = [](const std::string& name, const Json& p) {
    return Json{{"service", name}, {"params", p}};
  };
  std::map<std::string, Json> views;
  // The id and touch flag of each jobView call, in order. It has no lock, so tests read or clear
  // it after waitIdle.
  std::vector<std::pair<std::string, bool>> viewCalls;
  RecordingLogger log;

  // The new job's view, from `views`.
  Json submit(const Json& problem) override { return views.at(onSubmit(problem)); }
  Json submitScenario(const Json& request) override { return views.at(onSubmit(request)); }
  std::optional<Json> jobView(const std::string& id, bool touch) override {
    viewCalls.emplace_back(id, touch);
    auto it = views.find(id);
    return it == views.end() ? std::nullopt : std::optional<Json>(it->second);
  }
  // This and the operations below, up to geo, go through onService, so replacing that one function
  // changes the outcome of them all.
  FetchResult fetch(const std::string& id) override { return {onService("result", Json{{"id", id}}), 200, nullptr}; }
  Json cancel(const std::string& id) override { return onService("cancel", Json{{"id", id}}); }
  Json convert(const Json& request) override { return onService("convert", request); }
  Json coveringRadius(const Json& request) override { return onService("coveringRadius", request); }
  Json geo(const std::string& service, const Json& request) override { return onService(service, request); }
  Logger& logger() override { return log; }
};

// Answers arrive from several threads, so mutex_ guards lines_, and each new line wakes
// waitForLines.
class CapturingWriter : public LineWriter {
 public:
  void writeLine(std::string_view text) override {
    std::lock_guard lock(mutex_);
    // Thrown before the line is stored, so a failed write leaves no trace in lines_.
    if (failing) throw std::system_error(EPIPE, std::generic_category(), "write");
    lines_.emplace_back(text);
    changed_.notify_all();
  }
  // Returns a copy, so the caller can index it without the lock while other threads go on writing.
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Waits for at least n lines, not exactly n, because more may arrive before the waiter wakes.
  // Gives false when LONG passes first.
  bool waitForLines(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, LONG, [&] { return lines_.size() >= n; });
  }
  bool failing = false;  // set only while no request runs

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

class StdioServerTest : public ::testing::Test {
 protected:
  StdioServerTest() { server_.setCore(&core_); }

  // The lines written for one input line, after every request has run.
  std::vector<std::string> answersTo(const std::string& line) {
    // Counting first lets one test send several lines: with 2 lines already written and 1 new one,
    // only the third is returned.
    const auto before = out_.lines().size();
    server_.handleLine(line);
    // Without this wait the lines could be copied before the request's thread has written its
    // answer.
    server_.waitIdle();
    auto all = out_.lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  }
  // For input that must give exactly one answer. With none, the test is marked as failed and a
  // null value is returned, because back() needs a line.
  Json answerTo(const std::string& line) {
    auto lines = answersTo(line);
    EXPECT_EQ(lines.size(), 1u) << line;
    return lines.empty() ? Json() : base::parseJson(lines.back());
  }
  // A null `data` leaves the member out altogether, as the expected answers do: error(-32600,
  // "invalid request") has only a code and a message.
  static Json error(int code, const std::string& message, Json data = nullptr) {
    Json e = {{"code", code}, {"message", message}};
    if (!data.is_null()) e["data"] = data;
    return e;
  }
  static Json answer(Json id, const char* member, Json value) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {member, value}};
  }

  FakeCore core_;
  CapturingWriter out_;
  // Declared after core_ and out_, so it is destroyed before them and never outlives what it
  // refers to.
  StdioServer server_{out_};
};

TEST_F(StdioServerTest, VersionAnswerInTheProtocolLayout) {
  // Compares raw text, so the order of the members and the space after each colon and comma count
  // as well. The line end in the input must not disturb the parser.
  EXPECT_EQ(answersTo("{\"id\":3,\"method\":\"version\"}\r\n"),
            std::vector<std::string>{R"({"jsonrpc": "2.0", "id": 3, "result": {"version": "1.0.6", "protocol": 1}})"});
}

// The cases fix the order of the checks. A value that is not an object has no id to return, so the
// answer carries null; an object without a text `method` keeps its id. The last case has both an
// unknown method and bad params and gets -32602, so params are checked before the method name.
TEST_F(StdioServerTest, MalformedLinesAreRefused) {
  const Json invalid = error(-32600, "invalid request");
  const std::pair<std::string, Json> cases[] = {
      {"[1]", answer(nullptr, "error", invalid)},
      {"[]", answer(nullptr, "error", invalid)},
      {"3", answer(nullptr, "error", invalid)},
      {"\"version\"", answer(nullptr, "error", invalid)},
      {"true", answer(nullptr, "error", invalid)},
      {"null", answer(nullptr, "error", invalid)},
      {R"({"id":4})", answer(4, "error", invalid)},
      {R"({"id":"a","method":5})", answer("a", "error", invalid)},
      {R"({"method":null})", answer(nullptr, "error", invalid)},
      {R"({"id":2,"method":"Version"})", answer(2, "error", error(-32601, "unknown method Version"))},
      {R"({"id":2,"method":"nope","params":[1]})",
       answer(2, "error", error(-32602, "params must be an object", Json{{"httpStatus", 422}}))},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(answerTo(line), expected) << line;
}

// An id is not recovered from a broken line: `{"id":1,` is answered with a null id. A byte order
// mark at the start counts as a parse error too.
TEST_F(StdioServerTest, ParseErrorsTellWhatAndWhere) {
  for (const std::string line : {"x", "{\"id\":1,", "\xEF\xBB\xBF{\"id\":1,\"method\":\"version\"}"}) {
    const Json got = answerTo(line);
    EXPECT_TRUE(got["id"].is_null());
    EXPECT_EQ(got["error"]["code"], -32700);
    const std::string message = got["error"]["message"];
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("parse error: ", 0), 0u) << message;
    EXPECT_NE(message.find("line 1 column"), std::string::npos) << message;
    EXPECT_NE(message.find("(char "), std::string::npos) << message;
    EXPECT_FALSE(got["error"].contains("data"));
  }
}

// A null id counts as no id. In the last case the only id is inside params, which does not make it
// a request id, so even the failure of that status call stays unanswered.
TEST_F(StdioServerTest, BlankLinesAndRequestsWithoutIdGetNoAnswer) {
  for (const std::string line : {"", "   ", "\t\r\n", R"({"method":"version"})", R"({"id":null,"method":"version"})",
                                 R"({"method":"status","params":{"id":5}})"}) {
    EXPECT_TRUE(answersTo(line).empty()) << line;
  }
}

// Empty, zero and false values stand for no params, and the operation then receives {}. Anything
// else that is not an object is refused, including [0], which has an element, and NaN, which is
// not zero.
TEST_F(StdioServerTest, FalseLikeParamsAreAnEmptyMapping) {
  for (const std::string params : {"null", "[]", "{}", "0", "0.0", "\"\"", "false"}) {
    const Json got = answerTo(R"({"id":1,"method":"convert","params":)" + params + "}");
    EXPECT_EQ(got["result"]["params"], Json::object()) << params;
  }
  for (const std::string params : {"[0]", "1", "\"x\"", "true", "NaN"}) {
    EXPECT_EQ(answerTo(R"({"id":1,"method":"version","params":)" + params + "}")["error"],
              error(-32602, "params must be an object", Json{{"httpStatus", 422}}))
        << params;
  }
}

// An id that is not text and an id that is absent give the same error. An empty text is an id,
// though: `result` passes "" on to the facade. An unknown id is no parameter error, so `status`
// answers -32000 with httpStatus 400.
TEST_F(StdioServerTest, JobIdsOfStatusResultAndCancel) {
  const Json missing = error(-32602, "params.id is missing", Json{{"httpStatus", 422}});
  for (const std::string method : {"status", "result", "cancel"}) {
    EXPECT_EQ(answerTo(R"({"id":1,"method":")" + method + R"(","params":{"id":5}})")["error"], missing);
    EXPECT_EQ(answerTo(R"({"id":1,"method":")" + method + R"("})")["error"], missing);
  }
  EXPECT_EQ(answerTo(R"({"id":1,"method":"status","params":{"id":"nope"}})")["error"],
            error(-32000, "problem id: nope not found", Json{{"httpStatus", 400}}));

  core_.views["j7"] = Json{{"id", "j7"}, {"status", "running"}, {"message", "Problem is running"}};
  // The lookup of "nope" above was recorded too; clearing it lets the check below prove a single
  // lookup, with touch set.
  core_.viewCalls.clear();
  EXPECT_EQ(answerTo(R"({"id":1,"method":"status","params":{"id":"j7"}})")["result"], core_.views["j7"]);
  EXPECT_EQ(core_.viewCalls, (std::vector<std::pair<std::string, bool>>{{"j7", true}}));
  EXPECT_EQ(answerTo(R"({"id":1,"method":"result","params":{"id":""}})")["result"],
            (Json{{"service", "result"}, {"params", {{"id", ""}}}}));
  EXPECT_EQ(answerTo(R"({"id":1,"method":"cancel","params":{"id":"j7"}})")["result"]["service"], "cancel");
}

TEST_F(StdioServerTest, SolveAnswersTheViewOfTheNewJob) {
  // Stored before the first call because the default onSubmit returns "job-1", which submit looks
  // up with at().
  core_.views["job-1"] = Json{{"id", "job-1"}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}};
  for (const std::string method : {"solve", "solveScenario"}) {
    core_.viewCalls.clear();
    EXPECT_EQ(answerTo(R"({"id":1,"method":")" + method + R"(","params":{"type":"tsp"}})")["result"],
              core_.views["job-1"]);
    // The job is not looked up again: a fast job may have been fetched meanwhile.
    EXPECT_TRUE(core_.viewCalls.empty());
  }
}

// convert and coveringRadius have facade methods of their own, while the other five arrive through
// geo with the method name as the service. The echo looks the same for both ways, so one
// comparison covers all seven.
TEST_F(StdioServerTest, EveryMethodReachesItsOperation) {
  for (const std::string method :
       {"convert", "coveringRadius", "matrix", "routing", "coordinates", "search", "reverse"}) {
    EXPECT_EQ(answerTo(R"({"id":1,"method":")" + method + R"(","params":{"a":1}})")["result"],
              (Json{{"service", method}, {"params", {{"a", 1}}}}));
  }
}

// Each kind of exception has its own translation: a ValidationError becomes -32602 with its list
// of errors, the two Carv exceptions become -32000 with their own HTTP status, an RpcError keeps
// its code, and any other exception becomes -32603. The RpcError case also shows that an empty
// data object is left out of the answer.
TEST_F(StdioServerTest, FailuresOfCallsBecomeTheirErrors) {
  const Json errors = Json::array({Json{{"type", "literal_error"}, {"loc", {"travelMode"}}, {"msg", "bad"}}});
  const std::pair<std::function<std::string(const Json&)>, Json> cases[] = {
      {[&](const Json&) -> std::string { throw ValidationError("1 validation error", errors); },
       error(-32602, "invalid params", Json{{"httpStatus", 422}, {"errors", errors}})},
      {[](const Json&) -> std::string { throw CarvLimitException("server is busy", 503); },
       error(-32000, "server is busy", Json{{"httpStatus", 503}})},
      {[](const Json&) -> std::string { throw CarvCoreException("solve is not available yet", 501); },
       error(-32000, "solve is not available yet", Json{{"httpStatus", 501}})},
      {[](const Json&) -> std::string { throw RpcError(-32602, "custom", Json::object()); }, error(-32602, "custom")},
      {[](const Json&) -> std::string { throw std::runtime_error("boom"); }, error(-32603, "internal error: boom")},
  };
  for (const auto& [thrower, expected] : cases) {
    core_.onSubmit = thrower;
    EXPECT_EQ(answerTo(R"({"id":"s","method":"solve","params":{"type":"tsp"}})"), answer("s", "error", expected));
  }
  // Five failures give one log line: only the unexpected runtime_error is logged, while the others
  // are ordinary answers to the caller.
  const auto logged = core_.log.lines();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].rfind("ERROR - stdio - solve - internal error - ", 0), 0u) << logged[0];
  EXPECT_NE(logged[0].find("boom"), std::string::npos);
}

// The call itself succeeds, and the failure comes only when its result is turned into text. The
// client must still get an answer under its id, so the result is replaced by an internal error and
// the cause is logged.
TEST_F(StdioServerTest, AnAnswerWithoutJsonFormStillGetsAnAnswer) {
  core_.onService = [](const std::string&, const Json&) { return Json{{"blob", Json::binary({1, 2, 3})}}; };
  const Json got = answerTo(R"({"id":8,"method":"convert","params":{}})");
  EXPECT_EQ(got["id"], 8);
  EXPECT_EQ(got["error"]["code"], -32603);
  EXPECT_EQ(got["error"]["message"].get<std::string>().rfind("internal error: ", 0), 0u);
  ASSERT_EQ(core_.log.lines().size(), 1u);
  EXPECT_NE(core_.log.lines()[0].find("convert - answer cannot be serialised"), std::string::npos);
}

// NaN and the infinities are taken and written as bare words, and "ü" is written as itself, not as
// an escape. The comparison has to be on text, since NaN does not equal itself in a parsed value.
TEST_F(StdioServerTest, NonFiniteNumbersAndTextOutsideAscii) {
  EXPECT_EQ(
      answersTo(R"({"id":NaN,"method":"version"})"),
      std::vector<std::string>{R"({"jsonrpc": "2.0", "id": NaN, "result": {"version": "1.0.6", "protocol": 1}})"});
  EXPECT_EQ(
      answersTo(R"({"id":1,"method":"convert","params":{"a":[Infinity,-Infinity,NaN],"b":"Zürich"}})"),
      std::vector<std::string>{
          R"({"jsonrpc": "2.0", "id": 1, "result": {"service": "convert", "params": {"a": [Infinity, -Infinity, NaN], "b": "Zürich"}}})"});
}

// Bad params make the answer an error, but the server stops all the same.
TEST_F(StdioServerTest, ShutdownIsAnsweredThenStops) {
  EXPECT_EQ(
      answersTo(R"({"id":9,"method":"shutdown","params":[1]})"),
      std::vector<std::string>{
          R"({"jsonrpc": "2.0", "id": 9, "error": {"code": -32602, "message": "params must be an object", "data": {"httpStatus": 422}}})"});
  EXPECT_TRUE(server_.stopped().isSet());
}

// Each line gets a fresh server, because the stop event set by the first line would already
// satisfy the wait for the second.
TEST(StdioServerShutdown, StopsWithAndWithoutAnswer) {
  for (const std::string line : {R"({"id":9,"method":"shutdown"})", R"({"method":"shutdown"})"}) {
    FakeCore core;
    CapturingWriter out;
    StdioServer server(out);
    server.setCore(&core);
    server.handleLine(line);
    EXPECT_TRUE(server.stopped().waitFor(LONG));
    // The stop event alone does not show that the answer has been written, so the test waits for
    // the request to end before it reads the lines.
    server.waitIdle();
    if (line.find("id") != std::string::npos) {
      EXPECT_EQ(out.lines(), std::vector<std::string>{R"({"jsonrpc": "2.0", "id": 9, "result": {}})"});
    } else {
      EXPECT_TRUE(out.lines().empty());
    }
  }
}

// The "id" inside params names the job; the message itself has none. The lines are read without a
// wait because notifications are written before the call returns.
TEST_F(StdioServerTest, NotificationsHaveNoId) {
  server_.notifyStatus(Json{{"id", "j"}, {"status", "waiting"}, {"message", "Problem is waiting in queue"}});
  server_.notify("ready", Json{{"version", "1.0.6"}, {"protocol", 1}});
  EXPECT_EQ(
      out_.lines(),
      (std::vector<std::string>{
          R"({"jsonrpc": "2.0", "method": "jobStatus", "params": {"id": "j", "status": "waiting", "message": "Problem is waiting in queue"}})",
          R"({"jsonrpc": "2.0", "method": "ready", "params": {"version": "1.0.6", "protocol": 1}})"}));
}

// A failed write takes one of two ways. The answer to `version` fails on a request thread, where
// it is logged and the thread goes on; the refusal of "x" fails on the caller's thread and is
// thrown to it, which is why only one line is logged.
TEST_F(StdioServerTest, AFailedWriteLeavesTheRequestThreadsServing) {
  out_.failing = true;
  EXPECT_TRUE(answersTo(R"({"id":1,"method":"version"})").empty());
  EXPECT_THROW(server_.handleLine("x"), std::system_error);  // a refusal's failure reaches the reader
  out_.failing = false;
  EXPECT_EQ(answerTo(R"({"id":2,"method":"version"})")["id"], 2);
  const auto logged = core_.log.lines();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("version - answer cannot be written"), std::string::npos);
}

TEST_F(StdioServerTest, NothingIsWrittenAfterTheOutputIsFinished) {
  server_.finishOutput();
  EXPECT_TRUE(answersTo(R"({"id":1,"method":"version"})").empty());
}

// Gates the calls of convert until released.
struct SlowCalls {
  std::mutex mutex;
  std::condition_variable changed;
  // Counts the calls that have entered and never falls, so while `open` is false it is also the
  // number of calls held at once.
  int started = 0;
  bool open = false;
};

// Eleven lines go in: nine convert calls, `version` and "x". Eight calls hold all the threads, so
// the ninth and `version` stay queued, while "x" needs no thread and its refusal is the first line
// out.
TEST_F(StdioServerTest, EightRequestsRunAtOnceAndLaterOnesWait) {
  SlowCalls slow;
  core_.onService = [&slow](const std::string& name, const Json&) {
    std::unique_lock lock(slow.mutex);
    ++slow.started;
    slow.changed.notify_all();
    slow.changed.wait(lock, [&] { return slow.open; });
    return Json{{"service", name}};
  };
  for (int i = 0; i < 9; ++i) server_.handleLine(R"({"id":)" + std::to_string(i) + R"(,"method":"convert"})");
  server_.handleLine(R"({"id":"v","method":"version"})");
  server_.handleLine("x");  // refused on this thread at once
  {
    std::unique_lock lock(slow.mutex);
    ASSERT_TRUE(slow.changed.wait_for(lock, LONG, [&] { return slow.started == 8; }));
  }
  ASSERT_TRUE(out_.waitForLines(1));
  EXPECT_EQ(base::parseJson(out_.lines()[0])["error"]["code"], -32700);
  {
    std::lock_guard lock(slow.mutex);
    EXPECT_EQ(slow.started, 8);  // the ninth waits for a free thread
    slow.open = true;
    slow.changed.notify_all();
  }
  server_.waitIdle();
  const auto lines = out_.lines();
  ASSERT_EQ(lines.size(), 11u);
  std::set<std::string> ids;
  // Skips the refusal at index 0. The other ten lines may come in any order, so only their ids are
  // compared, dumped to text because 0 to 8 are numbers and "v" is a string.
  for (std::size_t i = 1; i < lines.size(); ++i) ids.insert(base::parseJson(lines[i])["id"].dump());
  EXPECT_EQ(ids.size(), 10u);
}

// Sixteen threads send 200 lines each, 3200 in all. Each line is longer than 5000 bytes, more than
// the 4096 that Linux writes to a pipe in one piece, so the writer itself has to keep lines whole.
TEST(StdioServerOutput, LinesOfManyThreadsNeverInterleave) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  FdLineWriter pipeOut(fds[1]);
  StdioServer server(pipeOut);
  constexpr int THREADS = 16, EACH = 200;
  std::vector<std::string> received;
  // Has to run alongside the senders: about 16 MB pass through, far more than a pipe holds, and
  // the writes would block. It stops by count because the write end is still open at the join, so
  // no end of input would come.
  std::thread reader([&] {
    FdLineReader in(fds[0]);
    std::string line;
    while (received.size() < THREADS * EACH && in.readLine(line)) received.push_back(line);
  });
  const std::string padding(5000, 'p');
  std::vector<std::thread> senders;
  for (int t = 0; t < THREADS; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < EACH; ++i) server.notify("jobStatus", Json{{"t", t}, {"i", i}, {"pad", padding}});
    });
  }
  for (auto& s : senders) s.join();
  reader.join();
  ::close(fds[0]);
  ASSERT_EQ(received.size(), static_cast<std::size_t>(THREADS * EACH));
  // The padding check finds torn lines, and the set of (t, i) pairs finds lost or repeated ones.
  std::set<std::pair<int, int>> seen;
  for (const auto& line : received) {
    const Json msg = base::parseJson(line);
    ASSERT_EQ(msg["params"]["pad"], padding);
    seen.emplace(msg["params"]["t"].get<int>(), msg["params"]["i"].get<int>());
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(THREADS * EACH));
}

}  // namespace
}  // namespace carvantaCore
