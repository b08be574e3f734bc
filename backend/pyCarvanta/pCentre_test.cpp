// The p-centre model solved by the built modelling-language program, against
// brute force over the open sets, and its worked examples.
#include "pyCarvanta/pCentre.h"

#include <gtest/gtest.h>

#include "pyCarvanta/locationTestSupport.h"

namespace pyCarvanta {
namespace {

using base::Json;
using testing::Assignment;
using testing::Instance;
using testing::ModraEnv;

using Case = testing::PLocationCase;

class PCentreOracle : public ::testing::TestWithParam<Case> {};

TEST_P(PCentreOracle, MatchesBruteForce) {
  const Case c = GetParam();
  ModraEnv env;
  const Instance in = testing::randomInstance(c.seed, c.sources, c.destinations, c.p);
  const auto solved = testing::solvedPLocation<PCentre>(c, in, env);
  const PCentre& model = *solved;
  ASSERT_TRUE(model.isSolution());
  const Assignment a = testing::assignmentOf(model);
  EXPECT_EQ(testing::faultOf(in, a, c.p, c.cap, c.singleSource), "");
  const double optimum =
      c.cap ? testing::capPCentreOptimum(in, c.p, c.singleSource) : testing::pCentreOptimum(in, c.p, c.weighted);
  // The value is the largest cost of a pair in use, exactly.
  EXPECT_EQ(model.getObjValue(), testing::pCentreValue(in, a, c.weighted));
  if (model.nrOfNodes() > 100) {
    EXPECT_GE(model.getObjValue(), optimum - 1e-6);
    // With capacities the heuristic offers only the pairs within the sources'
    // cost tolerances, and the largest cost in use depends on single pairs: it
    // is measured against the best solution over the offered pairs.
    double reference = optimum;
    if (c.cap) {
      Instance offered = in;
      std::vector<std::vector<bool>> isEdge(in.costs.size(), std::vector<bool>(in.demands.size(), false));
      for (const auto& [i, j] : model.edges()) isEdge[i - 1][j - 1] = true;
      for (std::size_t i = 0; i < in.costs.size(); ++i)
        for (std::size_t j = 0; j < in.demands.size(); ++j)
          if (!isEdge[i][j]) offered.costs[i][j] = 1e6;
      reference = testing::capPCentreOptimum(offered, c.p, c.singleSource);
    }
    EXPECT_LE(model.getObjValue(), reference * 1.01 + 1e-6);
  } else {
    EXPECT_NEAR(model.getObjValue(), optimum, 1e-6);
  }
  EXPECT_TRUE(env.leftNothing());
}

INSTANTIATE_TEST_SUITE_P(Seeded, PCentreOracle,
                         ::testing::Values(Case{"exact", 21, 8, 10, 3, false, false, true},
                                           Case{"exactWeighted", 22, 9, 11, 2, false, true, true},
                                           Case{"exactCapSingle", 23, 6, 7, 3, true, false, true},
                                           Case{"exactCapSplit", 24, 7, 10, 3, true, false, false},
                                           Case{"heuristic", 25, 10, 60, 4, false, false, true},
                                           Case{"heuristicCapSplit", 26, 7, 55, 3, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two sources, two destinations, p 1: the centre opens the source whose
// largest cost is least, where the median would open the cheaper one in total.
TEST(PCentre, WorkedExamples) {
  ModraEnv env;
  struct Example {
    Json demands;
    bool weighted;
    std::vector<int> active;
    std::vector<std::int64_t> mapping;
    double value;
  };
  const Json costs = Json::array({Json::array({1, 8}), Json::array({5, 5})});
  for (const auto& e : {Example{Json::array({1, 1}), false, {0, 1}, {2, 2}, 5},
                        Example{Json::array({10, 1}), true, {1, 0}, {1, 1}, 10}}) {
    PCentre model(1, costs, Json::array({0, 0}), e.demands, false, e.weighted, {.settings = env.settings()});
    model.solve();
    EXPECT_EQ(model.getActiveSources(), e.active);
    EXPECT_EQ(model.getDestSourceMapping(), e.mapping);
    EXPECT_DOUBLE_EQ(model.getObjValue(), e.value);
  }
  PMedian median(1, costs, Json::array({0, 0}), Json::array({1, 1}), false, false, {.settings = env.settings()});
  median.solve();
  EXPECT_EQ(median.getActiveSources(), (std::vector<int>{1, 0}));
  EXPECT_DOUBLE_EQ(median.getObjValue(), 9);
}

}  // namespace
}  // namespace pyCarvanta
