// The warehouse-location model solved by the built modelling-language program,
// against brute force over the open sets.
#include "pyCarvanta/wlp.h"

#include <gtest/gtest.h>

#include "pyCarvanta/locationTestSupport.h"

namespace pyCarvanta {
namespace {

using testing::Assignment;
using testing::Instance;
using testing::ModraEnv;

// name becomes the suffix of the test name, so it must be unique and alphanumeric.
struct Case {
  const char* name;
  std::uint64_t seed;
  int sources, destinations;
  bool cap, singleSource;
};

class WlpOracle : public ::testing::TestWithParam<Case> {};

// Exact paths (at most 15 destinations) give the optimum, heuristic paths a
// feasible solution within 1 % of it.
TEST_P(WlpOracle, MatchesBruteForce) {
  const Case c = GetParam();
  ModraEnv env;
  const Instance in = testing::randomInstance(c.seed, c.sources, c.destinations, 3);
  Wlp model(in.costsJson(), in.fixedCostsJson(), in.suppliesJson(), in.demandsJson(), c.cap,
            {.mipGap = 1e-06, .maxSolvingTime = 60, .isSingleSource = c.singleSource, .settings = env.settings()});
  model.solve();
  ASSERT_TRUE(model.isSolution());
  const Assignment a = testing::assignmentOf(model);
  // An empty text means that no fault was found. The check matters because an infeasible
  // assignment could still have a value near the optimum.
  EXPECT_EQ(testing::faultOf(in, a, std::nullopt, c.cap, c.singleSource), "");
  // Without capacities a destination is served at least cost from one open source, so splitting
  // gains nothing and wlpOptimum needs no single-source flag.
  const double optimum = c.cap ? testing::capWlpOptimum(in, c.singleSource) : testing::wlpOptimum(in);
  // Recomputes the value from the assignment, so that a reported objective that does not belong to
  // it is noticed.
  EXPECT_NEAR(model.getObjValue(), testing::wlpValue(in, a), 1e-6 * optimum);
  // 60 destinations make 120 nodes, which takes the heuristic path.
  if (model.nrOfNodes() > 30) {
    EXPECT_GE(model.getObjValue(), optimum - 1e-6);
    EXPECT_LE(model.getObjValue(), optimum * 1.01);
  } else {
    EXPECT_NEAR(model.getObjValue(), optimum, 1e-6 * optimum);
  }
  EXPECT_TRUE(env.leftNothing());
}

// Both exact split cases have 15 destinations and thus sit right at the limit of 30 nodes.
INSTANTIATE_TEST_SUITE_P(
    Seeded, WlpOracle,
    ::testing::Values(Case{"exact", 31, 10, 12, false, true}, Case{"exactSplit", 32, 12, 15, false, false},
                      Case{"exactCapSingle", 33, 6, 7, true, true}, Case{"exactCapSplit", 34, 7, 15, true, false},
                      Case{"heuristic", 35, 12, 60, false, true}, Case{"heuristicCapSplit", 36, 7, 60, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pyCarvanta
