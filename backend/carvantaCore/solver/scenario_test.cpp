// The frame of the scenario solver: set-up of a problem, prepare and the solution document.
#include "carvantaCore/solver/scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/solver/scenarioTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::keysOf;
using base::parseJson;
using ::testing::ElementsAre;
using testing::FakeBackend;
using testing::Probe;
using testing::problemNamed;
using testing::readScenario;

// Holds one problem for each situation the tests need. C has a demand in variant V1 alone, so its
// value tells whether the variant was applied. Mx sets one matrix setting of its own, T1 and T2
// differ in whether they set networkMode, and Cont lacks the parameter p.
const char* kScenario = R"({"id": "S1", "units": {"distance": "km", "time": "min"},
  "matrix": {"matrixSource": "beeline", "detourFactor": 1.2},
  "nodes": [
    {"id": "A", "name": "Alpha", "coordinates": [0, 0], "roles": ["depot"]},
    {"id": "B", "coordinates": [1, 0], "roles": ["customer"], "demand": 5},
    {"id": "C", "coordinates": [3, 0], "roles": ["customer"], "variants": {"V1": {"demand": 7}}},
    {"id": "X", "coordinates": [9, 9], "active": false, "roles": ["customer"]}],
  "variants": [{"id": "V1"}],
  "networks": {"main": {"edges": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"}]}},
  "problems": [
    {"name": "P1", "type": "tpp", "parameters": {"maxSolvingTime": 60, "mipGap": 0.01}},
    {"name": "T1", "type": "tsp", "network": "main"},
    {"name": "M1", "type": "mincostflow", "network": "main"},
    {"name": "T2", "type": "tsp", "network": "main", "networkMode": "edges"},
    {"name": "Plain", "type": "tsp"},
    {"name": "Mx", "type": "tpp", "matrix": {"costPerKm": 2}},
    {"name": "V", "type": "tpp", "variant": "V1"},
    {"name": "Cont", "type": "contpmedian"}]})";

// Drives the scenario solver through its steps, setup, preparation and finish, without a real
// solver behind it. Probe opens the solver's inner state to the tests and lets `kind` take the
// place of the preparation of a problem type; left unset, the real preparation runs. FakeBackend
// records the matrix requests in payloads and answers solve through its own `solver` function.
class Frame : public ::testing::Test {
 protected:
  Scenario::Ptr scenario = readScenario(kScenario);
  FakeBackend backend;
  // Declared last because members are initialised in this order and the probe is built from the
  // two above.
  Probe solver{scenario, backend};

  const base::Record& problem(const std::string& name) { return problemNamed(*scenario, name); }
  // Every kind prepares this item and maps with `mapper`.
  void preparing(Json item, ScenarioSolver::ResultsMapper mapper = nullptr) {
    // Item and mapper are captured by value: the function runs later, inside prepare, when the
    // arguments of this call are gone.
    solver.kind = [item, mapper](Probe&) { return ScenarioSolver::Preparation{item, mapper}; };
  }
};

const Json kNative = parseJson(R"({"objVal": 12, "solvingTime": 0.25, "route": [0, 1, 0]})");
// An answer as the backend gives it. Its results are in solver terms, node indices in place of
// ids, and reach the document through the mapper.
const Json kSolved = {
    {"id", "job-1"}, {"status", "solution"}, {"message", "Solution has been found"}, {"results", kNative}};

// mipGap keeps its second place with the new value, and roles, which the problem does not set, is
// added at the end.
TEST_F(Frame, ParametersOfTheCallOverrideTheProblemsInPlace) {
  preparing({{"type", "tpp"}});
  solver.prepare(problem("P1"), parseJson(R"({"mipGap": 0.05, "roles": {"sources": "depot"}})"));
  EXPECT_EQ(solver.par, parseJson(R"({"maxSolvingTime": 60, "mipGap": 0.05, "roles": {"sources": "depot"}})"));
  EXPECT_THAT(keysOf(solver.par), ElementsAre("maxSolvingTime", "mipGap", "roles"));
  // The document shows the parameters in effect, those of the call included, and not the ones
  // stored with the problem.
  const Json document = solver.finish({{"status", "noSolution"}, {"message", "No solution has been found"}});
  EXPECT_EQ(document["problem"]["parameters"], solver.par);

  // Null and an empty object both mean no override. The 0.05 of the previous call must be gone,
  // which shows that the merge does not write into the problem itself.
  for (const Json& none : {Json(nullptr), Json::object()}) {
    solver.prepare(problem("P1"), none);
    EXPECT_EQ(solver.par, parseJson(R"({"maxSolvingTime": 60, "mipGap": 0.01})"));
  }
}

// Settings are layered: costPerKm comes from the problem, while beeline and the factor 1.2 come
// from the scenario.
TEST_F(Frame, MatrixSettingsOfTheProblemChangeOnlyWhatItSets) {
  preparing({{"type", "tpp"}});
  solver.prepare(problem("Mx"));
  EXPECT_EQ(solver.opts["costPerKm"], 2.0);
  EXPECT_EQ(solver.opts["matrixSource"], "beeline");  // the scenario's settings stay
  EXPECT_EQ(solver.opts["detourFactor"], 1.2);
  // The document shows the problem's own settings, defaults included, nulls left out.
  const Json document = solver.finish({{"status", "cancelled"}, {"message", "cancelled by the user"}});
  // This entry shows osm and 1.0 although the matrix is made with beeline and 1.2: it is the
  // problem's own record with its defaults, not the merged options.
  EXPECT_EQ(document["problem"]["matrix"], parseJson(R"({"costPerKm": 2.0, "travelmode": "car",
      "matrixSource": "osm", "detourFactor": 1.0, "timeFactor": 1.0, "noCache": false})"));

  // A problem without matrix settings gets those of the scenario unchanged; costPerKm from Mx must
  // not linger.
  solver.prepare(problem("P1"));
  EXPECT_EQ(solver.opts, scenario->record()["matrix"]);
}

// A null endNode is kept while a null edges or mipGap is dropped. Values that are merely empty,
// such as false, 0 or an empty list, stay.
TEST_F(Frame, NullFieldsOfTheItemAreDropped) {
  preparing(parseJson(R"({"type": "tsp", "distances": [[0]], "startNode": 0, "endNode": null, "edges": null,
                          "openRoute": false})"));
  EXPECT_EQ(solver.prepare(problem("Plain")),
            parseJson(R"({"type": "tsp", "distances": [[0]], "startNode": 0, "endNode": null, "openRoute": false})"));
  preparing(parseJson(R"({"type": "tpp", "supplies": [], "mipGap": null, "maxSolvingTime": 0})"));
  EXPECT_EQ(solver.prepare(problem("P1")), parseJson(R"({"type": "tpp", "supplies": [], "maxSolvingTime": 0})"));
}

// The default depends on the problem type and not on the presence of a network: tsp takes
// shortestPaths and tpp takes edges even without one. A mode set by the problem wins, as for T2.
TEST_F(Frame, NetworkModeOfTheProblem) {
  const std::vector<std::pair<std::string, std::string>> modes = {
      {"T1", "shortestPaths"}, {"M1", "edges"}, {"T2", "edges"}, {"Plain", "shortestPaths"}, {"P1", "edges"}};
  for (const auto& [name, mode] : modes) {
    // setup_ is enough here, since the mode is known before any preparation runs.
    solver.setup_(problem(name), nullptr);
    EXPECT_EQ(solver.networkMode_(), mode) << name;
  }
  // The problem entry names the effective mode of a problem with a network: at the
  // end when the problem set none, in its own place when it did.
  preparing({{"type", "x"}});
  const Json cancelled = {{"status", "cancelled"}, {"message", "m"}};
  solver.prepare(problem("T1"));
  Json entry = solver.finish(cancelled)["problem"];
  EXPECT_THAT(keysOf(entry), ElementsAre("name", "type", "parameters", "network", "networkMode"));
  EXPECT_EQ(entry["networkMode"], "shortestPaths");
  solver.prepare(problem("M1"));
  EXPECT_EQ(solver.finish(cancelled)["problem"]["networkMode"], "edges");
  solver.prepare(problem("Plain"));
  // Without a network the mode has no effect on the problem entry and is left out.
  EXPECT_THAT(keysOf(solver.finish(cancelled)["problem"]), ElementsAre("name", "type", "parameters"));
  solver.prepare(problem("V"));
  EXPECT_THAT(keysOf(solver.finish(cancelled)["problem"]), ElementsAre("name", "type", "parameters", "variant"));
}

TEST_F(Frame, DocumentOfASolution) {
  // The mapper returns an objVal of its own, 1.2 against the native 12, and the length of the
  // native route, 3, so the test can tell mapped values from native ones.
  preparing({{"type", "tpp"}}, [](const Json& native) {
    return Json{{"objVal", 1.2}, {"routes", {{"A", "B", "A"}}}, {"route", native["route"].size()}};
  });
  // The old function is copied into the capture before solver.kind is replaced. Calling
  // solver.kind from inside would call the new function again without end.
  solver.kind = [inner = solver.kind](Probe& p) {
    // The text goes to warnings; the code and the extra fields form the entry of warningCodes at
    // the same position.
    p.warn_("ignored", "costFactor is not supported by tpp and is ignored", {{"attribute", "costFactor"}});
    p.valueUnit = "km";
    p.matrixInfo = {{"source", "beeline"}};
    return inner(p);
  };
  solver.prepare(problem("P1"));
  const Json document = solver.finish(kSolved);
  EXPECT_THAT(keysOf(document), ElementsAre("format", "version", "created", "scenario", "problem", "status", "message",
                                            "units", "valueUnit", "matrixInfo", "results", "warnings", "warningCodes"));
  EXPECT_EQ(document["format"], "carvantaSolution");
  EXPECT_EQ(document["version"], 1);
  // The time of creation has whole seconds and the UTC offset written out; its value changes with
  // each run, so the form alone is checked.
  EXPECT_TRUE(
      std::regex_match(document["created"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00)")))
      << document["created"];
  EXPECT_EQ(document["scenario"], Json({{"id", "S1"}, {"hash", scenario->dataHash()}}));
  EXPECT_EQ(document["status"], "solution");
  EXPECT_EQ(document["message"], "Solution has been found");
  EXPECT_EQ(document["units"], parseJson(R"({"distance": "km", "time": "min"})"));
  EXPECT_EQ(document["valueUnit"], "km");
  // The mapped objVal takes the first place; the mapper's entries follow in its order.
  EXPECT_EQ(
      document["results"],
      (Json{{"objVal", 1.2}, {"routes", {{"A", "B", "A"}}}, {"route", 3}, {"solvingTime", 0.25}, {"native", kNative}}));
  EXPECT_EQ(document["warnings"], parseJson(R"(["costFactor is not supported by tpp and is ignored"])"));
  EXPECT_EQ(document["warningCodes"], parseJson(R"([{"code": "ignored", "attribute": "costFactor"}])"));
}

TEST_F(Frame, DocumentsOfTheOtherFinalStatuses) {
  // The mapper throws to prove that finish leaves it alone unless the status is solution. If it
  // were called, noSolution and cancelled would turn into error.
  preparing({{"type", "tpp"}}, [](const Json&) -> Json { throw std::logic_error("must not be called"); });
  solver.kind = [inner = solver.kind](Probe& p) {
    p.warn_("w", "a warning");
    return inner(p);
  };
  solver.prepare(problem("P1"));
  for (const auto& [status, message] :
       std::vector<std::pair<std::string, std::string>>{{"noSolution", "No solution has been found"},
                                                        {"error", "Carvanta error: Wrong matrix."},
                                                        {"cancelled", "cancelled by the user"}}) {
    const Json document = solver.finish({{"id", "j"}, {"status", status}, {"message", message}});
    // Warnings of the preparation are kept with these statuses too. valueUnit and matrixInfo are
    // absent because this preparation leaves them null.
    EXPECT_THAT(keysOf(document), ElementsAre("format", "version", "created", "scenario", "problem", "status",
                                              "message", "units", "warnings", "warningCodes"))
        << status;
    EXPECT_EQ(document["status"], status);
    EXPECT_EQ(document["message"], message);
  }
}

// The text of a ScenarioException is already meant for the user and replaces the solver's message
// as it is. Other exceptions get the problem's name and an explanation in front.
TEST_F(Frame, AMappingThatFailsGivesAnErrorDocument) {
  preparing({{"type", "tsp"}}, [](const Json&) -> Json {
    throw ScenarioException("problem P1: no tour through all nodes in the network");
  });
  solver.prepare(problem("P1"));
  Json document = solver.finish(kSolved);
  EXPECT_EQ(document["status"], "error");
  EXPECT_EQ(document["message"], "problem P1: no tour through all nodes in the network");
  EXPECT_FALSE(document.contains("results"));
  // Empty warnings are left out along with warningCodes, so the document ends with units.
  EXPECT_FALSE(document.contains("warnings"));
  EXPECT_THAT(keysOf(document),
              ElementsAre("format", "version", "created", "scenario", "problem", "status", "message", "units"));

  // Any other failure of the mapping ends the same way instead of losing the answer.
  preparing({{"type", "tsp"}}, [](const Json& native) -> Json { return native.at("missing"); });
  solver.prepare(problem("P1"));
  document = solver.finish(kSolved);
  EXPECT_EQ(document["status"], "error");
  EXPECT_THAT(document["message"].get<std::string>(),
              ::testing::StartsWith("problem P1: the results could not be mapped - "));
  // An answer of status solution without results.
  preparing({{"type", "tsp"}}, [](const Json& native) { return Json{{"n", native["route"].size()}}; });
  solver.prepare(problem("P1"));
  EXPECT_EQ(solver.finish({{"status", "solution"}, {"message", "m"}})["status"], "error");
}

// The entry has the id and hash of the scenario as given, so preparing a problem with a variant
// must not change it.
TEST_F(Frame, TheScenarioOfTheDocumentIsTheOneGiven) {
  preparing({{"type", "tpp"}});
  const Json cancelled = {{"status", "cancelled"}, {"message", "m"}};
  solver.prepare(problem("P1"));
  const Json first = solver.finish(cancelled)["scenario"];
  solver.prepare(problem("V"));
  EXPECT_EQ(solver.finish(cancelled)["scenario"], first);
  // The working scenario carries the variant's values.
  EXPECT_EQ((*solver.nodes.find("C"))["demand"], 7.0);
  EXPECT_EQ(solver.nodes.size(), 3u);  // X is inactive
  // The same node C is looked up again after a problem without a variant: its demand is null, so
  // the variant's 7 was not written into the given scenario.
  solver.prepare(problem("P1"));
  EXPECT_EQ((*solver.nodes.find("C"))["demand"], nullptr);
}

// The preparation warns each time it runs, so a single entry after two calls shows that the list
// is emptied in between.
TEST_F(Frame, ASecondPrepareStartsOver) {
  preparing({{"type", "tpp"}});
  solver.kind = [inner = solver.kind](Probe& p) {
    p.warn_("w", "once");
    p.valueUnit = "km";
    return inner(p);
  };
  solver.prepare(problem("P1"));
  solver.prepare(problem("P1"));
  EXPECT_EQ(solver.warnings, parseJson(R"(["once"])"));
  // With setup_ called alone, nothing but the reset itself can have cleared the values that the
  // last preparation left.
  solver.kind = nullptr;
  solver.setup_(problem("P1"), nullptr);
  EXPECT_EQ(solver.warnings, Json::array());
  EXPECT_EQ(solver.valueUnit, nullptr);
  EXPECT_EQ(solver.matrixInfo, nullptr);
}

// `kind` stays unset so that the real preparation runs. It must refuse before it asks for a
// matrix, hence the check for no payloads.
TEST_F(Frame, EveryKindReachesItsPreparation) {
  // The continuous kinds were the last without one: now their own refusal speaks.
  try {
    solver.prepare(problem("Cont"));
    ADD_FAILURE() << "Cont";
  } catch (const ScenarioException& e) {
    EXPECT_STREQ(e.what(), "problem Cont: parameter p (number of facilities) is needed");
  }
  EXPECT_TRUE(backend.payloads.empty());
}

// solve joins the steps: the prepared item goes to the backend, and the answer goes through finish
// and its mapper.
TEST_F(Frame, SolveGoesThroughTheBackend) {
  preparing({{"type", "tpp"}, {"supplies", {1}}}, [](const Json&) { return Json{{"flows", "mapped"}}; });
  Json seen;
  backend.solver = [&](const Json& item) {
    seen = item;
    return kSolved;
  };
  const Json document = solver.solve(problem("P1"));
  EXPECT_EQ(seen, parseJson(R"({"type": "tpp", "supplies": [1]})"));
  EXPECT_EQ(document["results"]["flows"], "mapped");

  // This backend has no solver function. The preparation is shared with the first probe and
  // succeeds, so the failure comes from the solve step; it is thrown with HTTP status 501 and not
  // turned into an error document.
  FakeBackend plain;
  Probe alone(scenario, plain);
  alone.kind = solver.kind;
  try {
    alone.solve(problem("P1"));
    ADD_FAILURE();
  } catch (const CarvCoreException& e) {
    EXPECT_EQ(e.httpStatus(), 501);
  }
}

TEST_F(Frame, NodeLimitBeforeAnyMatrixIsFetched) {
  // Limits are given per problem type. P1 is a tpp and may have 2 nodes, while the tsp section
  // sets 0.
  Probe limited(scenario, backend, parseJson(R"({"tpp": {"maxNodes": 2}, "tsp": {"maxNodes": 0}})"));
  limited.kind = [](Probe& p) {
    // The same three nodes are passed as both sides of the matrix and are counted as 3, not 6.
    p.matrix_(p.nodesOf({"A", "B", "C"}), p.nodesOf({"A", "B", "C"}), "distances");
    return ScenarioSolver::Preparation{{{"type", "tpp"}}, nullptr};
  };
  try {
    limited.prepare(problem("P1"));
    ADD_FAILURE();
  } catch (const ScenarioException& e) {
    EXPECT_STREQ(e.what(), "problem P1: number of nodes 3 size exceeds maximum of 2");
  }
  EXPECT_TRUE(backend.payloads.empty());
  // A limit of 0 is none; a kind without a section has none.
  EXPECT_NO_THROW(limited.prepare(problem("Plain")));
  EXPECT_EQ(backend.payloads.size(), 1u);
}

}  // namespace
}  // namespace carvantaCore
