/*
 * Tests the inner multi-modal model and the public class built on it. The inner model is checked
 * for its normalised matrices, its refusals and a small optimum; the public class for mapping
 * results back to the caller's edges, modes and nodes. The instances are small enough to work out
 * by hand.
 */
#include <gmock/gmock.h>

#include "pyCarvanta/nwf/multiModalFlow.h"
#include "pyCarvanta/nwf/multiModalModel.h"
#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;

using MultiModalTest = FlowRunTest;

TEST_F(MultiModalTest, UnavailableModesAndTheBound) {
  MultiModalModel model(Json::parse("[[0, 1], [1, 2]]"), Json::parse("[[3, null], [null, 5]]"),
                        Json::parse("[5, 0, 3]"), Json::parse("[0, 0, 8]"), Json::parse("[[1, 9], [9, 1]]"),
                        Json::parse("[[0, 7], [7, 0]]"), Json::parse(R"([["m", 100], ["M", " M "]])"));
  // Only the supplies 5 + 0 + 3 count: both minimal flows of 7 and the limit of 100 belong to
  // unavailable modes, and no cost is negative.
  EXPECT_EQ(model.capacityBound(), 8);
  EXPECT_EQ(model.costs(), Json::parse("[[3, 0], [0, 5]]"));
  // Both spellings of the unlimited mark, with and without blanks, are replaced by the bound of 8.
  EXPECT_EQ(model.maxCaps(), Json::parse("[[8, 0], [0, 8]]"));
  EXPECT_EQ(model.getFlows(), Json::parse("[[0, 0], [0, 0]]"));
  EXPECT_EQ(model.getVarCosts(), 0);
}

TEST_F(MultiModalTest, ModesWithFixedCostsAndMinimalFlows) {
  // truck: 4 a unit, no fixed cost; train: 1 a unit, 10 fixed, at least 5 when used
  MultiModalModel model(Json::parse("[[0, 1]]"), Json::parse("[[4, 1]]"), Json::parse("[6, 0]"), Json::parse("[0, 6]"),
                        Json::parse("[[0, 10]]"), Json::parse("[[0, 5]]"), nullptr, 0.0, 60, &log);
  model.solve();
  ASSERT_TRUE(model.isSolution()) << model.getMessage();
  EXPECT_EQ(log.lines[0], "info|pyCarvanta.nwf|    ... solving multi-modal flow problem");
  EXPECT_EQ(model.getFlows(), Json::parse("[[0, 6.0]]"));
  EXPECT_EQ(model.getUsages(), Json::parse("[[0, 1]]"));
  // All 6 units by train cost 6 * 1 + 10 = 16. By truck they would cost 24, and 5 by train with 1
  // by truck 5 + 10 + 4 = 19.
  EXPECT_DOUBLE_EQ(num(model.getObjValue()), 16);
  EXPECT_DOUBLE_EQ(num(model.getVarCosts()), 6);
  EXPECT_EQ(model.getFixedCosts(), 10);
}

// Each case breaks one input, so its message shows which check refused it. The null entries of the
// fixed costs and minimal capacities sit on an unavailable mode and are refused all the same.
TEST_F(MultiModalTest, InputChecksInTheirOrder) {
  const Json e = Json::parse("[[0, 1]]");
  struct Case {
    Json costs, fixed, minCaps;
    const char* message;
  };
  const std::vector<Case> cases = {
      {Json::array(), nullptr, nullptr, "Carvanta error: Wrong costs - matrix [edges x modes] expected"},
      {Json::parse("[1, 2]"), nullptr, nullptr, "Carvanta error: Wrong costs - matrix [edges x modes] expected"},
      {Json::parse("[[1, 2], [3]]"), nullptr, nullptr, "Carvanta error: Wrong costs - matrix [1 x 2] expected"},
      {Json::parse("[[1, null]]"), Json::parse("[[0, null]]"), nullptr, "Carvanta error: Wrong fixed cost <None>"},
      {Json::parse("[[1, null]]"), nullptr, Json::parse("[[0, null]]"),
       "Carvanta error: Wrong minimal capacity <None>"},
      {Json::parse(R"([[1, "x"]])"), nullptr, nullptr, "Carvanta error: Wrong cost <x>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        refusal([&] { MultiModalModel(e, c.costs, Json::parse("[1, 0]"), Json::parse("[0, 1]"), c.fixed, c.minCaps); }),
        c.message)
        << c.costs;
  // The single supply makes this a one-node problem, and the absent demands count as 0. The
  // balance is checked before the edge [0, 1] is read.
  EXPECT_EQ(refusal([&] { MultiModalModel(e, Json::parse("[[1]]"), Json::parse("[4]"), nullptr); }),
            "Carvanta error: Total supply 4 unequal to total demand 0 - add a dummy node to balance the problem");
}

TEST_F(MultiModalTest, PublicClassMapsModesAndNodes) {
  // surplus of 4 stays at node 0; node 1 passes at most 10 over all modes
  MultiModalFlow flow(Json::parse("[[0, 1], [1, 2], [0, 2]]"), Json::parse("[[1, 2, null], [1, null, 1], [9, 9, 9]]"),
                      Json::parse("[16, 0, 0]"),
                      {.demands = Json::parse("[0, 0, 12]"),
                       .fixedCosts = Json::parse("[[0, 0, 0], [0, 0, 3], [0, 0, 0]]"),
                       .nodeMaxCaps = Json::parse("[null, 10, null]")});
  // Before solve() the two getters differ: flows are an empty list, usages a full matrix of zeros.
  EXPECT_EQ(flow.getFlows(), Json::array());
  EXPECT_EQ(flow.getUsages(), Json::parse("[[0, 0, 0], [0, 0, 0], [0, 0, 0]]"));
  flow.solve();
  ASSERT_TRUE(flow.isSolution()) << flow.getMessage();
  const Json flows = flow.getFlows();
  ASSERT_EQ(flows.size(), 3u);
  // The way over node 1 costs 1 + 1 a unit against 9 on the direct edge, so it is filled up to the
  // node's limit of 10.
  EXPECT_DOUBLE_EQ(num(flows[0][0]), 10);
  EXPECT_DOUBLE_EQ(num(flows[1][0]), 10);
  // The three modes cost the same here, so only their sum is determined: 12 demanded less 10 over
  // node 1.
  EXPECT_DOUBLE_EQ(num(flows[2][0]) + num(flows[2][1]) + num(flows[2][2]), 2);
  // Modes 0 and 2 both cost 1 a unit on this edge, but mode 2 adds a fixed cost of 3.
  EXPECT_EQ(flow.getUsages()[1], Json::parse("[1, 0, 0]"));
  EXPECT_DOUBLE_EQ(num(flow.getVarCosts()), 10 + 10 + 18);
  EXPECT_EQ(flow.getFixedCosts(), 0);
  EXPECT_EQ(flow.getUnusedSupplies(), Json::parse("[4.0, 0, 0]"));
  EXPECT_DOUBLE_EQ(num(flow.getNodeFlows()[1]), 10);
  EXPECT_DOUBLE_EQ(num(flow.getObjValue()), 38);
}

TEST_F(MultiModalTest, MinimalNodeCapacitiesAreNotSupported) {
  const std::string message = "Carvanta error: Minimal capacities of the nodes are not supported by MultiModalFlow";
  // Absent, empty, zero and null entries ask for no minimum, so an empty message, meaning no
  // refusal, is expected.
  for (const char* caps : {"[0, 0, 0]", "[]", "null", "[0, null, 0]"})
    EXPECT_EQ(refusal([&] {
                MultiModalFlow(Json::parse("[[0, 1]]"), Json::parse("[[1]]"), Json::parse("[1, 0, 0]"),
                               {.nodeMinCaps = Json::parse(caps)});
              }),
              "")
        << caps;
  EXPECT_EQ(refusal([] {
              MultiModalFlow(Json::parse("[[0, 1]]"), Json::parse("[[1]]"), Json::parse("[1, 0, 0]"),
                             {.nodeMinCaps = Json::parse("[0, 5, 0]")});
            }),
            message);
}

}  // namespace
}  // namespace pyCarvanta::nwf
