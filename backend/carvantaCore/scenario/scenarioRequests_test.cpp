/*
 * Tests the request parsers in two ways: called directly, for the problem they pick and the status
 * and text of their refusals, and through StdioServer, for the JSON-RPC answers that come of them.
 * Direct cases build on one shared scenario and compare a refusal as a pair of status and text.
 * Behind the server stands ValidatingCore, which runs the parsers and then throws 501, so an
 * answer with 501 means that validation was passed, while Lines collects what the server writes.
 */
#include "carvantaCore/scenario/scenarioRequests.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/host/stdio.h"

namespace carvantaCore {
namespace {

using base::Json;

// The order of the problems matters. The tsp named round comes first and is the default, the scp
// named cover precedes the mcp of the same name, reach exists but is no covering problem, and the
// empty name stands last so that it can't be mistaken for the default.
const char* const SCENARIO = R"({
  "id": "S",
  "nodes": [{"id": "N1", "coordinates": [52, 13]}, {"id": "N2", "coordinates": [53, 14]}],
  "problems": [{"name": "round", "type": "tsp"}, {"name": "cover", "type": "scp"},
               {"name": "cover", "type": "mcp"}, {"name": "reach", "type": "vrp"}, {"name": "", "type": "tpp"}]
})";

// The members follow the scenario inside the request object, so a non-empty argument begins with a
// comma.
Json request(const std::string& members) {
  return base::parseJson(std::string(R"({"scenario": )") + SCENARIO + members + "}");
}

// The refusal of a call: its status and text.
template <typename Call>
std::pair<int, std::string> refusal(Call call) {
  try {
    call();
  } catch (const CarvCoreException& e) {
    return {e.httpStatus(), e.what()};
  }
  // No expected refusal has status 0, so a call that wrongly succeeds shows up as a mismatch.
  // Exceptions of other types pass through and fail the test.
  return {0, "accepted"};
}

TEST(ParseScenarioRequest, PicksTheProblem) {
  EXPECT_EQ((*parseScenarioRequest(request("")).problem)["name"], "round");
  EXPECT_EQ((*parseScenarioRequest(request(R"(, "problem": null)")).problem)["name"], "round");
  // Two problems of one name: the first of them.
  ScenarioRequest cover = parseScenarioRequest(request(R"(, "problem": "cover", "parameters": {"radius": 5})"));
  EXPECT_EQ((*cover.problem)["type"], "scp");
  EXPECT_EQ(cover.parameters, (Json{{"radius", 5}}));
  EXPECT_EQ(cover.scenario->id(), "S");
  EXPECT_TRUE(parseScenarioRequest(request("")).parameters.is_null());
  // An empty name is a name, borne here by the last problem.
  EXPECT_EQ((*parseScenarioRequest(request(R"(, "problem": "")")).problem)["type"], "tpp");
}

TEST(ParseScenarioRequest, Refusals) {
  const Json noProblems = base::parseJson(R"({"scenario": {"id": "S", "nodes": []}})");
  // The shared scenario has a problem with an empty name, so this case needs a scenario without
  // problems to let the search for "" fail.
  Json emptyName = noProblems;
  emptyName["problem"] = "";
  Json asText = request("");
  // The scenario becomes a JSON string that holds the document's text. It is not an object, so it
  // is treated as missing and is not parsed.
  asText["scenario"] = SCENARIO;
  Json duplicate = request("");
  duplicate["scenario"]["nodes"][1]["id"] = "N1";
  const std::vector<std::pair<Json, std::pair<int, std::string>>> cases = {
      {Json::array(), {422, "scenario is missing"}},
      {Json::object(), {422, "scenario is missing"}},
      {asText, {422, "scenario is missing"}},
      {duplicate, {422, "invalid scenario: 1 validation error for Scenario: Value error, node ids must be unique"}},
      {base::parseJson(R"({"scenario": {"nodes": []}})"),
       {422, "invalid scenario: 1 validation error for Scenario: id: Field required"}},
      {request(R"(, "problem": "other")"), {400, "problem other not found in the scenario"}},
      {noProblems, {400, "the scenario has no problems"}},
      {emptyName, {400, "the scenario has no problems"}},
  };
  for (const auto& [req, expected] : cases)
    EXPECT_EQ(refusal([&] { parseScenarioRequest(req); }), expected) << base::writeProtocol(req);
}

TEST(ParseCoveringRequest, NeedsACoveringProblemOfThatName) {
  ScenarioRequest cover = parseCoveringRequest(request(R"(, "problem": "cover")"));
  EXPECT_EQ((*cover.problem)["type"], "scp");

  // A name that exists with the wrong type, reach, gets the same text as one that doesn't exist.
  // In the last two cases the scenario is looked up as null, and the validator's own message comes
  // back where parseScenarioRequest would say that the scenario is missing.
  const std::vector<std::pair<Json, std::pair<int, std::string>>> cases = {
      {request(""), {400, "covering problem None not found in the scenario"}},
      {request(R"(, "problem": "reach")"), {400, "covering problem reach not found in the scenario"}},
      {request(R"(, "problem": "nowhere")"), {400, "covering problem nowhere not found in the scenario"}},
      {base::parseJson(R"({"problem": "cover"})"),
       {422,
        "invalid scenario: 1 validation error for Scenario: Input should be a valid dictionary or instance of "
        "Scenario"}},
      {Json("text"),
       {422,
        "invalid scenario: 1 validation error for Scenario: Input should be a valid dictionary or instance of "
        "Scenario"}},
  };
  for (const auto& [req, expected] : cases)
    EXPECT_EQ(refusal([&] { parseCoveringRequest(req); }), expected) << base::writeProtocol(req);
}

TEST(ParseConvertRequest, TakesTheLastComponentOfTheName) {
  // The path mixes both separators. Only after the backslashes are changed is the last slash the
  // one before Net.NWFX.
  ConvertRequest c = parseConvertRequest(Json{{"fileName", R"(C:\data\old/Net.NWFX)"}, {"content", "x"}});
  EXPECT_EQ(c.name, "Net.NWFX");
  EXPECT_EQ(c.content, "x");
  // Empty content is still a text and is accepted; null content, in the loop below, is not.
  EXPECT_EQ(parseConvertRequest(Json{{"fileName", "plain.tppx"}, {"content", ""}}).name, "plain.tppx");
  for (const Json& req : {Json::array(), Json{{"fileName", "a.tppx"}}, Json{{"content", "x"}},
                          Json{{"fileName", 5}, {"content", "x"}}, Json{{"fileName", "a"}, {"content", nullptr}}})
    EXPECT_EQ(refusal([&] { parseConvertRequest(req); }),
              (std::pair<int, std::string>{422, "fileName and content are needed"}))
        << base::writeProtocol(req);
}

// ---------------------------------------------------------------- over the line

class Lines : public LineWriter {
 public:
  // The view is copied into an owned string, so the caller's buffer may go away afterwards. The
  // lock allows lines to be written from several threads.
  void writeLine(std::string_view text) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
  }
  // Returns a copy made under the lock, so the caller can loop over it while more lines arrive.
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class QuietLogger : public Logger {
 public:
  void debug(std::string_view, std::string_view) override {}
  void info(std::string_view, std::string_view) override {}
  void warning(std::string_view, std::string_view) override {}
  void error(std::string_view, std::string_view) override {}
};

// A facade that validates scenario requests as the real one does while the
// scenario solver is missing: validate, then refuse with 501.
class ValidatingCore : public CoreInterface {
 public:
  Json submit(const Json&) override { throw CarvCoreException("not here", 501); }
  // The parsed request is dropped: what counts is whether the parser throws its own refusal before
  // the 501 is reached.
  Json submitScenario(const Json& request) override {
    parseScenarioRequest(request);
    throw CarvCoreException("solveScenario is not available yet", 501);
  }
  std::optional<Json> jobView(const std::string&, bool) override { return std::nullopt; }
  FetchResult fetch(const std::string&) override { throw CarvCoreException("not here", 501); }
  Json cancel(const std::string&) override { throw CarvCoreException("not here", 501); }
  Json convert(const Json& request) override {
    parseConvertRequest(request);
    throw CarvCoreException("convert is not available yet", 501);
  }
  Json coveringRadius(const Json& request) override {
    parseCoveringRequest(request);
    throw CarvCoreException("coveringRadius is not available yet", 501);
  }
  Json geo(const std::string&, const Json&) override { throw CarvCoreException("not here", 501); }
  Logger& logger() override { return log_; }

 private:
  QuietLogger log_;
};

TEST(ScenarioRequestsOverTheLine, DuplicateNodeIdsAreRefusedWith422) {
  // The writer and the core are declared before the server that is given them, so they are
  // destroyed after it.
  Lines out;
  ValidatingCore core;
  StdioServer server(out);
  server.setCore(&core);
  Json duplicate = request(R"(, "problem": "round")");
  duplicate["scenario"]["nodes"][1]["id"] = "N1";
  server.handleLine(
      base::writeProtocol(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "solveScenario"}, {"params", duplicate}}));
  server.handleLine(base::writeProtocol(Json{
      {"jsonrpc", "2.0"}, {"id", 2}, {"method", "solveScenario"}, {"params", request(R"(, "problem": "round")")}}));
  server.handleLine(base::writeProtocol(Json{
      {"jsonrpc", "2.0"}, {"id", 3}, {"method", "coveringRadius"}, {"params", request(R"(, "problem": "round")")}}));
  server.handleLine(R"({"jsonrpc": "2.0", "id": 4, "method": "convert", "params": {"fileName": "a.tppx"}})");
  // The collected lines may be read only once the server has finished all four requests; earlier,
  // answers could still be missing.
  server.waitIdle();

  std::map<int, Json> answers;
  for (const std::string& line : out.lines()) {
    Json answer = base::parseJson(line);
    // Filing the answers by id makes the test independent of the order in which they were written.
    answers[answer["id"].get<int>()] = answer;
  }
  ASSERT_EQ(answers.size(), 4u);
  // Compared as text, which also fixes the member order and the spacing of the line that the
  // client receives.
  EXPECT_EQ(base::writeProtocol(answers[1]),
            R"({"jsonrpc": "2.0", "id": 1, "error": {"code": -32000, "message": "invalid scenario: 1 validation error )"
            R"(for Scenario: Value error, node ids must be unique", "data": {"httpStatus": 422}}})");
  // The same request with distinct node ids passes validation and gets as far as the core's 501.
  EXPECT_EQ(
      answers[2]["error"],
      (Json{{"code", -32000}, {"message", "solveScenario is not available yet"}, {"data", {{"httpStatus", 501}}}}));
  // The problem round exists but is a tsp, so it is refused before the 501.
  EXPECT_EQ(answers[3]["error"]["message"], "covering problem round not found in the scenario");
  EXPECT_EQ(answers[4]["error"]["data"], (Json{{"httpStatus", 422}}));
}

}  // namespace
}  // namespace carvantaCore
