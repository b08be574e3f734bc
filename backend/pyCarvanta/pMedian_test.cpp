// The p-median model solved by the built modelling-language program, against
// brute force over the open sets; the relax-and-fix path on larger instances.
#include "pyCarvanta/pMedian.h"

#include <gtest/gtest.h>

#include "base/recordingLogger_test.h"
#include "pyCarvanta/locationTestSupport.h"
#include "tests/e2e/orlibInstances.h"

namespace pyCarvanta {
namespace {

using base::Json;
using testing::Assignment;
using testing::Instance;
using testing::ModraEnv;

using testing::assignmentOf;
using Case = testing::PLocationCase;

class PMedianOracle : public ::testing::TestWithParam<Case> {};

// Exact paths give the optimum; heuristic paths (above 50 destinations) a
// feasible solution within 1 % of it.
TEST_P(PMedianOracle, MatchesBruteForce) {
  const Case c = GetParam();
  ModraEnv env;
  const Instance in = testing::randomInstance(c.seed, c.sources, c.destinations, c.p);
  const auto solved = testing::solvedPLocation<PMedian>(c, in, env);
  const PMedian& model = *solved;
  ASSERT_TRUE(model.isSolution());
  const Assignment a = assignmentOf(model);
  EXPECT_EQ(testing::faultOf(in, a, c.p, c.cap, c.singleSource), "");
  const double optimum = c.cap ? testing::capPMedianOptimum(in, c.p, c.weighted, c.singleSource)
                               : testing::pMedianOptimum(in, c.p, c.weighted);
  EXPECT_NEAR(model.getObjValue(), testing::pMedianValue(in, a, c.weighted), 1e-6 * optimum + 1e-6);
  const bool heuristic = model.nrOfNodes() > 100;
  if (heuristic) {
    EXPECT_GE(model.getObjValue(), optimum - 1e-6);
    EXPECT_LE(model.getObjValue(), optimum * 1.01 + 1e-6);
  } else {
    EXPECT_NEAR(model.getObjValue(), optimum, 1e-6 * optimum + 1e-6);
  }
  // Every destination maps to the open source with its largest share.
  for (std::size_t j = 0; j < in.demands.size(); ++j) {
    const std::int64_t i = model.getDestSourceMapping()[j];
    ASSERT_GE(i, 1);
    EXPECT_EQ(a.active[i - 1], 1);
    for (std::size_t k = 0; k < in.costs.size(); ++k) EXPECT_LE(a.shares[k][j], a.shares[i - 1][j]);
  }
  EXPECT_TRUE(env.leftNothing());
}

INSTANTIATE_TEST_SUITE_P(Seeded, PMedianOracle,
                         ::testing::Values(Case{"exact", 11, 8, 10, 3, false, false, true},
                                           Case{"exactWeighted", 12, 10, 12, 4, false, true, true},
                                           Case{"exactSplit", 13, 9, 9, 2, false, false, false},
                                           Case{"exactCapSingle", 14, 6, 7, 3, true, false, true},
                                           Case{"exactCapSplitWeighted", 15, 7, 12, 3, true, true, false},
                                           Case{"heuristic", 16, 12, 60, 4, false, false, true},
                                           Case{"heuristicWeighted", 17, 10, 60, 3, false, true, true},
                                           Case{"heuristicCapSplit", 18, 7, 60, 3, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Eight sources each serve one destination for nothing; the ninth destination
// costs 50 from each of them, 10 from source 9 and 45 from source 10. With
// p = 8 the optimum opens the first eight (50): the ninth destination is served
// at a cost well above its mean cost, and source 10, closed, would serve it for
// less. A pair that far from its destination must still be held to an open
// source, with whole shares and with split ones.
TEST(PMedianFarPairs, AFarPairServesOnlyFromAnOpenSource) {
  Json costs = Json::array();
  for (int i = 0; i < 10; ++i) {
    Json row = Json::array();
    for (int j = 0; j < 8; ++j) row.push_back(i == j ? 0 : 100);
    row.push_back(i < 8 ? 50 : i == 8 ? 10 : 45);
    costs.push_back(std::move(row));
  }
  const Json ones(std::vector<int>(9, 1)), zeros(std::vector<int>(10, 0));
  for (bool singleSource : {true, false}) {
    ModraEnv env;
    PMedian model(8, costs, zeros, ones, false, false,
                  {.mipGap = 1e-06, .maxSolvingTime = 60, .isSingleSource = singleSource, .settings = env.settings()});
    model.solve();
    ASSERT_TRUE(model.isSolution()) << singleSource;
    EXPECT_NEAR(model.getObjValue(), 50, 1e-9) << singleSource;
    EXPECT_EQ(model.getActiveSources(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0})) << singleSource;
    EXPECT_GE(model.getDestSourceMapping()[8], 1) << singleSource;
    EXPECT_LE(model.getDestSourceMapping()[8], 8) << singleSource;
  }
}

}  // namespace
}  // namespace pyCarvanta

namespace pyCarvanta {
namespace {

// pmed1 (100 nodes, p 5) takes the relax-and-fix path: one relaxation, the
// fixing, one fixed run; the shortest-path optimum is 5819.
TEST(PMedianInstance, RelaxAndFixOnPmed1) {
  const auto folder = e2e::instancesFolder();
  if (!folder) GTEST_SKIP() << "CARVANTA_INSTANCES is not set";
  ModraEnv env;
  base::testing::RecordingLogger log;
  const Json item = e2e::pmedInstance(*folder / "orlib_pmed" / "pmed1.txt");
  const Json ones(std::vector<int>(100, 1)), zeros(std::vector<int>(100, 0));
  PMedian model(item["p"], item["varCosts"], zeros, ones, false, false,
                {.mipGap = 0.01, .maxSolvingTime = 120, .settings = env.settings(&log)});
  model.solve();
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], "info|pyCarvanta.pMedian|    ... solving relaxtion ");
  EXPECT_EQ(log.lines[1].rfind("info|pyCarvanta.pMedian|        ... Solution has been found with obj value ", 0), 0u);
  EXPECT_EQ(log.lines[1].back(), ' ');
  EXPECT_EQ(log.lines[2], "info|pyCarvanta.pMedian|    ... solving fixed model ");
  const std::vector<std::string> options = env.runOptions();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].find("mip_rel_gap"), std::string::npos);
  EXPECT_NE(options[1].find("-opt highs mip_rel_gap=0.01"), std::string::npos);
  EXPECT_GE(model.getObjValue(), 5819);
  EXPECT_LE(model.getObjValue(), 5819 * 1.01);
  int open = 0;
  for (int v : model.getActiveSources()) open += v;
  EXPECT_EQ(open, 5);
}

}  // namespace
}  // namespace pyCarvanta
