/*
 * Tests the single-source flow model and the public warehouse location class on top of it. Besides
 * optimal costs, the cases check the extended network itself: the numbers given to split and dummy
 * nodes, and which arcs fall under the single-source rule. Expected values can be worked out by
 * hand from the few edges.
 */
#include <gmock/gmock.h>

#include "pyCarvanta/nwf/multiStageModel.h"
#include "pyCarvanta/nwf/multiStageWlp.h"
#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;
using ::testing::ElementsAre;

using MultiStageTest = FlowRunTest;

TEST_F(MultiStageTest, InnerModelDefaultsAndLogLine) {
  MultiStageModel model(Json::parse("[[0, 1], [1, 2]]"), Json::parse("[1, 1]"), Json::parse("[5, 0, 0]"),
                        Json::parse("[0, 0, 5]"), Json::parse("[0, 2]"), nullptr, Json::parse("[0, 0]"), true,
                        Json::array(), nullptr, 60, 0.001, &log);
  EXPECT_EQ(model.modraFile(), "wlpMultiStage.modra");
  EXPECT_EQ(model.ssNodes(), Json::parse("[0]"));
  EXPECT_EQ(model.ssArcs(), Json::parse("[[0, 1]]"));
  // The supply of 5 and the minimal flow of 2 on the second edge add up to 7.
  EXPECT_EQ(model.capacityBound(), 7);
  model.solve();
  ASSERT_TRUE(model.isSolution()) << model.getMessage();
  EXPECT_THAT(
      log.lines,
      ElementsAre("info|pyCarvanta.nwf|    ... solving multi-stage warehouse location problem with single source"));
  EXPECT_EQ(model.getUsages(), Json::parse("[1, 1]"));
}

// Two stages: sources 0 and 1 supply warehouse 2, which supplies warehouse 3 and
// customer 5; warehouse 3 supplies customers 4 and 5.
const Json kEdges = Json::parse("[[0, 2], [1, 2], [2, 3], [2, 5], [3, 4], [3, 5]]");

// Nodes 2 and 3 have opening costs and so become warehouses; the supply of 10 used with these
// options equals the demand 4 + 6.
MultiStageWlpOptions twoStages(bool single) {
  return {.demands = Json::parse("[0, 0, 0, 0, 4, 6]"),
          .nodeFixedCosts = Json::parse("[0, 0, 10, 10, 0, 0]"),
          .nodeMaxCaps = Json::parse("[null, null, null, 8, null, null]"),
          .isSingleSource = single};
}

TEST_F(MultiStageTest, SingleSourceFromWarehouses) {
  // customer 5: 1 a unit from 2, 3 a unit over 3; warehouse 3 holds at most 8
  const Json costs = Json::parse("[1, 1, 1, 1, 1, 3]");
  MultiStageWlp split(kEdges, costs, Json::parse("[5, 5, 0, 0, 0, 0]"), twoStages(false));
  // Warehouses 2 and 3 are split, and their outgoing edges now start at the new nodes 6 and 7. The
  // first two edges start at plain sources and are not listed.
  EXPECT_EQ(split.inner().ssArcs(), Json::parse("[[6, 3], [6, 5], [7, 4], [7, 5]]"));
  EXPECT_EQ(split.inner().ssNodes(), Json::parse("[3, 4, 5]"));
  split.solve();
  ASSERT_TRUE(split.isSolution()) << split.getMessage();
  // Both must open at 10 each: customer 4 is reached only over warehouse 3, and that one only over
  // warehouse 2.
  EXPECT_EQ(split.getOpenNodes(), Json::parse("[null, null, 1, 1, null, null]"));
  EXPECT_EQ(split.getOpeningCosts(), 20);
  MultiStageWlp single(kEdges, costs, Json::parse("[5, 5, 0, 0, 0, 0]"), twoStages(true));
  single.solve();
  ASSERT_TRUE(single.isSolution()) << single.getMessage();
  const Json flows = single.getFlows();
  // Positions 3 and 5 are the edges [2, 5] and [3, 5]. Warehouse 3 could not serve both customers
  // alone, as 4 + 6 exceeds its limit of 8.
  EXPECT_TRUE(num(flows[3]) < 1e-9 || num(flows[5]) < 1e-9) << flows;  // customer 5 from one warehouse
  // Supply and demand are equal, so no shortage cost enters the sum.
  EXPECT_DOUBLE_EQ(num(single.getObjValue()),
                   num(single.getVarCosts()) + num(single.getFixedCosts()) + num(single.getOpeningCosts()));
  EXPECT_EQ(single.getUsages().size(), kEdges.size());
}

TEST_F(MultiStageTest, ClosedWarehousesAndShortageCosts) {
  // the warehouse on node 1 costs more to open than shipping around it
  MultiStageWlp wlp(Json::parse("[[0, 1], [1, 2], [0, 2]]"), Json::parse("[1, 1, 3]"), Json::parse("[4, 0, 0]"),
                    {.demands = Json::parse("[0, 0, 6]"),
                     .nodeFixedCosts = Json::parse("[0, 100, 0]"),
                     .fixedCosts = Json::parse("[0, 0, 1]"),
                     .shortageCosts = Json::parse("[0, 0, 7]")});
  // Unsolved, the list is empty rather than filled with null or 0.
  EXPECT_EQ(wlp.getOpenNodes(), Json::array());
  EXPECT_EQ(wlp.getOpeningCosts(), 0);
  wlp.solve();
  ASSERT_TRUE(wlp.isSolution()) << wlp.getMessage();
  // Going through node 1 would cost 4 * 2 + 100 = 108, the direct edge 4 * 3 + 1 = 13, so the
  // warehouse stays closed.
  EXPECT_EQ(wlp.getOpenNodes(), Json::parse("[null, 0, null]"));
  EXPECT_EQ(wlp.getUsages(), Json::parse("[0, 0, 1]"));
  // Demand 6 against supply 4 leaves 2 units short at 7 each.
  EXPECT_DOUBLE_EQ(num(wlp.getShortageCosts()), 14);
  EXPECT_DOUBLE_EQ(num(wlp.getVarCosts()), 12);
  EXPECT_EQ(wlp.getFixedCosts(), 1);
  EXPECT_DOUBLE_EQ(num(wlp.getObjValue()), 12 + 1 + 14);
}

TEST_F(MultiStageTest, ARepeatedPairFromAWarehouseIsSingleSourcedAtItsHead) {
  // two edges 1 -> 2 from warehouse 1: the second ends at the dummy node 4, and
  // the single-source arc is the added edge from there to customer 2
  MultiStageWlp wlp(Json::parse("[[0, 1], [1, 2], [1, 2]]"), Json::parse("[1, 1, 2]"), Json::parse("[3, 0, 0]"),
                    {.demands = Json::parse("[0, 0, 3]"),
                     .nodeFixedCosts = Json::parse("[0, 5, 0]"),
                     .maxCaps = Json::parse("[null, 2, null]"),
                     .isSingleSource = true});
  // Node 3 is the outgoing side of warehouse 1 and [1, 3] its node edge. The second edge to
  // customer 2 is led through node 4, so that no pair occurs twice.
  EXPECT_EQ(wlp.extension().edges, Json::parse("[[0, 1], [3, 2], [3, 4], [1, 3], [4, 2]]"));
  EXPECT_EQ(wlp.inner().ssArcs(), Json::parse("[[3, 2], [4, 2]]"));
  EXPECT_EQ(wlp.inner().ssNodes(), Json::parse("[2]"));
  wlp.solve();
  ASSERT_TRUE(wlp.isSolution()) << wlp.getMessage();
  // one of the two edges carries all 3 units: the one without a limit
  EXPECT_EQ(wlp.getUsages(), Json::parse("[1, 0, 1]"));
  // The first edge costs 3 * 1, the unlimited one 3 * 2, and opening the warehouse 5. Splitting
  // the goods as 2 and 1 would be cheaper, with 4 in place of 6, but the single-source rule
  // forbids it.
  EXPECT_NEAR(num(wlp.getObjValue()), 3 + 6 + 5, 1e-6);
}

TEST_F(MultiStageTest, WithoutWarehousesNothingIsOpen) {
  MultiStageWlp wlp(Json::parse("[[0, 1]]"), Json::parse("[1]"), Json::parse("[2, 0]"),
                    {.demands = Json::parse("[0, 2]"), .nodeMaxCaps = Json::parse("[null, 50]")});
  EXPECT_EQ(wlp.inner().ssNodes(), Json::parse("[0]"));  // the inner model's defaults
  wlp.solve();
  ASSERT_TRUE(wlp.isSolution()) << wlp.getMessage();
  // The limit of 50 on node 1 does not make it a warehouse, so its entry is null and not 0 or 1.
  EXPECT_EQ(wlp.getOpenNodes(), Json::parse("[null, null]"));
  EXPECT_EQ(wlp.getOpeningCosts(), 0);
}

}  // namespace
}  // namespace pyCarvanta::nwf
