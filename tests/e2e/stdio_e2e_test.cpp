// carvantaStdio over its real pipes: start-up, the line protocol and the stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/paths.h"
#include "tests/e2e/stdioProcess.h"

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;

const Json VERSION = {{"version", "1.0.6"}, {"protocol", 1}};

Json readyOf(StdioProcess& host) {
  const Json ready = host.readMessage();
  EXPECT_EQ(ready, (Json{{"jsonrpc", "2.0"}, {"method", "ready"}, {"params", VERSION}}));
  return ready;
}

void expectCleanStop(StdioProcess& host) {
  EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
  EXPECT_TRUE(host.leftovers().empty());
}

std::string logText(const StdioProcess& host) {
  const auto file = host.logDir() / "carvantaLocal.log";
  return fs::exists(file) ? base::readFile(file) : "";
}

// The params of the first jobStatus notification with a final status.
Json finalStatus(StdioProcess& host) {
  for (;;) {
    const Json message = host.readMessage();
    if (message.value("method", "") != "jobStatus") continue;
    const std::string status = message["params"]["status"].get<std::string>();
    if (status != "waiting" && status != "running") return message["params"];
  }
}

// A valid request line of about 10 MB.
std::string bigVersionLine(int id) {
  std::string line = R"({"id":)" + std::to_string(id) + R"(,"method":"version","params":{"data":[)";
  const std::string item = R"({"name":"Zürich","lat":47.37,"lon":8.54},)";
  while (line.size() < 10'000'000) line += item;
  line.pop_back();
  line += "]}}";
  return line;
}

TEST(StdioE2e, APipeOfLinesGetsTheProtocolsAnswers) {
  StdioProcess host;
  // Lines sent before `ready` wait in the pipe and are answered after it.
  host.sendRaw(std::string(R"({"id":1,"method":"version"})") + "\n\n[1]\nx\r\n" + R"({"id":2,"method":"Version"})" +
               "\n" + bigVersionLine(5) + "\n");
  readyOf(host);

  std::vector<Json> answers;
  for (int i = 0; i < 5; ++i) answers.push_back(host.readMessage());
  // Refusals are written by the reader in input order; answers when their calls end.
  std::vector<Json> refusals;
  std::map<int, Json> byId;
  for (const auto& a : answers) {
    if (a["id"].is_null())
      refusals.push_back(a);
    else
      byId[a["id"].get<int>()] = a;
  }
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0],
            (Json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32600}, {"message", "invalid request"}}}}));
  EXPECT_EQ(refusals[1]["error"]["code"], -32700);
  const std::string parseMessage = refusals[1]["error"]["message"];
  EXPECT_EQ(parseMessage.rfind("parse error: ", 0), 0u);
  EXPECT_NE(parseMessage.find("line 1 column 1"), std::string::npos) << parseMessage;
  EXPECT_NE(parseMessage.find("(char 0)"), std::string::npos) << parseMessage;
  EXPECT_EQ(byId[1], (Json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", VERSION}}));
  EXPECT_EQ(
      byId[2],
      (Json{{"jsonrpc", "2.0"}, {"id", 2}, {"error", {{"code", -32601}, {"message", "unknown method Version"}}}}));
  EXPECT_EQ(byId[5], (Json{{"jsonrpc", "2.0"}, {"id", 5}, {"result", VERSION}}));

  host.send(R"({"id":9,"method":"shutdown"})");
  EXPECT_EQ(host.readToEnd(), std::vector<std::string>{R"({"jsonrpc": "2.0", "id": 9, "result": {}})"});
  expectCleanStop(host);
  const std::string log = logText(host);
  EXPECT_NE(log.find(" - INFO - stdio - local interface 1.0.6 has been started\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" - INFO - stdio - local interface has been stopped\n"), std::string::npos) << log;
}

// White space at the ends of a line is not part of it, also white space beyond
// ASCII (no-break, ideographic and other spaces, separators): a line of it alone
// gets no answer, and a request framed by it is served.
TEST(StdioE2e, UnicodeWhiteSpaceAroundALineIsNotPartOfIt) {
  StdioProcess host;
  readyOf(host);
  host.sendRaw("\u00a0\u3000\t\n\x1c\x1f\v\f\u2028\n\u00a0" R"({"id":1,"method":"version"})" "\u0085\u202f\n"
               "\u2003" R"({"id":2,"method":"version"})" "\u2029\r\n" R"({"id":3,"method":"version"})" "\n");
  std::set<int> answered;
  for (int i = 0; i < 3; ++i) {
    const Json answer = host.readMessage();
    ASSERT_TRUE(answer.contains("result")) << answer.dump();
    EXPECT_EQ(answer["result"], VERSION);
    answered.insert(answer["id"].get<int>());
  }
  EXPECT_EQ(answered, (std::set<int>{1, 2, 3}));
  host.closeInput();
  EXPECT_TRUE(host.readToEnd().empty());  // no refusal of the blank lines
  expectCleanStop(host);
}

// Texts of a request that hold a NUL character (an escape in JSON) reach the
// messages whole; they once ended at the NUL.
TEST(StdioE2e, MessagesKeepTheRequestsTextsWhole) {
  const Json scenario = {{"id", "s"},
                         {"nodes", {{{"id", "A"}, {"coordinates", {50.0, 7.0}}, {"roles", {"depot"}}}}},
                         {"problems", {{{"name", "Tour"}, {"type", "tsp"}}}}};
  const std::string nul("a\0b", 3);
  const auto withKey = [](Json object, const std::string& key) {
    object[key] = 1;
    return object;
  };
  const struct {
    std::string method;
    Json params;
    std::string message;
  } cases[] = {
      {std::string("vers\0ion", 8), Json::object(), std::string("unknown method vers\0ion", 23)},
      {"status", {{"id", nul}}, "problem id: " + nul + " not found"},
      {"result", {{"id", nul}}, "problem id: " + nul + " not found"},
      {"cancel", {{"id", nul}}, "problem id: " + nul + " not found"},
      {"solveScenario", {{"scenario", scenario}, {"problem", nul}}, "problem " + nul + " not found in the scenario"},
      {"coveringRadius", {{"scenario", scenario}, {"problem", nul}},
       "covering problem " + nul + " not found in the scenario"},
      {"solveScenario", {{"scenario", withKey(scenario, nul)}},
       "invalid scenario: 1 validation error for Scenario: " + nul + ": Extra inputs are not permitted"},
      {"convert", {{"fileName", nul + ".tppx"}, {"content", "no table"}},
       nul + ".tppx cannot be converted: " + nul + ".tppx: no table SOURCES"},
  };
  StdioProcess host;
  readyOf(host);
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(base::writeProtocol(c.params));
    const Json request = {{"id", ++id}, {"method", c.method}, {"params", c.params}};
    host.send(base::writeProtocol(request));
    const Json answer = host.readAnswer(id);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_EQ(answer["error"]["message"], c.message);
  }
  host.closeInput();
  expectCleanStop(host);
}

// A line whose object has a great many members is read in one pass, and a mapping
// of many records (the networks of a scenario) validated in one: the host once
// spent an hour on such a line and answered nothing else meanwhile. The last of
// duplicate keys still wins.
TEST(StdioE2e, AnObjectOfManyMembersDoesNotHoldUpTheHost) {
  std::string members, networks;
  for (int k = 0; k < 200000; ++k) members += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
  for (int k = 0; k < 100000; ++k) networks += ",\"n" + std::to_string(k) + R"(":{"edges":[]})";
  StdioProcess host;
  readyOf(host);
  host.send(R"({"id":1,"method":"status","params":{"id":"first",)" + members + R"("id":"last"}})");
  host.send(R"({"id":2,"method":"coveringRadius","params":{"problem":"Tour","scenario":{"id":"s",)"
            R"("nodes":[{"id":"A","coordinates":[50,7],"roles":["depot"]}],"problems":[{"name":"Tour","type":"tsp"}],)"
            R"("networks":{)" +
            networks.substr(1) + "}}}}");
  host.send(R"({"id":3,"method":"version"})");
  std::map<int, Json> byId;
  for (int i = 0; i < 3; ++i) {
    const Json answer = host.readMessage();
    byId[answer["id"].get<int>()] = answer;
  }
  EXPECT_EQ(byId[1]["error"]["message"], "problem id: last not found");
  // The scenario is valid: what is refused is the kind of its problem.
  EXPECT_EQ(byId[2]["error"]["message"], "covering problem Tour not found in the scenario");
  EXPECT_EQ(byId[3]["result"], VERSION);
  host.closeInput();
  expectCleanStop(host);
}

TEST(StdioE2e, EndOfInputStopsWithStatusZero) {
  StdioProcess host;
  readyOf(host);
  host.closeInput();
  EXPECT_TRUE(host.readToEnd().empty());
  expectCleanStop(host);
  EXPECT_NE(logText(host).find("local interface has been stopped"), std::string::npos);
}

TEST(StdioE2e, AThousandConcurrentVersionCallsAreAnsweredOnceAndWhole) {
  constexpr int CALLS = 1000;
  StdioProcess host;
  readyOf(host);
  std::string lines;
  for (int id = 1; id <= CALLS; ++id)
    lines += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
             R"(,"method":"version"})"
             "\n";
  host.sendRaw(lines);
  std::set<int> answered;
  for (int i = 0; i < CALLS; ++i) {
    const auto line = host.readLine();
    ASSERT_TRUE(line.has_value()) << "after " << i << " answers";
    const Json answer = base::parseJson(*line);  // a torn line would not parse
    ASSERT_EQ(answer["result"], VERSION) << *line;
    EXPECT_TRUE(answered.insert(answer["id"].get<int>()).second) << "answered twice: " << *line;
  }
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(CALLS));
  EXPECT_EQ(*answered.begin(), 1);
  EXPECT_EQ(*answered.rbegin(), CALLS);
  host.closeInput();
  EXPECT_TRUE(host.readToEnd().empty());  // nothing more, no duplicates
  expectCleanStop(host);
}

TEST(StdioE2e, InvalidItemIsRefusedBeforeItIsQueued) {
  StdioProcess host;
  readyOf(host);
  host.send(R"({"id":"v","method":"solve","params":{"type":"tsp","travelMode":"car"}})");
  const Json answer = host.readAnswer("v");
  ASSERT_TRUE(answer.contains("error")) << answer.dump();
  EXPECT_EQ(answer["error"]["code"], -32602);
  EXPECT_EQ(answer["error"]["message"], "invalid params");
  EXPECT_EQ(answer["error"]["data"]["httpStatus"], 422);
  const Json& errors = answer["error"]["data"]["errors"];
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0]["loc"], Json::array({"travelMode"}));
  host.closeInput();
  expectCleanStop(host);
}

// Numbers that would wrap or overflow further on are refused with their field.
TEST(StdioE2e, OutOfRangeNumbersOfAnItemAreRefusedWithTheirField) {
  struct Case {
    const char* params;
    const char* field;
    const char* type;
  };
  const Case cases[] = {
      {R"({"type":"vrp","demands":[0,1],"capacities":[2],"maxSolvingTime":9223372036854775807})", "maxSolvingTime",
       "less_than_equal"},
      {R"({"type":"vrp","demands":[0,1],"capacities":[2],"maxSolvingTime":-100})", "maxSolvingTime",
       "greater_than_equal"},
      {R"({"type":"tpp","supplies":[1],"demands":[1],"maxSolvingTime":604801})", "maxSolvingTime", "less_than_equal"},
      {R"({"type":"tsp","coordinates":[[47,8],[47.1,8]],"detourFactor":Infinity})", "detourFactor", "finite_number"},
      {R"({"type":"tsp","coordinates":[[47,8],[47.1,8]],"timeFactor":Infinity})", "timeFactor", "finite_number"},
      {R"({"type":"tpp","supplies":[1],"demands":[1],"costPerKm":Infinity})", "costPerKm", "finite_number"},
  };
  StdioProcess host;
  readyOf(host);
  int id = 0;
  for (const Case& c : cases) {
    const std::string key = "n" + std::to_string(++id);
    host.send(R"({"id":")" + key + R"(","method":"solve","params":)" + c.params + "}");
    const Json answer = host.readAnswer(key);
    ASSERT_TRUE(answer.contains("error")) << c.params << " " << answer.dump();
    EXPECT_EQ(answer["error"]["data"]["httpStatus"], 422) << c.params;
    const Json& errors = answer["error"]["data"]["errors"];
    ASSERT_EQ(errors.size(), 1u) << c.params << " " << answer.dump();
    EXPECT_EQ(errors[0]["loc"], Json::array({c.field})) << c.params;
    EXPECT_EQ(errors[0]["type"], c.type) << c.params;
  }
  host.closeInput();
  expectCleanStop(host);
}

TEST(StdioE2e, TspItemIsSolvedInASolverProcess) {
  StdioProcess host;
  readyOf(host);
  host.send(
      R"({"id":"t","method":"solve","params":{"type":"tsp","distances":[[0,5,9,4],[5,0,3,8],[9,3,0,2],[4,8,2,0]]}})");
  const Json answer = host.readAnswer("t");
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const std::string id = answer["result"]["id"].get<std::string>();
  const Json final = finalStatus(host);
  ASSERT_EQ(final["status"], "solution") << final.dump();
  host.send(R"({"id":"r","method":"result","params":{"id":")" + id + R"("}})");
  const Json result = host.readAnswer("r")["result"];
  EXPECT_EQ(result["status"], "solution");
  // 0-1-2-3-0 costs 5 + 3 + 2 + 4 = 14, the optimum.
  EXPECT_EQ(result["results"]["objVal"], 14) << result.dump();
  host.closeInput();
  expectCleanStop(host);
}

// The model package's lines come over the pipe like every other line of a solver
// process, but the host's log shows them as debug lines of their channel and
// only with --debug, their text without the blanks around it.
TEST(StdioE2e, LinesOfTheModelPackageAreDebugLinesOfTheHostsLog) {
  struct Case {
    std::vector<std::string> args;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{{}, false}, {{"--debug"}, true}}) {
    SCOPED_TRACE(c.shown ? "--debug" : "without --debug");
    StdioProcess host({.args = c.args});
    readyOf(host);
    host.send(R"({"id":"v","method":"solve","params":{"type":"vrp","distances":[[0,3,4],[3,0,5],[4,5,0]],)"
              R"("demands":[0,1,1],"capacities":[5],"maxSolvingTime":1}})");
    const Json answer = host.readAnswer("v");
    ASSERT_TRUE(answer.contains("result")) << answer.dump();
    const Json final = finalStatus(host);
    ASSERT_EQ(final["status"], "solution") << final.dump();
    host.closeInput();
    expectCleanStop(host);
    const std::string log = logText(host);
    EXPECT_EQ(log.find(" - INFO - pyCarvanta"), std::string::npos) << log;
    EXPECT_EQ(log.find(" - DEBUG - pyCarvanta.vrp - VRP has been started\n") != std::string::npos, c.shown) << log;
  }
}

TEST(StdioE2e, MethodsOfLaterServicesAreRefusedNotFaked) {
  StdioProcess host;
  readyOf(host);
  // A tsp item without data is queued, and its job ends in an error.
  host.send(R"({"id":"s","method":"solve","params":{"type":"tsp"}})");
  const Json answer = host.readAnswer("s");
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const Json final = finalStatus(host);
  EXPECT_EQ(final["status"], "error");
  EXPECT_EQ(final["message"], "no distances and coordinates are available");
  host.send(R"({"id":"n","method":"version","params":NaN})");
  EXPECT_EQ(host.readAnswer("n")["error"]["message"], "params must be an object");
  host.send(R"({"id":NaN,"method":"version"})");
  EXPECT_EQ(host.readLine(), R"({"jsonrpc": "2.0", "id": NaN, "result": {"version": "1.0.6", "protocol": 1}})");
  host.closeInput();
  expectCleanStop(host);
}

TEST(StdioE2e, LogFolderDefaultsUnderTheHomeFolder) {
  const fs::path home = base::makeTempDir("carvantaHome_");
  {
    StdioProcess host(
        {.env = {{"CARV_LOG_DIR", std::nullopt}, {"LOCALAPPDATA", std::nullopt}, {"HOME", home.string()}}});
    readyOf(host);
    host.closeInput();
    expectCleanStop(host);
  }
  EXPECT_TRUE(fs::exists(home / "Carvanta" / "logs" / "carvantaLocal.log"));
  fs::remove_all(home);
}

TEST(StdioE2e, LogPathOptionPlacesTheLog) {
  const fs::path dir = base::makeTempDir("carvantaLogPath_");
  {
    StdioProcess host({.args = {"--logPath", (dir / "a" / "b").string(), "--debug", "--noMatrixCache"}});
    readyOf(host);
    host.closeInput();
    expectCleanStop(host);
    EXPECT_FALSE(fs::exists(host.logDir() / "carvantaLocal.log"));
  }
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "carvantaLocal.log"));
  fs::remove_all(dir);
}

// Two hosts of one user share the log folder. When one of them rotates the log,
// the other writes on into the file of the name and does not rotate again: the
// other's late rotation once pushed the fresh file away and dropped a backup.
TEST(StdioE2e, TwoHostsOfOneLogFolderRotateItOnce) {
  const fs::path dir = base::makeTempDir("carvantaSharedLog_");
  const fs::path log = dir / "carvantaLocal.log";
  auto numbered = [&log](int k) { return fs::path(log.string() + "." + std::to_string(k)); };
  {
    std::ofstream(log) << std::string(4'999'000, 'x') << '\n';
    for (int k = 1; k <= 5; ++k) std::ofstream(numbered(k)) << "backup " << k << '\n';
  }
  const std::vector<std::string> args = {"--logPath", dir.string(), "--noMatrixCache"};
  StdioProcess first({.args = args});
  readyOf(first);
  StdioProcess second({.args = args});
  readyOf(second);
  // Each solved job adds a line to the log of the first host, until it rotates.
  for (int i = 0; i < 60 && base::readFile(numbered(1)).front() != 'x'; ++i) {
    first.send(
        R"({"id":"t","method":"solve","params":{"type":"tsp","distances":[[0,5,9,4],[5,0,3,8],[9,3,0,2],[4,8,2,0]]}})");
    EXPECT_EQ(finalStatus(first)["status"], "solution");
  }
  ASSERT_EQ(base::readFile(numbered(1)).front(), 'x') << "the first host has not rotated its log";
  // The second host's lines: that of its job and "local interface has been stopped".
  second.send(
      R"({"id":"t","method":"solve","params":{"type":"tsp","distances":[[0,5,9,4],[5,0,3,8],[9,3,0,2],[4,8,2,0]]}})");
  EXPECT_EQ(finalStatus(second)["status"], "solution");
  second.closeInput();
  expectCleanStop(second);
  first.closeInput();
  expectCleanStop(first);

  EXPECT_EQ(base::readFile(numbered(1)).front(), 'x');
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(base::readFile(numbered(k)), "backup " + std::to_string(k - 1) + "\n");
  const std::string text = base::readFile(log);
  EXPECT_EQ(text.find('x'), std::string::npos);
  int stops = 0;
  for (auto at = text.find("local interface has been stopped"); at != std::string::npos;
       at = text.find("local interface has been stopped", at + 1))
    ++stops;
  EXPECT_EQ(stops, 2) << text;
  fs::remove_all(dir);
}

TEST(StdioE2e, CommandLineHelpAndErrors) {
  {
    StdioProcess host({.args = {"--help"}});
    const auto out = host.readToEnd();
    EXPECT_EQ(host.waitExit(), 0);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].rfind("usage: carvantaStdio", 0), 0u);
  }
  const std::vector<std::vector<std::string>> refused = {{"--maxProblems", "0"},
                                                         {"--maxProblems", "x"},
                                                         {"--bogus"},
                                                         {"stray"},
                                                         {"--logPath", "logs\nforged line"},
                                                         {"--osmConfig=conf\x1b[2J.yml"}};
  for (const auto& args : refused) {
    StdioProcess host({.args = args});
    EXPECT_TRUE(host.readToEnd().empty());  // nothing on the protocol stream
    EXPECT_EQ(host.waitExit(), 2);
    const std::string errors = host.stderrText();
    EXPECT_EQ(errors.rfind("usage: carvantaStdio", 0), 0u) << errors;
    EXPECT_NE(errors.find("carvantaStdio: error: "), std::string::npos) << errors;
  }
}

TEST(StdioE2e, AFailedStartIsReportedAndEndsWithStatusOne) {
  const fs::path dir = base::makeTempDir("carvantaConf_");
  const fs::path broken = dir / "carvanta.yml";
  { std::ofstream(broken) << "servers:\n  matrix:\n    - type: bogus\n      url: http://127.0.0.1:9\n"; }
  StdioProcess host({.args = {"--osmConfig", broken.string()}});
  const auto out = host.readToEnd();
  EXPECT_EQ(host.waitExit(), 1);
  ASSERT_EQ(out.size(), 1u);
  const Json message = base::parseJson(out[0]);
  EXPECT_EQ(message["method"], "error");
  EXPECT_EQ(message["params"]["message"],
            "start failed: Internal error while reading option file: Server type bogus has not been implemented yet");
  fs::remove_all(dir);
}

// A private folder that is not ours (here a link or a file in its place) stops the start with its name
// and the reason.
TEST(StdioE2e, AnUnusablePrivateFolderIsNamedInTheStartFailure) {
  struct Case {
    const char* what;
    const char* reason;
  };
  for (const Case& c : {Case{"link", "it is a symbolic link"}, Case{"file", "it is not a folder"}}) {
    const fs::path tmp = base::makeTempDir("carvantaTmp_");
    const fs::path planted = tmp / ("carvanta-" + std::to_string(::getuid()));
    if (std::string(c.what) == "link")
      fs::create_directory_symlink(tmp, planted);
    else
      std::ofstream(planted) << "x";
    StdioProcess host({.env = {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", tmp.string()}}});
    const auto out = host.readToEnd();
    EXPECT_EQ(host.waitExit(), 1) << c.what;
    ASSERT_EQ(out.size(), 1u) << c.what;
    const std::string message = base::parseJson(out[0])["params"]["message"];
    EXPECT_EQ(message, "start failed: private folder " + planted.string() + " is not usable: " + c.reason);
    fs::remove_all(tmp);
  }
}

// Solver processes run with TMPDIR at a folder of their own: with XDG_RUNTIME_DIR unset they still
// use the host's private folder. An empty TMPDIR counts as unset.
TEST(StdioE2e, SolverProcessesShareTheHostsPrivateFolder) {
  const fs::path tmp = base::makeTempDir("carvantaTmp_");
  for (const std::string& tmpDir : {tmp.string(), std::string()}) {
    StdioProcess host({.env = {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", tmpDir}}});
    readyOf(host);
    host.send(R"({"id":"t","method":"solve","params":{"type":"tsp","distances":[[0,5,9],[5,0,3],[9,3,0]]}})");
    const Json answer = host.readAnswer("t");
    ASSERT_TRUE(answer.contains("result")) << answer.dump();
    std::string status;
    while (status.empty() || status == "waiting" || status == "running") {
      const Json message = host.readMessage();
      if (message.value("method", "") == "jobStatus") status = message["params"]["status"].get<std::string>();
    }
    EXPECT_EQ(status, "solution") << "TMPDIR=" << tmpDir;
    host.closeInput();
    expectCleanStop(host);
  }
  EXPECT_TRUE(fs::is_directory(tmp / ("carvanta-" + std::to_string(::getuid()))));
  fs::remove_all(tmp);
}

TEST(StdioE2e, StartTraceOfTheHostItself) {
  const fs::path dir = base::makeTempDir("carvantaTrace_");
  const fs::path trace = dir / "start.trace";
  {
    StdioProcess host({.env = {{"CARV_WORKER_TRACE", trace.string()}}});
    readyOf(host);
    host.closeInput();
    expectCleanStop(host);
  }
  const std::string text = base::readFile(trace);
  const auto first = text.find(" - main module of the binary\n");
  const auto second = text.find(" - import carvantaCore\n");
  const auto third = text.find(" - imports of the solver process done\n");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(third, std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace e2e
