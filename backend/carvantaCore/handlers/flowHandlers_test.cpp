// The flow handlers: what they take from the item and the section and hand to
// the flow classes. Solving and the results are tested over the line protocol
// (tests/e2e/flows_e2e_test.cpp).
#include "carvantaCore/handlers/flowHandlers.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"
#include "pyCarvanta/nwf/maxFlow.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::itemOf;
using testing::LineLogger;
using testing::refusalOfItem;

// The closing brace is left out, so that a test can append fields before it closes the object.
// Supply 4 at node 0 equals demand 4 at node 3, so the item is balanced as it stands.
const char* kMinCost = R"({"edges": [[0, 1], [1, 2], [2, 3], [0, 3], [1, 3]], "costs": [1, 1, 1, 5, 2],
                           "supplies": [4, 0, 0, 0], "demands": [0, 0, 0, 4])";

TEST(FlowHandlers, SizeTextCountsSuppliesOrTheNodesOfMaxFlow) {
  LineLogger log;
  MinCostFlowHandler minCost(itemOf("mincostflow", std::string(kMinCost) + "}"), log, Json::object());
  EXPECT_EQ(minCost.size(), "4 nodes, 5 edges");
  // The whole log is compared, so building the model must not add a line of its own.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"debug|mincostflow|init mincostflow"}));
  // No nrOfNodes is given: the largest node 3 plus 1 makes 4, although node 2 occurs in no edge.
  MaxFlowHandler derived(itemOf("maxflow", R"({"edges": [[0, 1], [1, 3]], "source": 0, "sink": 3, "maxCaps": [1, 1]})"),
                         log, Json::object());
  EXPECT_EQ(derived.size(), "4 nodes, 2 edges");
  MaxFlowHandler given(
      itemOf("maxflow", R"({"edges": [[0, 1], [1, 3]], "source": 0, "sink": 3, "maxCaps": [1, 1], "nrOfNodes": 10})"),
      log, Json::object());
  EXPECT_EQ(given.size(), "10 nodes, 2 edges");
  // The given 10 reaches the flow class too, not only the size text.
  EXPECT_EQ(static_cast<const pyCarvanta::nwf::MaxFlow&>(given.problem()).nrOfNodes(), 10);
  EXPECT_EQ(given.problem().model().nrOfNodes(), 3);  // the model's nodes: 0, 1 and 3, which occur
}

TEST(FlowHandlers, RefusalsBecomeCoreErrorsWithStatus400) {
  EXPECT_EQ(refusalOfItem<MinCostFlowHandler>(itemOf("mincostflow", R"({"edges": [], "costs": [], "supplies": [1]})")),
            "400 no edges are available");
  // Four supplies exceed a limit of 3, while the same item with limit 4 below is accepted, so the
  // limit is inclusive.
  EXPECT_EQ(refusalOfItem<MinCostFlowHandler>(itemOf("mincostflow", std::string(kMinCost) + "}"), {{"maxNodes", 3}}),
            "400 number of nodes 4 size exceeds maximum of 3");
  EXPECT_EQ(refusalOfItem<MinCostFlowHandler>(itemOf("mincostflow", std::string(kMinCost) + "}"), {{"maxNodes", 4}}),
            "accepted");
  EXPECT_EQ(refusalOfItem<MaxFlowHandler>(
                itemOf("maxflow", R"({"edges": [[0, 1]], "source": 1, "sink": 1, "maxCaps": [1]})")),
            "400 Carvanta error: Source and sink must be different");
  // The appended demands repeat a key that kMinCost already holds, and the later value counts: the
  // message names total demand 3, not 4.
  EXPECT_EQ(refusalOfItem<MinCostFlowHandler>(itemOf("mincostflow", std::string(kMinCost) + R"(, "balance": "exact",
                                                 "demands": [0, 0, 0, 3]})")),
            "400 Carvanta error: Total supply 4 unequal to total demand 3 - add a dummy node to balance the problem");
}

TEST(FlowHandlers, TimeLimitIsCappedByTheSection) {
  struct Case {
    Json requested, section, expected;
  };
  // A smaller section limit wins, a missing one leaves the request alone, and a smaller request is
  // not raised to the limit.
  for (const Case& c : {Case{120, {{"maxSolvingTime", 60}}, 60}, Case{120, Json::object(), 120},
                        Case{30, {{"maxSolvingTime", 60}}, 30}}) {
    LineLogger log;
    Json item = itemOf("mincostflow", std::string(kMinCost) + "}");
    item["maxSolvingTime"] = c.requested;
    MinCostFlowHandler handler(item, log, c.section);
    EXPECT_EQ(handler.problem().model().maxSolvingTime(), c.expected);
  }
  // No maxSolvingTime is given here, so the validation done by itemOf supplies the 60 that the
  // model ends up with.
  Json item = itemOf("maxflow", R"({"edges": [[0, 1]], "source": 0, "sink": 1, "maxCaps": [1]})");
  EXPECT_EQ(item["maxSolvingTime"], 60);  // the item's default
  LineLogger log;
  MaxFlowHandler handler(item, log, Json::object());
  EXPECT_EQ(handler.problem().model().maxSolvingTime(), 60);
}

TEST(FlowHandlers, RicherKindsCountTheRowsOfSupplies) {
  LineLogger log;
  // Three rows of two commodities are 3 nodes, not 6.
  MultiCommodityHandler commodities(
      itemOf("multicommodity", R"({"edges": [[0, 1]], "costs": [[1, 2]], "supplies": [[1, 2], [0, 0], [0, 0]]})"), log,
      Json::object());
  EXPECT_EQ(commodities.size(), "3 nodes, 1 edges");
  // A flat list still yields a node count, so the handler's own checks pass and the refusal comes
  // from the model.
  EXPECT_EQ(refusalOfItem<MultiCommodityHandler>(
                itemOf("multicommodity", R"({"edges": [[0, 1]], "costs": [[1]], "supplies": [1, 0]})")),
            "400 Carvanta error: Wrong supplies - matrix [nodes x commodities] expected");
  EXPECT_EQ(refusalOfItem<MultiModalHandler>(itemOf(
                "multimodal", R"({"edges": [[0, 1]], "costs": [[1]], "supplies": [1, 0], "nodeMinCaps": [0, 5]})")),
            "400 Carvanta error: Minimal capacities of the nodes are not supported by MultiModalFlow");
  // The cap applies to this kind as well: 120 requested, 60 allowed, 60 in the model.
  Json wlp = itemOf("multistagewlp", R"({"edges": [[0, 1]], "costs": [1], "supplies": [1, 0], "maxSolvingTime": 120})");
  MultiStageWlpHandler capped(wlp, log, {{"maxSolvingTime", 60}});
  EXPECT_EQ(capped.problem().model().maxSolvingTime(), 60);
}

}  // namespace
}  // namespace carvantaCore
