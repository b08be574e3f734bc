// The pre-solve checks over small hand-made scenarios, each finding as the
// English sentence the user reads.
#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/base/async_testing.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::doc;
using Lines = std::vector<std::string>;

// The expected list is compared as a whole, so a case fails on an extra finding, a lacking one or
// a changed order. An empty list states that the scenario can be solved as far as these checks go.
struct Case {
  const char* name;
  std::string scenario;
  Lines expected;
};

// The depot and the vehicle with a numeric capacity keep the other vrp checks quiet, which leaves
// the missing demand as the only finding. Seven customers are two more than the list of names
// shows, so the sentence must end in "and 2 more".
std::string sevenWithoutDemand() {
  std::string nodes = R"([{"id": "D", "coordinates": [0, 0], "roles": ["depot"]})";
  for (int i = 1; i <= 7; ++i)
    nodes += R"(, {"id": "C)" + std::to_string(i) + R"(", "coordinates": [0, 0], "roles": ["customer"]})";
  return doc(nodes + "]", R"(, "vehicles": [{"id": "v", "capacity": 10}],
      "problems": [{"name": "P", "type": "vrp"}])");
}

// Candidates of the given capacity texts ("" for none) against customers of these demands.
std::string pmedian(const std::vector<std::string>& capacities, const std::string& customers, const std::string& p,
                    const char* type = "pmedian") {
  // Capacities are pasted in as JSON text: "10" becomes a number, "\"M\"" a string, and an empty
  // entry leaves the field out. Candidates are named W1, W2 and so on. Each one ends in a comma,
  // so the customers text must hold at least one node or the array is not valid JSON.
  std::string nodes = "[";
  for (std::size_t i = 0; i < capacities.size(); ++i) {
    nodes += R"({"id": "W)" + std::to_string(i + 1) + R"(", "coordinates": [0, 0], "roles": ["candidate"])";
    if (!capacities[i].empty()) nodes += R"(, "capacity": )" + capacities[i];
    nodes += "}, ";
  }
  // The capacity check runs only with this switch on, so it is set in every scenario built here.
  // An empty p leaves the parameter out, which makes the check sum all candidates instead of the p
  // largest.
  std::string params = R"("isCapacitated": true)";
  if (!p.empty()) params += R"(, "p": )" + p;
  return doc(nodes + customers + "]", R"(, "problems": [{"name": "P", "type": ")" + std::string(type) +
                                          R"(", "parameters": {)" + params + "}}]");
}

// Builds the chain A-B-C-D plus a loop at D. In a round tour A has only B and D has only C, since
// the loop does not count, so both are flagged. As a path the same nodes are start and end and
// therefore exempt. With twoActive, C and D drop out and the remaining pair is too small for the
// neighbour check. Start and end are set for both tours, which also shows that a round tour
// ignores them.
std::string tspOnEdges(const char* tour, bool twoActive = false) {
  const char* inactive = twoActive ? R"(, "active": false)" : "";
  return doc(std::string(R"([{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [0, 1]},
      {"id": "C", "coordinates": [1, 1])") +
                 inactive + R"(}, {"id": "D", "coordinates": [1, 0])" + inactive + "}]",
             std::string(R"(, "networks": {"net": {"edges": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"},
        {"from": "C", "to": "D"}, {"from": "D", "to": "D"}]}},
      "problems": [{"name": "P", "type": "tsp", "network": "net", "networkMode": "edges",
        "parameters": {"tourType": ")") +
                 tour + R"(", "startNode": "A", "endNode": "D"}}])");
}

// Covers the findings that depend on the scenario alone; the radius, which arrives later, has a
// test of its own. Scenarios are kept complete apart from the point in question, because any
// further gap would add a sentence to the list. A new check can therefore break cases that seem
// unrelated to it.
TEST(PreSolveChecks, FindingsOfEachCheck) {
  // One demand of 60 lies between what two candidates can offer: 10, 20 and 30 with p = 2 reach 50
  // and fail, while replacing the 30 by an unlimited one passes.
  const std::string customers60 = R"({"id": "C1", "coordinates": [0, 0], "roles": ["customer"], "demand": 60})";
  // Some cases fix a boundary between two checks. Demands of 49, none and "x" add up to 51, as the
  // last two count as 1 each, yet only the text is reported as wrong. Three locations out of
  // candidates with 10 and 20 give two findings, 30 against 60 and 3 against 2. In the
  // multistagewlp case the node with two roles is not mentioned, because the first role has no
  // nodes and that check is then skipped.
  const std::vector<Case> cases = {
      {"no problem", doc("[]"), {}},
      {"a kind without module", doc("[]", R"(, "problems": [{"name": "P", "type": "unknown"}])"), {}},
      {"seven customers without demand", sevenWithoutDemand(), {"Demand is missing at C1, C2, C3, C4, C5, and 2 more"}},
      {"vehicles and depots",
       doc(R"([{"id": "D1", "coordinates": [0, 0], "roles": ["depot"]}, {"id": "D2", "name": "Port", "coordinates": [0, 0], "roles": ["depot"]},
               {"id": "D3", "coordinates": [0, 0], "roles": ["depot"], "active": false},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
           R"(, "vehicles": [{"id": "T", "name": "Truck", "capacity": "M"}, {"id": "V"}, {"id": "W", "capacity": 5}],
              "problems": [{"name": "P", "type": "vrp"}])"),
       {"Vehicles without a capacity: Truck, V", "Only one depot may be active: D1, Port"}},
      {"one active depot",
       doc(R"([{"id": "D1", "coordinates": [0, 0], "roles": ["depot"]}, {"id": "D2", "coordinates": [0, 0], "roles": ["depot"], "active": false},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
           R"(, "vehicles": [{"id": "W", "capacity": 5}], "problems": [{"name": "P", "type": "vrp"}])"),
       {}},
      {"no vehicles",
       doc(R"([{"id": "D1", "coordinates": [0, 0], "roles": ["depot"]}, {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
           R"(, "problems": [{"name": "P", "type": "vrp"}])"),
       {"The problem needs at least one vehicle."}},
      {"tsp path on edges", tspOnEdges("path"), {}},
      {"tsp round on edges, a loop is no neighbour",
       tspOnEdges("round"),
       {"Nodes with fewer than two neighbours: A, D"}},
      {"tsp with two active nodes", tspOnEdges("round", true), {}},
      {"tsp with one node",
       doc(R"([{"id": "A", "coordinates": [0, 0]}])",
           R"(, "problems": [{"name": "P", "type": "tsp", "parameters": {"startNode": "A"}}])"),
       {"At least two active nodes are needed."}},
      {"pmedian 10, 20 and unlimited", pmedian({"10", "20", ""}, customers60, "2"), {}},
      {"pmedian 10, 20 and M", pmedian({"10", "20", "\"M\""}, customers60, "2"), {}},
      {"pmedian 10, 20 and 30",
       pmedian({"10", "20", "30"}, customers60, "2"),
       {"The capacities (50) do not cover the demand (60)."}},
      {"wlp sums all candidates",
       pmedian({"10", "20", "30"}, R"({"id": "C1", "coordinates": [0, 0], "roles": ["customer"], "demand": 70})", "",
               "wlp"),
       {"The capacities (60) do not cover the demand (70)."}},
      {"a negative p counts as no location",
       pmedian({"10", "20", "30"}, customers60, "-1"),
       {"The capacities (0) do not cover the demand (60)."}},
      {"demands absent or text count as 1",
       pmedian({"10", "20", "30"}, R"({"id": "C1", "coordinates": [0, 0], "roles": ["customer"], "demand": 49},
           {"id": "C2", "coordinates": [0, 0], "roles": ["customer"]},
           {"id": "C3", "coordinates": [0, 0], "roles": ["customer"], "demand": "x"})",
               "2"),
       {"The capacities (50) do not cover the demand (51).", "Demand is wrong at C3"}},
      {"more locations than candidates",
       pmedian({"10", "20"}, customers60, "3"),
       {"The capacities (30) do not cover the demand (60).",
        "3 locations are asked for, but there are only 2 candidates."}},
      {"candidate and customer in one node",
       doc(R"([{"id": "W", "coordinates": [0, 0], "roles": ["candidate", "customer"], "demand": 1}])",
           R"(, "problems": [{"name": "P", "type": "wlp"}])"),
       {}},
      {"several roles in a transport problem",
       doc(R"([{"id": "A", "coordinates": [0, 0], "roles": ["supplier", "customer"], "supply": 1, "demand": 1},
               {"id": "B", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
           R"(, "problems": [{"name": "P", "type": "tpp"}])"),
       {"Nodes with more than one role of the problem: A"}},
      {"first role without nodes",
       doc(R"([{"id": "W", "coordinates": [0, 0], "roles": ["candidate", "customer"], "demand": 1}])",
           R"(, "problems": [{"name": "P", "type": "multistagewlp"}])"),
       {"There are no Suppliers."}},
      {"opening costs all 0 in mcp",
       doc(R"([{"id": "W1", "coordinates": [0, 0], "roles": ["candidate"], "fixedCost": 0},
               {"id": "W2", "coordinates": [0, 0], "roles": ["candidate"]},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"]}])",
           R"(, "problems": [{"name": "P", "type": "mcp", "parameters": {"radius": 5, "maxSrcCost": 10}}])"),
       {"All opening costs are 0."}},
      {"pickups without a delivery node",
       doc(R"([{"id": "D", "coordinates": [0, 0], "roles": ["depot"]},
               {"id": "P1", "coordinates": [0, 0], "roles": ["pickup"], "amount": 1, "deliveryTo": "X"},
               {"id": "P2", "coordinates": [0, 0], "roles": ["pickup"], "amount": 1, "deliveryTo": "Q"},
               {"id": "P3", "coordinates": [0, 0], "roles": ["pickup"], "amount": 1, "deliveryTo": "E"},
               {"id": "Q", "coordinates": [0, 0], "roles": ["customer"]},
               {"id": "E", "coordinates": [0, 0], "roles": ["delivery"], "active": false},
               {"id": "F", "coordinates": [0, 0], "roles": ["delivery"]}])",
           R"(, "vehicles": [{"id": "v", "capacity": 3}], "problems": [{"name": "P", "type": "pdp"}])"),
       {"Pickups without a delivery node: P1, P2"}},
      {"zero throughput",
       doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 1, "maxCap": 0},
               {"id": "T", "coordinates": [0, 0], "maxCap": 0},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1, "maxCap": 0.0},
               {"id": "U", "coordinates": [0, 0], "roles": ["customer"], "demand": 1, "maxCap": "M"}])",
           R"(, "networks": {"net": {"edges": [{"from": "S", "to": "C"}]}},
              "problems": [{"name": "P", "type": "mincostflow", "network": "net"}])"),
       {"Nodes with a throughput of 0: S, C"}},
      {"a network without edges",
       doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 1},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
           R"(, "networks": {"net": {"edges": []}}, "problems": [{"name": "P", "type": "mincostflow", "network": "net"}])"),
       {"The network has no edges."}},
      {"no commodity",
       doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supplies": {}},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demands": {}}])",
           R"(, "problems": [{"name": "P", "type": "multicommodity"}])"),
       {"The problem needs at least one commodity."}},
      {"no transport mode",
       doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 1},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
           R"(, "problems": [{"name": "P", "type": "multimodal"}])"),
       {"The problem needs at least one transport mode."}},
      {"costs without rates",
       doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 1},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
           R"(, "problems": [{"name": "P", "type": "tpp", "parameters": {"matrixMode": "costs"}}])"),
       {"Optimising by costs needs a cost per km or per hour."}},
      {"node parameters",
       doc(R"([{"id": "A", "coordinates": [0, 0]}, {"id": "C", "coordinates": [0, 0], "active": false}])",
           R"(, "networks": {"net": {"edges": [{"from": "A", "to": "C"}]}},
              "problems": [{"name": "P", "type": "maxflow", "network": "net", "parameters": {"source": "Z", "sink": "C"}}])"),
       {"Source: no active node Z", "Sink: no active node C"}},
      {"wrong and missing values of a role",
       doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": -1},
               {"id": "T", "coordinates": [0, 0], "roles": ["supplier"], "supply": ""},
               {"id": "U", "coordinates": [0, 0], "roles": ["supplier"]},
               {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1, "costFactor": "x"}])",
           R"(, "problems": [{"name": "P", "type": "tpp"}])"),
       {"Supply is missing at U", "Supply is wrong at S, T", "Cost factor is wrong at C"}},
  };
  // A new harness for each scenario keeps stored findings and other state of one case out of the
  // next, so the order of the table does not matter.
  for (const Case& c : cases) {
    testing::LogicHarness harness;
    AppState& state = harness.open(c.scenario);
    // An expectation rather than an assertion, so one failing case does not hide those after it;
    // the name tells which row failed.
    EXPECT_EQ(state.nodeProblems(), c.expected) << c.name;
  }
}

// Gives the tests below their suite name and access to the fixture's open() and radius_.
class Checks : public testing::LogicTest {};

// The finding depends on an answer that comes in after the scenario is opened. The test asks once
// before and once after, so it also shows that the empty list stored by the first call is not kept
// once the answer is there.
TEST_F(Checks, TheRadiusIsCheckedOnceItsAnswerIsKnown) {
  Timings t;
  t.radiusQuiet = 1ms;
  // Set before open(), so that the answer is in place by the time the state asks for the radius.
  radius_ = readJson(R"({"radius": 2.341, "unit": "km", "customer": "Far"})").asObject();
  AppState& state = open(doc(R"([{"id": "W", "coordinates": [0, 0], "roles": ["candidate"]},
      {"id": "C", "coordinates": [0, 0], "roles": ["customer"]}])",
                             R"(, "problems": [{"name": "P", "type": "scp", "parameters": {"radius": 1}}])"),
                         std::nullopt, t);
  EXPECT_EQ(state.nodeProblems(), Lines{});  // not known yet: skipped
  // Asserted, because without the answer the check is skipped and the comparison below would say
  // nothing about the sentence. The time limit only bounds a failing run; normally the wait ends
  // as soon as the answer is there.
  ASSERT_TRUE(testing::spinUntil([&] { return state.coveringRadius().has_value(); }, 10s));
  // The needed 2.341 appears as 2.35, rounded up: 2.34 would be too small for the farthest
  // customer, whereas a user who enters the number shown passes the check. The parameter is 1,
  // well below it.
  EXPECT_EQ(state.nodeProblems(), Lines{"The radius is below 2.35 km, which Far needs."});
}

// Follows the checks through a refused solve: the finding becomes the status message, stays while
// it still applies, and disappears with the edit that settles it.
TEST_F(Checks, ARefusedSolveIsCheckedAgainAfterEveryEdit) {
  AppState& state = open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"]},
      {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
                             R"(, "problems": [{"name": "P", "type": "tpp"}])"));
  // The supplier has no supply, so the solve ends with the status "error" and the text of the
  // finding, and checksShown is set. That flag marks that edits have a shown finding to keep up to
  // date.
  testing::await(state.solve());
  EXPECT_TRUE(state.checksShown);
  EXPECT_EQ(state.lastStatus, "error");
  EXPECT_EQ(state.statusMessage, "Supply is missing at S");
  // This edit changes valid data and leaves the gap at S, so the message must survive it
  // unchanged.
  state.edit([](Scenario& s) { s.node("C")->set("demand", 2); });
  EXPECT_EQ(state.statusMessage, "Supply is missing at S");
  // With the supply filled in no finding is left. The flag, the message and the status are then
  // all reset, and no second solve is needed for that.
  state.edit([](Scenario& s) { s.node("S")->set("supply", 2); });
  EXPECT_FALSE(state.checksShown);
  EXPECT_EQ(state.statusMessage, std::nullopt);
  EXPECT_EQ(state.lastStatus, std::nullopt);
}

// The base supply of 3 is valid and the variant V1 replaces it by -3, so the result shows which of
// the two values the checks read.
TEST_F(Checks, ChecksSeeTheProblemsVariant) {
  AppState& state =
      open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 3,
      "variants": {"V1": {"supply": -3}}}, {"id": "C", "coordinates": [0, 0], "roles": ["customer"], "demand": 1}])",
               R"(, "variants": [{"id": "V1", "name": "Low"}], "problems": [{"name": "P", "type": "tpp"}])"));
  // Asking before the switch matters: it stores an empty list, so the next expectation also fails
  // if choosing a variant does not discard stored findings.
  EXPECT_EQ(state.nodeProblems(), Lines{});
  state.chooseVariant(std::string("V1"));
  EXPECT_EQ(state.nodeProblems(), Lines{"Supply is wrong at S"});
  // The checks read and create nothing in the document.
  EXPECT_EQ(state.scenario().data().find("commodities"), nullptr);
}

}  // namespace
}  // namespace app
