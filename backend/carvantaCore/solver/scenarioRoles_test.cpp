// Roles, required quantities, node look-up, solver options, cost factors and warnings.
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
using testing::Probe;
using testing::readScenario;

// Keeps order and repeats, so the tests can check the order of a role's nodes as well.
std::vector<std::string> idsOf(const ScenarioSolver::NodeList& list) {
  std::vector<std::string> ids;
  for (const auto* node : list) ids.push_back((*node)["id"].get<std::string>());
  return ids;
}

// The solver is declared after the scenario and the backend, so it is destroyed before them.
class Roles : public ::testing::Test {
 protected:
  // Builds a new scenario and solver each time. Node lists hold pointers to nodes, so tests fetch
  // them again after each call.
  void use(const std::string& nodesText, const std::string& type = "tpp", const std::string& parameters = "{}") {
    scenario = readScenario(R"({"id": "S", "nodes": )" + nodesText + R"(, "problems": [{"name": "P1", "type": ")" +
                            type + R"(", "parameters": )" + parameters + "}]}");
    solver = std::make_unique<Probe>(scenario, backend);
    solver->setup_(*scenario->problems().at(0), nullptr);
  }
  Scenario::Ptr scenario;
  FakeBackend backend;
  std::unique_ptr<Probe> solver;
};

// D1 is a customer but inactive, and S1 and C1 have two roles each, so a role must be found at any
// place in the list.
const char* kNodes = R"([
  {"id": "S1", "coordinates": [0, 0], "roles": ["supplier", "depot"]},
  {"id": "D1", "coordinates": [1, 0], "roles": ["customer"], "active": false},
  {"id": "C1", "coordinates": [2, 0], "roles": ["customer", "candidate"]},
  {"id": "C2", "coordinates": [3, 0], "roles": ["customer"]}])";

TEST_F(Roles, ActiveNodesOfTheResolvedRole) {
  // Only the slot sources is mapped here; destinations has no entry.
  use(kNodes, "tpp", R"({"roles": {"sources": "depot"}})");
  EXPECT_THAT(idsOf(solver->role_("sources", "supplier")), ElementsAre("S1"));
  // No entry for the slot: the default role; inactive nodes never count.
  EXPECT_THAT(idsOf(solver->role_("destinations", "customer")), ElementsAre("C1", "C2"));
  // No node has the role pickup, and a default role that finds nothing fails as well.
  EXPECT_EQ(failureOf([&] { solver->role_("destinations", "pickup"); }),
            "problem P1: no active nodes with role pickup");

  // A mapped role without nodes fails. It does not fall back to the default supplier, although S1
  // would fit it.
  use(kNodes, "tpp", R"({"roles": {"sources": "transit"}})");
  EXPECT_EQ(failureOf([&] { solver->role_("sources", "supplier"); }), "problem P1: no active nodes with role transit");
  // An empty roles object is the same as no mapping.
  use(kNodes, "tpp", R"({"roles": {}})");
  EXPECT_THAT(idsOf(solver->role_("sources", "supplier")), ElementsAre("S1"));
}

// The seven nodes have no demand. Only N1 has a name, so it is labelled with name and id, the
// others with the id alone.
TEST_F(Roles, RequiredQuantities) {
  std::string nodes = "[";
  for (int i = 1; i <= 7; ++i)
    nodes += std::string(i > 1 ? ", " : "") + R"({"id": "N)" + std::to_string(i) + R"(", "coordinates": [0, 0])" +
             (i == 1 ? R"(, "name": "Berlin")" : "") + "}";
  use(nodes + "]");
  const auto all = solver->nodesOf({"N1", "N2", "N3", "N4", "N5", "N6", "N7"});
  EXPECT_EQ(failureOf([&] { solver->required_(all, "demand", "demand"); }),
            "problem P1: demand missing at Berlin (N1), N2, N3, N4, N5 and 2 more");
  // Five is the longest list without a rest, and six is the first that ends in "and 1 more".
  const ScenarioSolver::NodeList five(all.begin(), all.begin() + 5), six(all.begin(), all.begin() + 6);
  EXPECT_EQ(failureOf([&] { solver->required_(five, "demand", "demand"); }),
            "problem P1: demand missing at Berlin (N1), N2, N3, N4, N5");
  EXPECT_EQ(failureOf([&] { solver->required_(six, "demand", "demand"); }),
            "problem P1: demand missing at Berlin (N1), N2, N3, N4, N5 and 1 more");

  // A supply of 0 is a given quantity, while "M" is no number and counts as missing. The empty
  // name of A must not matter either.
  use(R"([{"id": "A", "coordinates": [0, 0], "supply": 0, "name": ""}, {"id": "B", "coordinates": [0, 0], "supply": "M"},
          {"id": "C", "coordinates": [0, 0], "supply": 2.5}])");
  // The text "no failure" stands for a call that threw nothing.
  EXPECT_EQ(failureOf([&] { solver->required_(solver->nodesOf({"A", "C"}), "supply", "supply"); }), "no failure");
  EXPECT_EQ(failureOf([&] {
              solver->required_(solver->nodesOf({"A", "B"}), "supply", "supply");
            }),
            "problem P1: supply missing at B");
}

// C2 is found under the name depot though it is a customer, since the name only words the message.
// The inactive D1 and the unknown Z9 fail alike.
TEST_F(Roles, NodeLookUp) {
  use(kNodes);
  EXPECT_EQ((solver->node_("C2", "depot"))["id"], "C2");
  EXPECT_EQ(failureOf([&] { solver->node_("D1", "depot"); }), "problem P1: unknown or inactive depot D1");
  EXPECT_EQ(failureOf([&] { solver->node_("Z9", "startNode"); }), "problem P1: unknown or inactive startNode Z9");
}

// Options that are not set still appear, with null.
TEST_F(Roles, SolverOptions) {
  use(kNodes);
  EXPECT_EQ(solver->common_(), parseJson(R"({"maxSolvingTime": null, "mipGap": null})"));
  use(kNodes, "tpp", R"({"mipGap": 0.05, "maxSolvingTime": 60})");
  EXPECT_EQ(solver->common_(), parseJson(R"({"maxSolvingTime": 60, "mipGap": 0.05})"));
}

// A gives no costFactor and counts as 1, C says 1 itself, and only B has another factor.
TEST_F(Roles, CostFactorsOfTheColumns) {
  use(R"([{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [0, 0], "costFactor": 2},
          {"id": "C", "coordinates": [0, 0], "costFactor": 1}])");
  const Json matrix = parseJson(R"([[1, "M", 3], [4.5, 5, "M"]])");
  // All these factors are 1, so the matrix must come back as it is.
  const auto plainCols = solver->nodesOf({"A", "C", "A"});
  const auto cols = solver->nodesOf({"A", "B", "C"});
  EXPECT_EQ(solver->costFactors_(matrix, plainCols, "distances"), matrix);
  // Durations keep their values even though the column of B has factor 2.
  EXPECT_EQ(solver->costFactors_(matrix, cols, "times"), matrix);
  // Only the second column changes: 5 * 2 = 10.0, and "M" stays "M". The columns with factor 1 are
  // multiplied too, which leaves their values equal.
  EXPECT_EQ(solver->costFactors_(matrix, cols, "costs"), parseJson(R"([[1.0, "M", 3.0], [4.5, 10.0, "M"]])"));
}

TEST_F(Roles, IgnoredAttributesWarnOncePerAttribute) {
  // fixed differs from its default at two nodes and gives one warning. The costFactor 1 and the
  // assignedTo null equal their defaults and give none.
  use(R"([{"id": "A", "coordinates": [0, 0], "fixed": true, "costFactor": 1},
          {"id": "B", "coordinates": [0, 0], "fixed": true},
          {"id": "C", "coordinates": [0, 0], "assignedTo": null}])",
      "pcentre");
  solver->warnIgnored_(solver->nodesOf({"A", "B", "C"}), {"costFactor", "fixed", "assignedTo"});
  EXPECT_EQ(solver->warnings, parseJson(R"(["fixed is not supported by pcentre and is ignored"])"));
  EXPECT_EQ(solver->warningCodes, parseJson(R"([{"code": "ignored", "attribute": "fixed", "type": "pcentre"}])"));

  // The given fields stand beside the code in the same object.
  solver->warn_("unreachable", "node B cannot be reached", {{"node", "B"}, {"from", "A"}});
  EXPECT_EQ(solver->warningCodes.back(), parseJson(R"({"code": "unreachable", "node": "B", "from": "A"})"));
  // Each warning has its text and its code, so the two lists must stay equally long.
  EXPECT_EQ(solver->warnings.size(), solver->warningCodes.size());
}

TEST(ModuleFunctions, UnlimitedAndUtilization) {
  // 0 is a limit like other numbers, and only the capital "M" means none.
  EXPECT_FALSE(unlimited(0));
  EXPECT_FALSE(unlimited("m"));
  EXPECT_TRUE(unlimited("M"));
  EXPECT_TRUE(unlimited(nullptr));
  EXPECT_EQ(utilization(5, 20), parseJson(R"({"capacity": 20, "utilization": 0.25})"));
  // Neither a missing limit nor a zero or negative capacity has a ratio, so all four give an empty
  // object.
  for (const char* none : {R"("M")", "null", "0", "-3"})
    EXPECT_EQ(utilization(5, parseJson(none)), Json::object()) << none;
}

}  // namespace
}  // namespace carvantaCore
