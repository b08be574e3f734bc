/*
 * Exercises the public MinCostFlow, which takes unbalanced totals, node capacities and parallel
 * edges and reports results for the caller's own nodes and edges. Each solved case is small enough
 * to check by hand, and the objective is compared with transport costs plus shortage costs where
 * demand stays unmet. The refusal cases construct the object only, as bad input is rejected before
 * any solve.
 */
#include "pyCarvanta/nwf/minCostFlow.h"

#include <gmock/gmock.h>

#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;

using MinCostFlowTest = FlowRunTest;

// Before a solve the flow lists are empty, while the usages already hold one 0 per edge.
TEST_F(MinCostFlowTest, DefaultsAndResultsBeforeASolve) {
  MinCostFlow flow(Json::parse("[[0, 1]]"), Json::parse("[1]"), Json::parse("[3, 0]"));
  EXPECT_FALSE(flow.isFixedCosts());
  EXPECT_EQ(flow.model().modraFile(), "minCostFlow.modra");
  EXPECT_EQ(flow.model().maxSolvingTime(), 10);
  EXPECT_EQ(flow.getFlows(), Json::array());
  EXPECT_EQ(flow.getNodeFlows(), Json::array());
  EXPECT_EQ(flow.getUnusedSupplies(), Json::array());
  EXPECT_EQ(flow.getUnmetDemands(), Json::array());
  EXPECT_EQ(flow.getShortageCosts(), 0);
  EXPECT_EQ(flow.getVarCosts(), 0);
  EXPECT_EQ(flow.getUsages(), Json::parse("[0]"));
  EXPECT_EQ(flow.getObjValue(), 0);
  // balance "auto": the 3 units stay at node 0
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  EXPECT_EQ(flow.getFlows(), Json::parse("[0]"));
  EXPECT_EQ(flow.getUnusedSupplies(), Json::parse("[3, 0]"));
}

// Demand exceeds supply by 10 - 7 = 3. Leaving the 3 units open at node 1 costs 3 x 1, at node 2
// it would cost 3 x 100.
TEST_F(MinCostFlowTest, UnmetDemandGoesWhereShortageIsCheap) {
  // one source of 7, two sinks of 5 at equal transport costs, shortage costs 1 and 100
  MinCostFlow flow(Json::parse("[[0, 1], [0, 2]]"), Json::parse("[2, 2]"), Json::parse("[7, 0, 0]"),
                   {.demands = Json::parse("[0, 5, 5]"), .shortageCosts = Json::parse("[0, 1, 100]")});
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  EXPECT_EQ(flow.getUnmetDemands(), Json::parse("[0, 3.0, 0]"));
  EXPECT_DOUBLE_EQ(num(flow.getShortageCosts()), 3);
  // All 7 units travel at cost 2; with the shortage of 3 the objective is 17.
  EXPECT_DOUBLE_EQ(num(flow.getVarCosts()), 14);
  EXPECT_DOUBLE_EQ(num(flow.getObjValue()), num(flow.getVarCosts()) + 3);
  EXPECT_EQ(flow.getFlows().size(), 2u);
  // A node's flow is what passes it: the 7 sent out by node 0, and what arrives at nodes 1 and 2.
  EXPECT_EQ(flow.getNodeFlows(), Json::parse("[7, 2.0, 5.0]"));
  // Under "exact" the totals must agree.
  EXPECT_EQ(refusal([] {
              MinCostFlow(Json::parse("[[0, 1], [0, 2]]"), Json::parse("[2, 2]"), Json::parse("[7, 0, 0]"),
                          {.demands = Json::parse("[0, 5, 5]"), .balance = "exact"});
            }),
            "Carvanta error: Total supply 7 unequal to total demand 10 - add a dummy node to balance the problem");
}

// The way over node 1 costs 2 per unit and takes 5, the direct edge takes the other 3 at 10 each.
TEST_F(MinCostFlowTest, NodeCapacityLimitsTheThroughput) {
  // 8 could pass node 1, its capacity lets 5 through; the rest takes the dearer edge
  MinCostFlow flow(Json::parse("[[0, 1], [1, 2], [0, 2]]"), Json::parse("[1, 1, 10]"), Json::parse("[8, 0, 0]"),
                   {.demands = Json::parse("[0, 0, 8]"), .nodeMaxCaps = Json::parse("[null, 5, null]")});
  // Only node 1 has a capacity, so it is the only node listed as split.
  EXPECT_EQ(flow.extension().split, (std::vector<std::int64_t>{1}));
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  EXPECT_EQ(flow.getFlows(), Json::parse("[5.0, 5.0, 3.0]"));
  EXPECT_EQ(flow.getNodeFlows(), Json::parse("[8, 5.0, 8.0]"));
  // Three usages for the three edges passed in: nothing added for the split shows up here.
  EXPECT_EQ(flow.getUsages().size(), 3u);
}

// The direct edge costs 4 x 1 + 10 = 14, the detour over node 2 costs 4 x 2 = 8. Supply is 2 short
// of the demand of 6, which adds 2 x 50 to the objective.
TEST_F(MinCostFlowTest, FixedCostsOfTheCallersEdges) {
  MinCostFlow flow(Json::parse("[[0, 1], [0, 2], [2, 1]]"), Json::parse("[1, 1, 1]"), Json::parse("[4, 0, 0]"),
                   {.demands = Json::parse("[0, 6, 0]"),
                    .fixedCosts = Json::parse("[10, 0, 0]"),
                    .shortageCosts = Json::parse("[0, 50, 0]")});
  EXPECT_TRUE(flow.isFixedCosts());
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  EXPECT_EQ(flow.getUsages(), Json::parse("[0, 1, 1]"));
  EXPECT_EQ(flow.getFixedCosts(), 0);
  EXPECT_DOUBLE_EQ(num(flow.getVarCosts()), 8);
  EXPECT_DOUBLE_EQ(num(flow.getObjValue()), 8 + 2 * 50);
}

// Both edges share the pair [0, 1], so results can only be told apart by position: the cheaper one
// fills up to its limit of 4, the other takes the remaining 2 at cost 3. Node 1 still reports the
// sum of 6.
TEST_F(MinCostFlowTest, ParallelEdgesStayDistinctByPosition) {
  // two edges 0 -> 1 with different costs and limits, and the reverse edge
  MinCostFlow flow(Json::parse("[[0, 1], [0, 1], [1, 0]]"), Json::parse("[1, 3, 1]"), Json::parse("[6, 0]"),
                   {.demands = Json::parse("[0, 6]"),
                    .maxCaps = Json::parse("[4, null, null]"),
                    .fixedCosts = Json::parse("[0, 0, 0]")});
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  EXPECT_EQ(flow.getFlows(), Json::parse("[4.0, 2.0, 0]"));
  EXPECT_EQ(flow.getUsages(), Json::parse("[1, 1, 0]"));
  EXPECT_DOUBLE_EQ(num(flow.getObjValue()), 4 + 6);
  EXPECT_EQ(flow.getNodeFlows(), Json::parse("[6, 6.0]"));
}

// The first input has wrong demands and wrong costs, and the demands are reported. With the
// demands left out, the same costs are the first fault.
TEST_F(MinCostFlowTest, ChecksDemandsBeforeCosts) {
  EXPECT_EQ(refusal([] {
              MinCostFlow(Json::parse("[[0, 1]]"), Json::parse("[1, 2, 3]"), Json::parse("[1, 0]"),
                          {.demands = Json::parse("[1]")});
            }),
            "Carvanta error: Wrong demands - 2 values expected");
  EXPECT_EQ(refusal([] { MinCostFlow(Json::parse("[[0, 1]]"), Json::parse("[1, 2, 3]"), Json::parse("[1, 0]")); }),
            "Carvanta error: Wrong costs - 1 values expected");
  EXPECT_EQ(refusal([] { MinCostFlow(Json::parse("[[0, 1]]"), nullptr, Json::parse("[1, 0]")); }),
            "Carvanta error: Wrong cost <None>");
  // A truth value passes as a number among the supplies.
  EXPECT_EQ(refusal([] { MinCostFlow(Json::parse("[[0, 1]]"), Json::parse("[1]"), Json::parse("[1, true]")); }), "");
}

}  // namespace
}  // namespace pyCarvanta::nwf
