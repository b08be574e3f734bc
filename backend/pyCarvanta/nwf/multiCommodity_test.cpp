/*
 * Tests the joint-capacity flow on two levels: the model class, which demands balanced input, and
 * the public class around it, which also handles surplus, shortage and node capacities. Networks
 * have at most three nodes, so expected flows and costs can be worked out by hand. Tests that call
 * solve go through a complete run, while the others end after construction and compare derived
 * values or the message of a refusal.
 */
#include <gmock/gmock.h>

#include "pyCarvanta/nwf/multiCommodityFlow.h"
#include "pyCarvanta/nwf/multiCommodityModel.h"
#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;

using MultiCommodityTest = FlowRunTest;

TEST_F(MultiCommodityTest, BoundIsTheLargestFactorsTimesTheTotalSupplyPlusOne) {
  // The largest factors are 1 and 3, the total supply is 6 + 4 = 10, so the bound is 4 x 10 + 1 =
  // 41. There are no minimal capacities to add, and as no cost is negative the capacity 50 does
  // not enter either. Only the "M" is replaced by the bound.
  MultiCommodityModel model(Json::parse("[[0, 1], [1, 2]]"), Json::parse("[[1, 1], [1, 1]]"),
                            Json::parse("[[6, 4], [0, 0], [0, 0]]"), Json::parse("[[0, 0], [0, 0], [6, 4]]"), nullptr,
                            Json::parse(R"(["M", 50])"), Json::parse("[[1, 0.5], [3, 2]]"));
  EXPECT_EQ(model.capacityBound(), 41);
  EXPECT_EQ(model.maxCaps(), Json::parse("[41, 50]"));
  // The model reports zeros in full shape before a run, whereas the public class returns an empty
  // array.
  EXPECT_EQ(model.getFlows(), Json::parse("[[0, 0], [0, 0]]"));
}

TEST_F(MultiCommodityTest, CommoditiesShareTheJointCapacity) {
  // Both commodities prefer the cheap edge 0 -> 2 with joint capacity 6; commodity
  // 1 takes twice the capacity per unit, so it pays more for the detour and stays.
  MultiCommodityModel model(Json::parse("[[0, 2], [0, 1], [1, 2]]"), Json::parse("[[1, 1], [1, 3], [1, 3]]"),
                            Json::parse("[[4, 2], [0, 0], [0, 0]]"), Json::parse("[[0, 0], [0, 0], [4, 2]]"), nullptr,
                            Json::parse("[6, null, null]"), Json::parse("[[1, 2], [1, 1], [1, 1]]"), 60, false, 0.001,
                            &log);
  model.solve();
  ASSERT_TRUE(model.isSolution()) << model.getMessage();
  EXPECT_EQ(log.lines[0], "info|pyCarvanta.nwf|    ... solving multi-commodity flow problem");
  const Json& f = model.getFlows();
  // All flow on the cheap edge would take 4 + 2 x 2 = 8 of its 6. The detour costs commodity 0 one
  // more per unit of capacity freed, but commodity 1 (6 - 1) / 2 = 2.5, so two units of commodity
  // 0 move.
  EXPECT_DOUBLE_EQ(num(f[0][1]), 2);
  EXPECT_DOUBLE_EQ(num(f[0][0]), 2);
  EXPECT_DOUBLE_EQ(num(f[1][0]), 2);
  EXPECT_DOUBLE_EQ(num(model.getObjValue()), 2 + 2 + 2 * 2);
}

TEST_F(MultiCommodityTest, InputChecksInTheirOrder) {
  const Json e = Json::parse("[[0, 1]]");
  struct Case {
    Json costs, supplies, demands, maxCaps, factors, isInteger, gap;
    const char* message;
  };
  const Json no = nullptr;
  // The cases from the missing costs onwards have balanced supplies and demands, so that the
  // balance check cannot hide the later ones. Missing costs have no default: matrix_ fills in
  // null, which is refused as <None>. The two cases with gap 0 differ only in isInteger, as the
  // linear program does not use the gap.
  const std::vector<Case> cases = {
      {Json::parse("[[1]]"), Json::parse("[1, 2]"), no, no, no, false, 0.001,
       "Carvanta error: Wrong supplies - matrix [nodes x commodities] expected"},
      {Json::parse("[[1]]"), Json::array(), no, no, no, false, 0.001,
       "Carvanta error: Wrong supplies - matrix [nodes x commodities] expected"},
      {Json::parse("[[1]]"), Json::parse("[[1], [0, 1]]"), no, no, no, false, 0.001,
       "Carvanta error: Wrong supplies - matrix [2 x 1] expected"},
      {Json::parse("[[1]]"), Json::parse("[[10], [0]]"), no, no, no, false, 0.001,
       "Carvanta error: Total supply 10 unequal to total demand 0 of commodity 0 - add a dummy node to balance the "
       "problem"},
      {no, Json::parse("[[1], [0]]"), Json::parse("[[0], [1]]"), no, no, false, 0.001,
       "Carvanta error: Wrong cost <None>"},
      {Json::parse("[[1]]"), Json::parse("[[1], [0]]"), Json::parse("[[0], [1]]"), Json::parse("[1, 2]"), no, false,
       0.001, "Carvanta error: Wrong maximal capacities - 1 values expected"},
      {Json::parse("[[1]]"), Json::parse("[[1], [0]]"), Json::parse("[[0], [1]]"), no, no, false, 0, ""},
      {Json::parse("[[1]]"), Json::parse("[[1], [0]]"), Json::parse("[[0], [1]]"), no, no, true, 0,
       "Carvanta error: Wrong mipGap: 0"},
      {Json::parse("[[1]]"), Json::parse("[[1], [0]]"), Json::parse("[[0], [1]]"), no, Json::parse(R"([["x"]])"), false,
       0.001, "Carvanta error: Wrong capacity factor <x>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal([&] {
                MultiCommodityModel(e, c.costs, c.supplies, c.demands, nullptr, c.maxCaps, c.factors, 60, c.isInteger,
                                    c.gap);
              }),
              c.message)
        << c.supplies;
}

TEST_F(MultiCommodityTest, PublicClassKeepsAColumnPerCommodity) {
  // commodity 0: 5 supplied, 3 wanted (2 stay); commodity 1: 1 supplied, 4 wanted (3 unmet at cost 2)
  MultiCommodityFlow flow(Json::parse("[[0, 1], [1, 2]]"), Json::parse("[[1, 1], [1, 1]]"),
                          Json::parse("[[5, 1], [0, 0], [0, 0]]"),
                          {.demands = Json::parse("[[0, 0], [0, 0], [3, 4]]"),
                           .nodeMaxCaps = Json::parse("[null, 10, null]"),
                           .shortageCosts = Json::parse("[3, 5, 2]")});
  // One shortage cost per node is spread over all commodities, giving each row two equal entries.
  EXPECT_EQ(flow.extension().shortage, Json::parse("[[3, 3], [5, 5], [2, 2]]"));
  EXPECT_EQ(flow.getFlows(), Json::array());
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  // Of each commodity the smaller of supply and demand travels: 3 and 1. Node 1 passes 4 in total,
  // so its capacity of 10 does not bind.
  EXPECT_EQ(flow.getFlows(), Json::parse("[[3.0, 1.0], [3.0, 1.0]]"));
  EXPECT_EQ(flow.getUnusedSupplies(), Json::parse("[[2.0, 0], [0, 0], [0, 0]]"));
  EXPECT_EQ(flow.getUnmetDemands(), Json::parse("[[0, 0], [0, 0], [0, 3.0]]"));
  EXPECT_DOUBLE_EQ(num(flow.getShortageCosts()), 6);
  EXPECT_EQ(flow.getNodeFlows()[1], Json::parse("[3.0, 1.0]"));
  // The edges cost 3 x 2 for commodity 0 and 1 x 2 for commodity 1, together 8. The 3 unmet units
  // at node 2 add 3 x 2 = 6.
  EXPECT_DOUBLE_EQ(num(flow.getObjValue()), 8 + 6);
}

TEST_F(MultiCommodityTest, NodeCapacityIsJointWithItsFactors) {
  // node 1 takes 10 units of capacity; commodity 1 needs 2 per unit: 4 + 2 x 3 = 10
  MultiCommodityFlow flow(Json::parse("[[0, 1], [1, 2], [0, 2]]"), Json::parse("[[1, 1], [1, 1], [9, 9]]"),
                          Json::parse("[[4, 4], [0, 0], [0, 0]]"),
                          {.demands = Json::parse("[[0, 0], [0, 0], [4, 4]]"),
                           .nodeMaxCaps = Json::parse("[null, 10, null]"),
                           .balance = "exact",
                           .nodeCapacityFactors = Json::parse("[[1, 1], [1, 2], [1, 1]]")});
  // Sending everything through node 1 would take 4 + 2 x 4 = 12. The direct edge costs 9 instead
  // of 2, so commodity 0 would pay 7 per unit of capacity freed and commodity 1 only 3.5. One unit
  // of commodity 1 therefore goes directly.
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  const Json through = flow.getNodeFlows()[1];
  EXPECT_DOUBLE_EQ(num(through[0]), 4);
  EXPECT_DOUBLE_EQ(num(through[1]), 3);
  EXPECT_DOUBLE_EQ(num(flow.getObjValue()), 4 * 2 + 3 * 2 + 1 * 9);
}

TEST_F(MultiCommodityTest, PublicChecks) {
  EXPECT_EQ(refusal([] { MultiCommodityFlow(Json::parse("[[0, 1]]"), Json::parse("[[1]]"), Json::parse("[1, 0]")); }),
            "Carvanta error: Wrong supplies - matrix [nodes x commodities] expected");
  // Supply and demand do not match here either, but the default balance "auto" accepts that, so
  // the factor of the node is what gets refused.
  EXPECT_EQ(refusal([] {
              MultiCommodityFlow(Json::parse("[[0, 1]]"), Json::parse("[[1]]"), Json::parse("[[1], [0]]"),
                                 {.nodeCapacityFactors = Json::parse(R"([[1], ["a"]])")});
            }),
            "Carvanta error: Wrong capacity factor of a node <a>");
  // With "exact" the same kind of mismatch is refused instead of being absorbed by added edges.
  EXPECT_EQ(refusal([] {
              MultiCommodityFlow(Json::parse("[[0, 1]]"), Json::parse("[[1]]"), Json::parse("[[1], [0]]"),
                                 {.demands = Json::parse("[[0], [2]]"), .balance = "exact"});
            }),
            "Carvanta error: Total supply 1 unequal to total demand 2 of commodity 0 - add a dummy node to balance the "
            "problem");
}

}  // namespace
}  // namespace pyCarvanta::nwf
