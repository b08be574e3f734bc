// The search cost of every arc is the objective's arc cost, scaled, plus lambda times the
// arc's penalty, through any sequence of penalties and lambda changes: with arcs read from
// the kept table, and with arcs of "no connection" size, which it cannot keep.
#include "routing/costModel.h"

#include <gtest/gtest.h>

#include "routing/testSupport.h"

namespace routing {
namespace {

struct Case {
  const char* name;
  testing::Shape shape;
  int64_t farArc;  // 0: none
};

const Case kCases[] = {
    {"symmetric, fixed costs", {.customers = 7, .vehicles = 3, .fixedCost = true}, 0},
    {"asymmetric", {.customers = 7, .vehicles = 2, .asymmetric = true}, 0},
    {"an arc of no connection", {.customers = 6, .vehicles = 2}, 4000000000000000000},
};

class CostModelCases : public ::testing::TestWithParam<Case> {};

TEST_P(CostModelCases, SearchCostIsScaledCostPlusLambdaTimesPenalty) {
  const Case& c = GetParam();
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::Instance instance = testing::randomInstance(seed, c.shape);
    if (c.farArc > 0) instance.dist[1][2] = instance.dist[2][1] = c.farArc;
    const testing::Built built = testing::buildModel(instance);
    const Problem p = compileProblem(*built.model);
    CostModel costs(p);
    int64_t lambda = 0;
    auto check = [&](const char* when) {
      for (int from = 0; from < p.numIndices; ++from)
        for (int to = 0; to < p.numIndices; ++to) {
          const Wide expected =
              costs.trueArc(from, to) * CostModel::kScale + static_cast<Wide>(lambda) * costs.penalty(from, to);
          ASSERT_EQ(costs.arc(from, to), expected) << when << ": arc " << from << " -> " << to;
        }
    };
    check("at first");
    uint64_t state = seed;
    auto below = [&state](int bound) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<int>((state >> 33) % static_cast<uint64_t>(bound));
    };
    for (int step = 0; step < 40; ++step) {
      if (step % 10 == 0) {
        lambda = step == 20 ? 0 : 1 + below(500);  // also back to 0 and up again, as on true costs
        costs.setLambda(lambda);
        check("after a lambda change");
      }
      const int a = below(p.numIndices), b = below(p.numIndices);
      costs.addPenalty(a, b);
      check("after a penalty");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CostModelCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return testing::caseName(info.param.name); });

}  // namespace
}  // namespace routing
