/*
 * Pins how a cpp scenario becomes a solver item, which networks are refused and with what text,
 * and how a tour is told back in node ids. Most of it goes through the RoutingTest fixture: load a
 * scenario, then prepare it or take its failure text, and compare. The mapper is also called
 * directly with a hand-made CppMapping, so its arithmetic can be followed without a scenario. All
 * tests share one handler entry for "cpp", registered before the first of them runs.
 */
#include "carvantaCore/solver/scenarioCpp.h"

#include <gtest/gtest.h>

#include "carvantaCore/jobs/handlerTable.h"
#include "carvantaCore/solver/routingTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::node;

// The Chinese-postman model comes with a later build; these tests stand in a
// handler for it, so that the preparation goes through (the refusal without one
// is shown end to end).
class WithCppHandler : public ::testing::Environment {
 public:
  void SetUp() override {
    // The factory yields a null pointer: only the entry in the table matters here, and no test may
    // rely on a real handler object behind it.
    registerHandler("cpp", [](const Json&, Logger&, const Json&) -> std::unique_ptr<SolverHandler> { return nullptr; });
  }
};
// Initialising this pointer is what registers the environment, ahead of RUN_ALL_TESTS. googletest
// takes ownership, so it must not be deleted here.
const auto* const cppHandler = ::testing::AddGlobalTestEnvironment(new WithCppHandler);

// `directed` is the default of the whole network; an edge's own "directed" entry wins over it, in
// both directions.
Json streets(Json edges, bool directed = false) { return {{"streets", {{"directed", directed}, {"edges", edges}}}}; }

// Nodes "9" (Nine), "10" (no name), "X" (on no edge) 500 m apart, in km and min.
Json postScenario(Json networks, Json problem = Json::object()) {
  Json p = {{"name", "C"}, {"type", "cpp"}, {"network", "streets"}};
  // Entries of `problem` replace the defaults, so {"network", nullptr} takes the network away
  // again.
  for (const auto& [key, value] : problem.items()) p[key] = value;
  return {{"units", {{"distance", "km"}, {"time", "min"}}},
          {"nodes", {node("9", "Nine", 0, 0), node("10", "", 0, 0.5), node("X", "Extra", 0, 1)}},
          {"networks", networks},
          {"problems", {p}}};
}

class Cpp : public testing::RoutingTest {};

TEST_F(Cpp, itemHoldsTheEdgesByPositionWithUnroundedWeights) {
  // A two-way edge, a one-way edge against it and a loop at "10": 500 m give 0.5 km each, the loop
  // gives 0.
  load(postScenario(streets({{{"from", "9"}, {"to", "10"}},
                             {{"from", "10"}, {"to", "9"}, {"directed", true}},
                             {{"from", "10"}, {"to", "10"}}})));
  const Json item = prepare("C");
  // "10" sorts before "9": position 0 and the default start.
  EXPECT_EQ(item, Json::parse(R"({"type": "cpp", "edges": [[1, 0], [0, 1], [0, 0]],
      "edgeWeights": [0.5, 0.5, 0.0], "edgeTypes": [1, 0, 1], "startNode": 0})"));
  EXPECT_EQ(backend.payloads.size(), 1u);
  EXPECT_EQ(solver->finish({{"status", "noSolution"}, {"message", "No solution has been found"}})["valueUnit"], "km");

  // The single edge overrides the directed network, hence type 1. Start "9" sorts second, hence
  // position 1, and 50 / 60 gives the unrounded weight.
  load(postScenario(streets({{{"from", "9"}, {"to", "10"}, {"directed", false}}}, true),
                    {{"parameters", {{"matrixMode", "times"}, {"startNode", "9"}, {"maxSolvingTime", 20}}}}));
  EXPECT_EQ(prepare("C"), Json::parse(R"({"type": "cpp", "edges": [[1, 0]], "edgeWeights": [0.8333333333333334],
      "edgeTypes": [1], "startNode": 1, "maxSolvingTime": 20})"));  // 50 s in min
}

TEST_F(Cpp, refusesNetworksWithoutATourOverEveryEdge) {
  const std::string P = "problem C: ";
  // The default start is "10". With `oneWay` it reaches "9" but cannot return; with `back` it
  // cannot even get there.
  const Json oneWay = streets({{{"from", "10"}, {"to", "9"}}}, true);
  const Json back = streets({{{"from", "9"}, {"to", "10"}}}, true);
  struct Case {
    Json scenario;
    std::string message;
  } cases[] = {
      {postScenario(oneWay, {{"network", nullptr}}), P + "cpp needs a network"},
      {postScenario(oneWay), P + "no way from Nine back to the start 10 - check the direction of the edges"},
      {postScenario(back), P + "no way from the start 10 to Nine - check the direction of the edges"},
      {postScenario(oneWay, {{"parameters", {{"startNode", "X"}}}}), P + "start Extra is no node of the network"},
      {postScenario(oneWay, {{"parameters", {{"startNode", "Q"}}}}), P + "unknown or inactive startNode Q"},
      {postScenario(oneWay, {{"parameters", {{"startNode", nullptr}}}}), P + "unknown or inactive startNode None"},
      {postScenario(streets({{{"from", "9"}, {"to", "Z"}}})), ""},  // filled below: an inactive end
      {postScenario(streets(Json::array())), "matrix: no coordinates available"},
  };
  // Addressed by position: a case inserted before the seventh entry must shift both indices.
  cases[6].scenario["nodes"].push_back(node("Z", "Zed", 1, 1, {{"active", false}}));
  cases[6].message = P + "unknown or inactive node of the network Z";
  for (const Case& c : cases) {
    backend.payloads.clear();
    load(c.scenario);
    EXPECT_EQ(failure("C"), c.message);
  }
  load(postScenario(oneWay, {{"network", nullptr}}));
  backend.payloads.clear();
  failure("C");
  EXPECT_TRUE(backend.payloads.empty());  // refused before any matrix request
}

TEST_F(Cpp, eulerTourBecomesLegsEdgeUsagesAndSummary) {
  // Two parallel edges A -> B of weights 5 and 3, a two-way edge B - C, a one-way edge C -> A.
  CppMapping m;
  m.ids = {"A", "B", "C"};
  m.edgeEnds = {{"A", "B"}, {"A", "B"}, {"B", "C"}, {"C", "A"}};
  m.edges = {{0, 1}, {0, 1}, {1, 2}, {2, 0}};
  m.types = {0, 0, 1, 0};
  m.weights = {5.0, 3.0, 2.5, 4.0};
  // The tour visits A B C B A B C A. The answer's own objVal of 99 must not show up; the legs are
  // summed instead.
  const Json out =
      mapCppResults(m, {{"objVal", 99}, {"eulerTour", {0, 1, 2, 1, 0, 1, 2, 0}}, {"edgeUsages", {1, 2, 3, 1}}});
  EXPECT_EQ(out["objVal"], 3.0 + 2.5 + 2.5 + 0 + 3.0 + 2.5 + 4.0);
  const Json& legs = out["routes"][0]["legs"];
  EXPECT_EQ(legs[0], Json::parse(R"({"from": "A", "to": "B", "value": 3.0})"));  // the smaller parallel edge
  EXPECT_EQ(legs[2]["value"], 2.5);                                              // a two-way edge backwards
  EXPECT_EQ(legs[3], Json::parse(R"({"from": "B", "to": "A", "value": 0})"));    // against a one-way edge
  EXPECT_EQ(out["routes"][0]["nodes"], Json::parse(R"(["A", "B", "C", "B", "A", "B", "C", "A"])"));
  // `value` is the weight of one traversal, not multiplied by the three usages.
  EXPECT_EQ(out["edges"][2], Json::parse(R"({"from": "B", "to": "C", "usages": 3, "value": 2.5})"));
  // The edges once each make 5 + 3 + 2.5 + 4 = 14.5, so 17.5 leaves 3.0 extra; 7 usages over 4
  // edges are 3 repeats.
  EXPECT_EQ(out["summary"], Json::parse(R"({"tourLength": 17.5, "edgesLength": 14.5, "extraLength": 3.0,
      "nrOfEdges": 4, "nrOfRepeats": 3})"));

  const Json none = mapCppResults({}, {{"eulerTour", Json::array()}, {"edgeUsages", Json::array()}});
  EXPECT_EQ(none["summary"], Json::parse(R"({"tourLength": 0, "edgesLength": 0, "extraLength": 0,
      "nrOfEdges": 0, "nrOfRepeats": 0})"));
}

TEST_F(Cpp, solutionDocumentTakesTheTourLengthAsObjective) {
  load(postScenario(streets({{{"from", "9"}, {"to", "10"}}})));
  prepare("C");
  // The 0.5 km edge is walked out and back: 1.0 in total, 0.5 of it extra. The solver's 1000
  // survives only under "native".
  const Json doc = finish({{"objVal", 1000}, {"solvingTime", 0.2}, {"eulerTour", {0, 1, 0}}, {"edgeUsages", {2}}});
  EXPECT_EQ(doc["results"]["objVal"], 1.0);
  EXPECT_EQ(doc["results"]["summary"]["extraLength"], 0.5);
  EXPECT_EQ(doc["results"]["native"]["objVal"], 1000);
}

}  // namespace
}  // namespace carvantaCore
