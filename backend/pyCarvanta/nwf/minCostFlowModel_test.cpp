/*
 * Runs MinCostFlowModel on small networks whose optimum can be worked out by hand, and compares
 * flows, usages and costs with it. The two helpers read lastRun(), so the tests also see which
 * parameters and options went to the client, not just the results. Other tests stay at the bound
 * for unlimited capacities, at the order of the input checks and at the refusal of negative
 * cycles, partly without running the solver.
 */
#include "pyCarvanta/nwf/minCostFlowModel.h"

#include <gmock/gmock.h>

#include "pyCarvanta/nwf/negativeCycle.h"
#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;
using ::testing::ElementsAre;

using MinCostFlowModelTest = FlowRunTest;

// Parameter values by name, as the last run handed them over.
Json handed(const ModraFlow& model, const std::string& name) {
  // Gives JSON null when the last run had no parameter of that name, which differs from every list
  // the tests expect.
  for (const auto& p : model.lastRun().parameters)
    if (p->name() == name) return p->values();
  return nullptr;
}

// Keeps the order in which solve() defined the parameters, so the tests can pin that order too.
std::vector<std::string> parameterNames(const ModraFlow& model) {
  std::vector<std::string> names;
  for (const auto& p : model.lastRun().parameters) names.push_back(p->name());
  return names;
}

// Node 0 sends out 5 units, of which node 1 keeps 2 and node 2 takes 3. The way over node 1 costs
// 1 + 1 = 2 per unit against 5 on the direct edge, so the direct edge stays empty.
TEST_F(MinCostFlowModelTest, LinearProgramWithTheBoundForUnlimitedCapacities) {
  MinCostFlowModel model(Json::parse("[[0, 1], [0, 2], [1, 2]]"), Json::parse("[1, 5, 1]"), Json::parse("[5, 0, 0]"),
                         Json::parse("[0, 2, 3]"), nullptr, nullptr, 10, nullptr, 0.05, &log);
  EXPECT_FALSE(model.isFixedCosts());
  EXPECT_EQ(model.modraFile(), "minCostFlow.modra");
  model.solve();
  ASSERT_TRUE(model.isSolution()) << model.getMessage();
  EXPECT_THAT(parameterNames(model), ElementsAre("c", "minKap", "maxKap", "a", "b"));
  // No capacity is given, so each of the three edges gets the bound: total supply 5 plus minimal
  // capacities 0.
  EXPECT_EQ(handed(model, "maxKap"), Json::parse("[5, 5, 5]"));
  // The two options are the solver choice and the time limit; the gap of 0.05 passed above is
  // dropped.
  EXPECT_EQ(model.lastRun().options.size(), 2u);  // no gap option without fixed costs
  EXPECT_THAT(log.lines, ElementsAre("info|pyCarvanta.nwf|    ... solving min cost flow problem"));
  // 5 units at cost 1 on the first edge and 3 units at cost 1 on the last.
  EXPECT_DOUBLE_EQ(num(model.getObjValue()), 5 + 3);
  EXPECT_EQ(model.getFlows(), Json::parse("[5.0, 0, 3.0]"));
  EXPECT_EQ(model.getUsages(), Json::parse("[1, 0, 1]"));
  EXPECT_DOUBLE_EQ(num(model.getVarCosts()), 8);
  EXPECT_EQ(model.getFixedCosts(), 0);
}

// The bound is 5 + 2 = 7 and replaces only the null capacity; the finite 3 is below it and stays.
TEST_F(MinCostFlowModelTest, MinimalCapacitiesEnterTheBound) {
  MinCostFlowModel model(Json::parse("[[0, 1], [1, 2]]"), Json::parse("[1, 1]"), Json::parse("[5, 0, 0]"),
                         Json::parse("[0, 0, 5]"), Json::parse("[2, 0]"), Json::parse(R"([null, 3])"));
  EXPECT_EQ(model.capacityBound(), 7);
  EXPECT_EQ(model.capacities_(model.capacityBound()), Json::parse("[7, 3]"));
  model.solve();
  EXPECT_FALSE(model.isSolution());  // 5 units cannot pass an edge of 3
  // After a run without a solution solve() returns before readUsages(), so these are still the
  // zeros set by the constructor.
  EXPECT_EQ(model.getUsages(), Json::parse("[0, 0]"));
  EXPECT_EQ(model.getVarCosts(), 0);
}

// A capacity above the bound goes to the model as the bound, but only where the bound holds every
// flow: a negative supply lets more than the total supply leave a node.
TEST_F(MinCostFlowModelTest, CapacitiesAboveTheBoundBecomeTheBoundWhereItHoldsEveryFlow) {
  // In the first row 1e9 is cut to the total supply of 5. In the second the supplies sum to 3, but
  // edge 0 -> 1 must carry 5 (2 end at node 1, 3 go on), so cutting to 3 would make a solvable
  // problem infeasible; 1e9 is passed on unchanged.
  const struct {
    const char* supplies;
    const char* demands;
    const char* capacities;
  } rows[] = {{"[5, 0, 0]", "[0, 0, 5]", "[5, 3]"}, {"[5, -2, 0]", "[0, 0, 3]", "[1000000000.0, 3]"}};
  for (const auto& row : rows) {
    MinCostFlowModel model(Json::parse("[[0, 1], [1, 2]]"), Json::parse("[1, 1]"), Json::parse(row.supplies),
                           Json::parse(row.demands), nullptr, Json::parse("[1e9, 3]"));
    EXPECT_EQ(model.capacities_(model.capacityBound(), model.boundLimitsEveryFlow()), Json::parse(row.capacities))
        << row.supplies;
  }
}

// The direct edge would cost 4 x 1 + 8 = 12, the way over node 2 costs 4 x 2 = 8.
TEST_F(MinCostFlowModelTest, FixedCostsGiveTheMixedIntegerProgramAndItsUsages) {
  // 0 -> 1 directly (fixed 8) or over node 2 (fixed 0 + 0); the edge 2 -> 0 with
  // a negative fixed cost is opened without flow, but only positive fixed costs count.
  MinCostFlowModel model(Json::parse("[[0, 1], [0, 2], [2, 1], [2, 0]]"), Json::parse("[1, 1, 1, 0]"),
                         Json::parse("[4, 0, 0]"), Json::parse("[0, 4, 0]"), nullptr, nullptr, 10,
                         Json::parse("[8, 0, 0, -1]"), 0.001, &log);
  EXPECT_TRUE(model.isFixedCosts());
  EXPECT_EQ(model.modraFile(), "minCostFlowFixed.modra");
  model.solve();
  ASSERT_TRUE(model.isSolution()) << model.getMessage();
  EXPECT_THAT(parameterNames(model), ElementsAre("c", "minKap", "maxKap", "a", "b", "F"));
  // run_() appends the gap last, after the solver and the time limit.
  EXPECT_EQ(model.lastRun().options.back(), "-opt highs mip_rel_gap=0.001");
  EXPECT_THAT(log.lines, ElementsAre("info|pyCarvanta.nwf|    ... solving min cost flow problem with fixed costs"));
  EXPECT_EQ(model.getUsages(), Json::parse("[0, 1, 1, 0]"));
  // The opened edge 2 -> 0 lowers the objective by 1 although its usage is reported as 0. With
  // such an edge the objective is therefore not the sum of getVarCosts() and getFixedCosts(), here
  // 8 + 0.
  EXPECT_DOUBLE_EQ(num(model.getObjValue()), 8 - 1);
  EXPECT_DOUBLE_EQ(num(model.getVarCosts()), 8);
  EXPECT_EQ(model.getFixedCosts(), 0);
}

// The file is chosen by whether fixed costs are given, not by their values. The usage of 1 comes
// from the flow of 3 alone.
TEST_F(MinCostFlowModelTest, FixedCostsOfZerosStillUseTheMixedIntegerFile) {
  MinCostFlowModel model(Json::parse("[[0, 1]]"), Json::parse("[2]"), Json::parse("[3, 0]"), Json::parse("[0, 3]"),
                         nullptr, nullptr, 10, Json::parse("[0]"));
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_EQ(model.modraFile(), "minCostFlowFixed.modra");
  EXPECT_EQ(handed(model, "F"), Json::parse("[0]"));
  EXPECT_EQ(model.getUsages(), Json::parse("[1]"));
}

// Edge 0 -> 1 carries all 4 units and edge 1 -> 2 the 1.5 left after node 1 takes 2.5, so 4 x 2 +
// 1.5 x 3 = 12.5.
TEST_F(MinCostFlowModelTest, VariableCostsOfRealFlows) {
  MinCostFlowModel model(Json::parse("[[0, 1], [1, 2]]"), Json::parse("[2, 3]"), Json::parse("[4, 0, 0]"),
                         Json::parse("[0, 2.5, 1.5]"));
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_DOUBLE_EQ(num(model.getVarCosts()), 12.5);
}

// Some rows would also fail a later check, which shows the order: supplies [10] give one node, so
// edge [0, 1] is out of range as well, but the balance is reported first. An empty message means
// the input is accepted, as for totals that differ by just 1e-10.
TEST_F(MinCostFlowModelTest, InputChecksInTheirOrder) {
  struct Case {
    const char* edges;
    const char* costs;
    const char* supplies;
    Json demands, minCaps, maxCaps, time, fixed, gap;
    const char* message;
  };
  // Stands for an argument that is not given.
  const Json no = nullptr;
  const std::vector<Case> cases = {
      {"[[0, 1]]", "[1]", "null", no, no, no, 10, no, 0.001, "Carvanta error: Wrong vector "},
      {"[[0, 1]]", "[1]", R"([1, "a"])", no, no, no, 10, no, 0.001,
       "Carvanta error: Wrong vector, Contains more than just numbers."},
      {"[[0, 1]]", "[1]", "[1, 1]", Json::parse("[1]"), no, no, 10, no, 0.001,
       "Carvanta error: Wrong demands - 2 values expected"},
      {"[[0, 1]]", "[1]", "[1, 1]", Json::parse(R"([1, "x"])"), no, no, 10, no, 0.001,
       "Carvanta error: Wrong demand <x>"},
      {"[[0, 1]]", "[1]", "[10]", no, no, no, 10, no, 0.001,
       "Carvanta error: Total supply 10 unequal to total demand 0 - add a dummy node to balance the problem"},
      {"[[0, 1]]", "[1]", "[1, 0]", Json::parse("[0, 1.0000000001]"), no, no, 10, no, 0.001, ""},
      {"[[0, 2]]", "[1]", "[1, 0]", Json::parse("[0, 1]"), no, no, 10, no, 0.001, "Carvanta error: Wrong edges [0, 2]"},
      {"[[0, 1]]", "[1]", "[1, 0]", Json::parse("[0, 1]"), no, no, 10, Json::parse("[0]"), 0,
       "Carvanta error: Wrong mipGap: 0"},
      {"[[0, 1]]", "[1]", "[1, 0]", Json::parse("[0, 1]"), no, no, 10, no, 0, ""},  // gap unused without fixed costs
      {"[[0, 1]]", "[1]", "[1, 0]", Json::parse("[0, 1]"), Json::parse(R"(["M"])"), no, 10, no, 0.001,
       "Carvanta error: Wrong minimal capacity <M>"},
      {"[[0, 1]]", "null", "[1, 0]", Json::parse("[0, 1]"), no, no, 10, no, 0.001, "Carvanta error: Wrong cost <None>"},
      {"[[0, 1]]", "[1, 2]", "[1, 0]", Json::parse("[0, 1]"), no, no, 10, no, 0.001,
       "Carvanta error: Wrong costs - 1 values expected"},
      {"[[0, 1]]", "[1]", "[1, 0]", Json::parse("[0, 1]"), no, no, 10, Json::parse(R"(["a"])"), 0.001,
       "Carvanta error: Wrong fixed cost <a>"},
  };
  // Only the constructor runs here, so each message comes from the input checks and not from a
  // solve.
  for (const Case& c : cases)
    EXPECT_EQ(refusal([&] {
                MinCostFlowModel(base::parseJson(c.edges), base::parseJson(c.costs), base::parseJson(c.supplies),
                                 c.demands, c.minCaps, c.maxCaps, c.time, c.fixed, c.gap);
              }),
              c.message)
        << c.supplies << " " << c.costs;
}

// The cycle 1 -> 2 -> 1 costs -3 + 1 = -2 per round and has no limit, so the cost could fall
// forever. The check comes before run_(), hence no run folder is left or even created.
TEST_F(MinCostFlowModelTest, ANegativeCycleOfUnlimitedEdgesIsRefusedBeforeTheRun) {
  MinCostFlowModel model(Json::parse("[[0, 1], [1, 2], [2, 1]]"), Json::parse("[1, -3, 1]"), Json::parse("[2, 0, 0]"),
                         Json::parse("[0, 2, 0]"), nullptr, nullptr, 10, nullptr, 0.001, &log);
  EXPECT_EQ(refusal([&] { model.solve(); }), kNegativeCycleMessage);
  EXPECT_FALSE(model.isSolution());
  EXPECT_EQ(runFolders(), 0);
  // A limit on one edge of the cycle bounds it: the flow goes round it 4
  // times, more than the total supply of 2 that bounds the unlimited edges
  // without negative costs.
  MinCostFlowModel bounded(Json::parse("[[0, 1], [1, 2], [2, 1]]"), Json::parse("[1, -3, 1]"), Json::parse("[2, 0, 0]"),
                           Json::parse("[0, 2, 0]"), nullptr, Json::parse(R"([null, "M", 4])"));
  // The null and the "M" are both unlimited; only the 4 is added to the supply of 2, because a
  // cost is negative.
  EXPECT_EQ(bounded.capacityBound(), 2 + 4);
  bounded.solve();
  ASSERT_TRUE(bounded.isSolution());
  // 2 units on 0 -> 1 at 1, then 4 rounds with -3 out and 1 back: 2 - 12 + 4 = -6.
  EXPECT_DOUBLE_EQ(num(bounded.getObjValue()), 2 - 3 * 4 + 4);
}

}  // namespace
}  // namespace pyCarvanta::nwf
