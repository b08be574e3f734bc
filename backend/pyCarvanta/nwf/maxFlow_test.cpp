/*
 * Tests the public MaxFlow, from the caller's edges and nodes to results in the same numbering. It
 * covers node capacities, refusals and their order, the reduced node numbering and parallel edges.
 * inner() shows the network that is really solved, whose nodes can differ from the caller's. Most
 * tests solve through maximalFlow, which has to come before node flows are read.
 */
#include "pyCarvanta/nwf/maxFlow.h"

#include <gmock/gmock.h>

#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;

using MaxFlowTest = FlowRunTest;

const Json kPath = Json::parse("[[0, 1], [1, 2]]");

// EXPECT_TRUE does not stop the test: without a solution the model's message is printed and the
// objective is still read.
double maximalFlow(MaxFlow& flow) {
  flow.solve();
  EXPECT_TRUE(flow.isSolution()) << flow.getMessage();
  return num(flow.getObjValue());
}

TEST_F(MaxFlowTest, NodeCapacitiesBoundOtherwiseUnlimitedPaths) {
  // The edges have no limits, so the 5 on the source's node edge is all that bounds the flow;
  // without it the problem would be refused.
  MaxFlow atSource(kPath, 0, 2, nullptr, {.nodeMaxCaps = Json::parse("[5, null, null]")});
  EXPECT_DOUBLE_EQ(maximalFlow(atSource), 5);
  EXPECT_EQ(atSource.getNodeFlows(), Json::parse("[5.0, 5.0, 5.0]"));
  EXPECT_EQ(atSource.getFlows(), Json::parse("[5.0, 5.0]"));

  MaxFlow atSink(kPath, 0, 2, nullptr, {.nodeMaxCaps = Json::parse("[null, null, 4]")});
  EXPECT_EQ(atSink.inner().sink(), 3);  // the out node of the split sink
  EXPECT_DOUBLE_EQ(maximalFlow(atSink), 4);

  // A node capacity of 0 is a limit, not a missing value: it closes the path and the flow is 0.
  MaxFlow closed(kPath, 0, 2, nullptr, {.nodeMaxCaps = Json::parse("[null, 0, null]")});
  EXPECT_DOUBLE_EQ(maximalFlow(closed), 0);
  EXPECT_EQ(closed.getUnusedSupplies(), Json::parse("[0, 0, 0]"));
  EXPECT_EQ(closed.getUnmetDemands(), Json::parse("[0, 0, 0]"));
  EXPECT_EQ(closed.getShortageCosts(), 0);
}

TEST_F(MaxFlowTest, UnboundedFlowsAreRefused) {
  const std::string message =
      "Carvanta error: The maximal flow is unbounded - there is a path from source to sink without capacity limits";
  MaxFlow plain(kPath, 0, 2, nullptr);
  EXPECT_EQ(refusal([&] { plain.solve(); }), message);
  EXPECT_FALSE(plain.isSolution());
  // a minimal node capacity splits the node, but its node edge has no limit
  MaxFlow minimal(kPath, 0, 2, nullptr, {.nodeMinCaps = Json::parse("[0, 2, 0]")});
  EXPECT_EQ(refusal([&] { minimal.solve(); }), message);
  // Both problems are refused before the model is run, so no folder appears.
  EXPECT_EQ(runFolders(), 0);
}

TEST_F(MaxFlowTest, ResultsOfACapacitatedNetwork) {
  // 0 -> 1 (3), 0 -> 2 (2), 1 -> 2 (5), 1 -> 3 (2), 2 -> 3 (4): maximal flow 5
  MaxFlow flow(Json::parse("[[0, 1], [0, 2], [1, 2], [1, 3], [2, 3]]"), 0, 3, Json::parse("[3, 2, 5, 2, 4]"));
  // The edges out of the source carry 3 + 2 = 5, less than the 2 + 4 into the sink.
  EXPECT_DOUBLE_EQ(maximalFlow(flow), 5);
  const Json nodes = flow.getNodeFlows();
  EXPECT_DOUBLE_EQ(num(nodes[0]), 5);
  EXPECT_DOUBLE_EQ(num(nodes[3]), 5);
  // Only the number of flows is compared, as the best flow is not unique: 1 -> 3 can carry 1 or 2,
  // with the rest going over node 2.
  EXPECT_EQ(flow.getFlows().size(), 5u);
}

TEST_F(MaxFlowTest, ChecksInTheirOrder) {
  // The sink and the node capacities are both wrong here; the message names the sink, so it is
  // checked first.
  EXPECT_EQ(refusal([] { MaxFlow(kPath, 0, 3, nullptr, {.nodeMaxCaps = Json::parse("[1]")}); }),
            "Carvanta error: Wrong sink <3>");
  EXPECT_EQ(refusal([] { MaxFlow(kPath, 0, 2, nullptr, {.nodeMaxCaps = Json::parse("[1]")}); }),
            "Carvanta error: Wrong maximal capacities of the nodes - 3 values expected");
  EXPECT_EQ(refusal([] { MaxFlow(kPath, 0, 2, Json::parse("[1]"), {.nodeMaxCaps = Json::parse("[1, null, null]")}); }),
            "Carvanta error: Wrong maximal capacities - 2 values expected");
  EXPECT_EQ(refusal([] { MaxFlow(kPath, 0, 2, Json::parse("[1, 1]"), {.maxSolvingTime = 1.5}); }),
            "Carvanta error: Wrong maximal solving time: 1.5");
}

TEST_F(MaxFlowTest, TheModelHasOnlyTheNodesThatOccur) {
  // nodes 1, 2 and 4 occur nowhere; 6 is the given count's last node
  MaxFlow flow(Json::parse("[[0, 3], [3, 5], [0, 5]]"), 0, 5, Json::parse("[2, 3, 1]"), {.nrOfNodes = 7});
  EXPECT_EQ(flow.nrOfNodes(), 7);
  EXPECT_EQ(flow.inner().nrOfNodes(), 3);
  EXPECT_EQ(flow.inner().edges(), Json::parse("[[0, 1], [1, 2], [0, 2]]"));
  EXPECT_EQ(flow.inner().sink(), 2);
  EXPECT_EQ(flow.getNodeFlows(), Json::array());  // before a solution
  // 2 units go over node 3, limited by the first edge, and 1 goes directly, which makes 3.
  EXPECT_DOUBLE_EQ(maximalFlow(flow), 3);
  EXPECT_EQ(flow.getFlows(), Json::parse("[2.0, 2.0, 1.0]"));
  // The model's three rows land at the caller's nodes 0, 3 and 5; the other four, including the
  // unused last node 6, get 0.
  EXPECT_EQ(flow.getNodeFlows(), Json::parse("[3.0, 0, 0, 2.0, 0, 3.0, 0]"));
  EXPECT_EQ(flow.getUnusedSupplies(), Json::parse("[0, 0, 0, 0, 0, 0, 0]"));
  EXPECT_EQ(flow.getUnmetDemands(), Json::parse("[0, 0, 0, 0, 0, 0, 0]"));

  // every node occurs: the caller's numbering
  MaxFlow dense(kPath, 0, 2, Json::parse("[1, 1]"));
  EXPECT_EQ(dense.inner().edges(), kPath);
  EXPECT_EQ(dense.inner().nrOfNodes(), 3);
}

TEST_F(MaxFlowTest, ParallelEdgesAddTheirCapacities) {
  // MaxFlowModel alone refuses parallel edges, but here they are accepted and each keeps its own
  // flow. Both must be full, as 2 + 3 = 5 stays below the 10 of the next edge.
  MaxFlow flow(Json::parse("[[0, 1], [0, 1], [1, 2]]"), 0, 2, Json::parse("[2, 3, 10]"));
  EXPECT_DOUBLE_EQ(maximalFlow(flow), 5);
  EXPECT_EQ(flow.getFlows(), Json::parse("[2.0, 3.0, 5.0]"));
}

}  // namespace
}  // namespace pyCarvanta::nwf
