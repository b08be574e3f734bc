// Documents made by the state's operations pass the backend's own scenario
// check after every step, and the real backend solves what they hold. The route
// solutions (tsp, vrp, pdp) come from that backend and are read back through the
// state's solution views.
#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/base/async_testing.h"
#include "app/model/core_texts.h"
#include "base/json.h"
#include "carvantaCore/scenario/scenarioDocument.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

std::string backendVerdict(const Scenario& s) {
  base::Validated v = carvantaCore::Scenario::validate(base::parseJson(s.toText()));
  return v.ok() ? "ok" : base::errorsText("Scenario", v.errors);
}

const char* kScenario = R"({"format": "carvanta", "version": 1, "id": "docs", "name": "Documents",
  "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"},
  "nodes": [
    {"id": "D", "name": "Depot", "coordinates": [52.52, 13.40], "roles": ["depot", "supplier"], "supply": 12},
    {"id": "C1", "coordinates": [52.55, 13.35], "roles": ["customer"], "demand": 3},
    {"id": "C2", "coordinates": [52.50, 13.45], "roles": ["customer"], "demand": 4},
    {"id": "C3", "coordinates": [52.48, 13.30], "roles": ["customer"], "demand": 2},
    {"id": "W1", "coordinates": [52.53, 13.38], "roles": ["candidate"], "fixedCost": 10, "capacity": 20},
    {"id": "W2", "coordinates": [52.49, 13.42], "roles": ["candidate"], "fixedCost": 12, "capacity": 20},
    {"id": "P1", "coordinates": [52.51, 13.36], "roles": ["pickup"], "amount": 2, "deliveryTo": "Q1"},
    {"id": "Q1", "coordinates": [52.54, 13.44], "roles": ["delivery"]}],
  "vehicles": [{"id": "v1", "name": "Van", "capacity": 10, "depot": "D"}],
  "commodities": [{"id": "k1", "name": "Grain"}],
  "networks": {"road": {"edges": []}},
  "problems": [
    {"name": "Tour", "type": "tsp", "parameters": {"startNode": "D"}},
    {"name": "Routes", "type": "vrp"},
    {"name": "Pickups", "type": "pdp"},
    {"name": "Sites", "type": "wlp"},
    {"name": "Flow", "type": "mincostflow", "network": "road"}]})";

class Documents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(logs_.isValid());
    setenv("CARV_STDIO", REAL_STDIO, 1);
    setenv("CARV_STDIO_ARGS", " --noMatrixCache  --osmConfig= ", 1);
    setenv("CARV_LOG_DIR", logs_.path().toUtf8().constData(), 1);
  }
  void TearDown() override {
    unsetenv("CARV_STDIO");
    unsetenv("CARV_STDIO_ARGS");
    unsetenv("CARV_LOG_DIR");
  }
  // Solves the chosen problem with the real backend; the answer is a solution.
  void solve(AppState& s) {
    await(s.solve(), 120s);
    EXPECT_EQ(s.lastStatus, "solution") << *s.problemName << ": " << s.statusMessage.value_or("");
    EXPECT_TRUE(s.solution()) << *s.problemName;
  }
  QTemporaryDir logs_;
};

TEST_F(Documents, EditedDocumentsPassTheBackendCheckAndSolve) {
  testing::LogicHarness harness;
  AppState& s = harness.open(kScenario);
  s.setBackendFactory([](const BackendSettings& settings, const Timings& t) { return createBackend(settings, t); });
  EXPECT_EQ(backendVerdict(s.scenario()), "ok");
  const auto step = [&](const char* what) { EXPECT_EQ(backendVerdict(s.scenario()), "ok") << what; };

  // Routes recorded from the backend, read through the views.
  solve(s);
  EXPECT_TRUE(s.isRoute());
  const auto legs = s.connections();
  ASSERT_EQ(legs.size(), 8u);  // a round tour of eight nodes
  EXPECT_EQ(legs.front().get("leg").asInt(), 1);
  EXPECT_EQ(legs.back().get("leg").asInt(), 8);
  EXPECT_EQ(legs.front().get("from").asString(), "D");
  EXPECT_FALSE(s.analysis());  // routes give no analysis

  s.chooseProblem("Routes");
  solve(s);
  for (const JsonObject& leg : s.connections()) {
    EXPECT_EQ(leg.get("vehicle").asString(), "Van1");  // the label of the first van
    EXPECT_EQ(leg.get("route").asInt(), 0);            // 9 units fit one van of 10
  }
  s.chooseProblem("Pickups");
  solve(s);
  const JsonObject pdp = *s.solution()->results();
  ASSERT_TRUE(pdp.get("requests").isArray());
  EXPECT_EQ(pdp.get("requests").asArray()[0].asObject().get("pickup").asString(), "P1");
  EXPECT_GE(s.connections().size(), 3u);

  // A warehouse location: solved, its open sites made suppliers.
  s.chooseProblem("Sites");
  solve(s);
  const auto analysis = s.analysis();
  ASSERT_TRUE(analysis);
  EXPECT_EQ(analysis->ofRole("customer").size(), 3u);
  for (const NodeUse* c : analysis->ofRole("customer")) EXPECT_EQ(s.customerServed(c->node.id()), true);
  s.openLocationsToSuppliers();
  step("open locations to suppliers");

  // A flow over every allowed edge, through the candidates in between.
  s.chooseProblem("Flow");
  EXPECT_GT(s.addAllEdges(), 0);
  step("all edges");
  solve(s);
  EXPECT_TRUE(s.analysis());

  // Nodes tapped onto the map, an edge drawn to one of them.
  s.setAddingNodes(true);
  s.tapMap({52.45, 13.50});
  const std::string tapped = *s.selectedNode;
  s.edit([&](Scenario& sc) { sc.node(tapped)->set("demand", 1); });
  s.setAddingNodes(false);
  s.setDrawingEdge(true);
  s.tapNode("W2");
  EXPECT_EQ(s.tapNode(tapped), std::nullopt);
  step("tapped node and drawn edge");
  solve(s);

  // Renames, deletions, variants, records.
  s.edit([](Scenario& sc) { sc.renameNode("C3", "Spandau"); });
  s.selectNode(std::string("C2"));
  s.deleteNode();
  s.selectEdge(0);
  s.deleteEdge();
  step("renamed and deleted");
  s.newVariant("Winter");
  s.edit([](Scenario& sc) { sc.node("C1")->set("demand", 5); });
  s.renameVariant(*s.problem()->variant(), "Cold winter");
  s.duplicateProblem("Flow");
  s.newNetwork("Rail", true);
  s.addAllEdges();
  step("variant, copied problem and new network");
  solve(s);
  s.deleteRecord("commodities", s.scenario().commodities()[0].asObject());
  s.deleteProblem("Routes");
  step("record and problem deleted");

  // Found locations of a continuous problem taken in as candidates.
  s.newProblem("contpmedian");
  s.edit([](Scenario& sc) { sc.problems().back().parameters().set("p", 1); });
  const auto [edges, nodes] = s.structure();
  s.solutions[*s.problemName] = SolutionState{
      readJson(R"({"status": "solution", "results": {"nodes": {"F1": {"coordinates": [52.5, 13.4], "load": 10}},
        "assignments": [{"from": "F1", "to": "C1", "flow": 5}]}})")
          .asObject(),
      s.editCount, edges, nodes};
  s.adoptFoundLocations();
  s.openLocationsToSuppliers();
  step("found locations adopted");
  s.chooseProblem("Sites");
  solve(s);
  s.chooseProblem("Tour");
  solve(s);
  await(s.quit(), 60s);
}

// Optimising by costs needs a rate in the matrix settings in force for the problem:
// the scenario's, with the problem's own settings laid over them, where 0 is no
// rate. What the app lets through the backend solves, and what the backend would
// refuse the app stops with its own translated finding.
TEST_F(Documents, CostRatesAreCheckedAsTheBackendReadsThem) {
  const auto scenario = [](const char* rates, const char* own) {
    return testing::doc(
        R"([{"id": "S", "coordinates": [52.52, 13.40], "roles": ["supplier"], "supply": 5},
            {"id": "C", "coordinates": [52.55, 13.35], "roles": ["customer"], "demand": 5}])",
        std::string(R"(, "matrix": {"matrixSource": "beeline")") + rates +
            R"(}, "problems": [{"name": "P", "type": "tpp", "parameters": {"matrixMode": "costs"})" + own + "}]");
  };
  const std::string refused = "Optimising by costs needs a cost per km or per hour.";
  struct Case {
    const char* name;
    std::string scenario;
    std::string lastStatus;
    std::string message;
  };
  const Case cases[] = {
      {"a rate of the scenario", scenario(R"(, "costPerHour": 30)", ""), "solution", ""},
      {"a rate of the problem alone", scenario("", R"(, "matrix": {"costPerKm": 2})"), "solution", ""},
      {"rates of 0", scenario(R"(, "costPerKm": 0, "costPerHour": 0)", ""), "error", refused},
      {"the problem clears the scenario's rate", scenario(R"(, "costPerKm": 2)", R"(, "matrix": {"costPerKm": null})"),
       "error", refused},
  };
  for (const Case& c : cases) {
    testing::LogicHarness harness;
    AppState& s = harness.open(c.scenario, "P");
    s.setBackendFactory([](const BackendSettings& settings, const Timings& t) { return createBackend(settings, t); });
    await(s.solve(), 120s);
    EXPECT_EQ(s.lastStatus.value_or(""), c.lastStatus) << c.name << ": " << s.statusMessage.value_or("");
    EXPECT_EQ(s.statusMessage.value_or(""), c.message) << c.name;
    await(s.quit(), 60s);
  }
}

// The warnings of a solved problem read in the user's language, the node fields
// they name by their labels.
TEST_F(Documents, WarningsOfTheBackendReadTranslated) {
  const std::string scenario = testing::doc(
      R"([{"id": "W1", "coordinates": [52.52, 13.40], "roles": ["candidate"], "fixedCost": 5, "fixed": true},
          {"id": "W2", "coordinates": [52.50, 13.45], "roles": ["candidate"], "fixedCost": 5},
          {"id": "C1", "coordinates": [52.55, 13.35], "roles": ["customer"], "demand": 3, "assignedTo": "W1"},
          {"id": "C2", "coordinates": [52.48, 13.30], "roles": ["customer"], "demand": 4, "costFactor": 2}])",
      R"(, "problems": [{"name": "P", "type": "pcentre", "parameters": {"p": 1}}])");
  testing::LogicHarness harness;
  AppState& s = harness.open(scenario, "P");
  s.setBackendFactory([](const BackendSettings& settings, const Timings& t) { return createBackend(settings, t); });
  solve(s);
  ASSERT_TRUE(s.solution());
  const JsonObject solution = s.solution()->solution;
  EXPECT_EQ(coreWarnings(s.strings(), solution),
            (std::vector<std::string>{"Cost factor is ignored by p-centre.", "Fixed location is ignored by p-centre.",
                                      "Assignment is ignored by p-centre."}));
  EXPECT_EQ(coreWarnings(Strings::load(resourceAssets(), "de"), solution),
            (std::vector<std::string>{"Kostenfaktor wird von p-Center nicht berücksichtigt.",
                                      "Fester Standort wird von p-Center nicht berücksichtigt.",
                                      "Zuordnung wird von p-Center nicht berücksichtigt."}));
  await(s.quit(), 60s);
}

}  // namespace
}  // namespace app
