// Matrices restricted to a network's edges or computed as shortest ways through it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "carvantaCore/solver/scenario.h"
#include "carvantaCore/solver/scenarioTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::parseJson;
using ::testing::ElementsAre;
using testing::failureOf;
using testing::FakeBackend;
using ::testing::IsEmpty;
using testing::Probe;
using testing::readScenario;

// Points 1 km apart per unit of |dlat| + |dlon| (FakeBackend); units km.
const char* kSquare = R"([{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [1, 0]},
                          {"id": "C", "coordinates": [0, 1]}, {"id": "D", "coordinates": [1, 1]},
                          {"id": "E", "coordinates": [5, 5]}])";

class Networks : public ::testing::Test {
 protected:
  // A scenario of these nodes with the network "net" and one problem P of the kind
  // on it; networkMode: empty for none.
  Probe& use(const std::string& edges, const std::string& type, const std::string& networkMode,
             const std::string& nodesText = kSquare, bool directed = false) {
    const std::string mode = networkMode.empty() ? "" : R"(, "networkMode": ")" + networkMode + R"(")";
    scenario =
        readScenario(R"({"id": "S", "nodes": )" + nodesText + R"(, "networks": {"net": {"directed": )" +
                     (directed ? "true" : "false") + R"(, "edges": )" + edges +
                     R"(}}, "problems": [{"name": "P", "type": ")" + type + R"(", "network": "net")" + mode + "}]}");
    solver = std::make_unique<Probe>(scenario, backend);
    solver->setup_(*scenario->problems().at(0), nullptr);
    return *solver;
  }
  Json matrixOf(const std::vector<std::string>& rows, const std::vector<std::string>& cols) {
    return solver->matrix_(solver->nodesOf(rows), solver->nodesOf(cols), "distances");
  }
  Scenario::Ptr scenario;
  FakeBackend backend;
  std::unique_ptr<Probe> solver;
};

TEST_F(Networks, WithoutANetworkEveryPairHasItsValue) {
  scenario = readScenario(std::string(R"({"id": "S", "nodes": )") + kSquare +
                          R"(, "problems": [{"name": "P", "type": "tpp"}]})");
  solver = std::make_unique<Probe>(scenario, backend);
  solver->setup_(*scenario->problems().at(0), nullptr);
  EXPECT_EQ(matrixOf({"A", "B"}, {"A", "D"}), parseJson("[[0.0, 2.0], [1.0, 1.0]]"));
  EXPECT_EQ(backend.payloads.size(), 1u);
}

TEST_F(Networks, EdgesModeAllowsOnlyJoinedPairs) {
  use(R"([{"from": "A", "to": "B", "directed": true}])", "tpp", "");
  EXPECT_EQ(matrixOf({"A", "B"}, {"A", "B"}), parseJson(R"([["M", 1.0], ["M", "M"]])"));
  EXPECT_EQ(backend.payloads.size(), 1u);  // rows x columns, one request

  // The value of an allowed pair is the service's value between the two nodes in
  // that direction, not a sum along edges.
  backend.skew = [](const Json& a, const Json& b) { return a < b ? 1.0 : 3.0; };
  use(R"([{"from": "A", "to": "B", "directed": null}, {"from": "B", "to": "D"}, {"from": "D", "to": "D"}])", "tsp",
      "edges");
  EXPECT_EQ(matrixOf({"A", "B", "D"}, {"A", "B", "D"}),
            parseJson(R"([["M", 1.0, "M"], [3.0, "M", 1.0], ["M", 3.0, 0.0]])"));
}

TEST_F(Networks, DirectionOfEdgeAndNetwork) {
  // An undirected edge in a directed network joins both ways; a directed one in an
  // undirected network only its own way.
  use(R"([{"from": "A", "to": "B", "directed": false}, {"from": "A", "to": "C"}])", "tpp", "", kSquare, true);
  EXPECT_EQ(matrixOf({"A", "B", "C"}, {"A", "B", "C"}),
            parseJson(R"([["M", 1.0, 1.0], [1.0, "M", "M"], ["M", "M", "M"]])"));
  use(R"([{"from": "A", "to": "B", "directed": true}, {"from": "A", "to": "C"}])", "tpp", "");
  EXPECT_EQ(matrixOf({"A", "B", "C"}, {"A", "B", "C"}),
            parseJson(R"([["M", 1.0, 1.0], ["M", "M", "M"], [1.0, "M", "M"]])"));
}

TEST_F(Networks, ShortestWays) {
  const std::string nodes = R"([{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [1, 0]},
                                {"id": "C", "coordinates": [3, 0]}, {"id": "E", "coordinates": [9, 9]}])";
  use(R"([{"from": "A", "to": "B"}, {"from": "B", "to": "C"}])", "tsp", "", nodes);
  EXPECT_EQ(matrixOf({"A", "C", "E"}, {"A", "C", "E"}), parseJson(R"([[0, 3.0, "M"], [3.0, 0, "M"], ["M", "M", 0]])"));
  EXPECT_THAT(solver->path_("A", "C"), ElementsAre("A", "B", "C"));
  EXPECT_THAT(solver->path_("C", "A"), ElementsAre("C", "B", "A"));
  EXPECT_THAT(solver->path_("A", "A"), ElementsAre("A"));
  // The one request is between the network's nodes in text order, whatever the rows.
  ASSERT_EQ(backend.payloads.size(), 1u);
  EXPECT_EQ(backend.payloads[0]["coordinates"], parseJson("[[0.0, 0.0], [1.0, 0.0], [3.0, 0.0]]"));
}

TEST_F(Networks, UnreachableNodesGetNoPath) {
  use(R"([{"from": "A", "to": "B"}, {"from": "B", "to": "C"}])", "tsp", "", kSquare, true);
  EXPECT_EQ(matrixOf({"A", "C"}, {"A", "C"}), parseJson(R"([[0, 3.0], ["M", 0]])"));
  EXPECT_THAT(solver->path_("A", "C"), ElementsAre("A", "B", "C"));
  // Never the direct connection, as if it were a way through the network.
  EXPECT_THAT(solver->path_("C", "A"), IsEmpty());
  EXPECT_THAT(solver->path_("A", "E"), IsEmpty());
}

TEST_F(Networks, AmongEquallyShortWaysTheFirstFoundStays) {
  use(R"([{"from": "A", "to": "B"}, {"from": "A", "to": "C"}, {"from": "B", "to": "D"}, {"from": "C", "to": "D"}])",
      "tsp", "");
  EXPECT_EQ(matrixOf({"A"}, {"D"}), parseJson("[[2.0]]"));
  // (1, B) leaves the queue before (1, C); the way through C is not strictly shorter.
  EXPECT_THAT(solver->path_("A", "D"), ElementsAre("A", "B", "D"));

  // Equal distances are ordered by the ids as texts: N10 comes before N9.
  const std::string nodes = R"([{"id": "S", "coordinates": [0, 0]}, {"id": "N9", "coordinates": [1, 0]},
                                {"id": "N10", "coordinates": [0, 1]}, {"id": "T", "coordinates": [1, 1]}])";
  use(R"([{"from": "S", "to": "N9"}, {"from": "S", "to": "N10"}, {"from": "N9", "to": "T"}, {"from": "N10", "to": "T"}])",
      "tsp", "", nodes);
  matrixOf({"S", "T"}, {"S", "T"});
  EXPECT_THAT(solver->path_("S", "T"), ElementsAre("S", "N10", "T"));
}

TEST_F(Networks, ReverseArcsTakeTheServicesReverseValue) {
  backend.skew = [](const Json& a, const Json& b) { return a < b ? 1.0 : 2.0; };
  use(R"([{"from": "A", "to": "B"}, {"from": "A", "to": "B"}, {"from": "B", "to": "D", "directed": true}])", "tsp", "");
  const std::vector<Arc> arcs =
      solver->edgeValues_(*solver->s->record().recordMap("networks").at(0).second, "distances");
  std::vector<std::string> described;
  for (const Arc& arc : arcs) described.push_back(arc.tail + ">" + arc.head + "=" + base::formatReal(arc.value));
  // A repeated edge gives one arc; D -> B is no arc.
  EXPECT_THAT(described, ElementsAre("A>B=1.0", "B>A=2.0", "B>D=1.0"));
}

TEST_F(Networks, EveryEdgeEndMustBeAnActiveNode) {
  const std::string nodes = R"([{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [1, 0]},
                                {"id": "Z", "coordinates": [2, 0], "active": false}])";
  use(R"([{"from": "A", "to": "B"}, {"from": "B", "to": "Z"}])", "tsp", "", nodes);
  EXPECT_EQ(failureOf([&] {
              matrixOf({"A", "B"}, {"A", "B"});
            }),
            "problem P: unknown or inactive node of the network Z");
  EXPECT_TRUE(backend.payloads.empty());
}

TEST_F(Networks, ANetworkWithoutEdgesLeadsNowhereWithoutARequest) {
  use("[]", "tsp", "shortestPaths");
  EXPECT_EQ(matrixOf({"A", "B"}, {"A", "B"}), parseJson(R"([[0, "M"], ["M", 0]])"));
  EXPECT_TRUE(backend.payloads.empty());
}

TEST_F(Networks, TheLatestWaysServeThePaths) {
  use(R"([{"from": "A", "to": "B"}, {"from": "B", "to": "D"}])", "tsp", "");
  EXPECT_THAT(solver->path_("A", "D"), IsEmpty());  // no matrix yet
  EXPECT_THAT(solver->path_("A", "A"), ElementsAre("A"));
  matrixOf({"A", "D"}, {"A", "D"});
  EXPECT_THAT(solver->path_("A", "D"), ElementsAre("A", "B", "D"));
  // A later matrix replaces the ways (here in hours: 2 x 100 s).
  EXPECT_NEAR(solver->matrix_(solver->nodesOf({"A"}), solver->nodesOf({"D"}), "times")[0][0].get<double>(),
              200.0 / 3600, 1e-12);
  EXPECT_THAT(solver->path_("D", "A"), ElementsAre("D", "B", "A"));
}

}  // namespace
}  // namespace carvantaCore
