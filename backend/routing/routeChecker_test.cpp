// The check of a new route made of pieces against the check of its spelled-out visits, on
// random routes of random instances: on load dimensions (priced from the routes' prefix
// loads) and on dimensions with windows, spans and route lengths (concatenated segments)
// both must agree, whatever the pieces, their directions and the vehicle.
#include "routing/routeChecker.h"

#include <gtest/gtest.h>

#include "routing/moves.h"
#include "routing/testSupport.h"

namespace routing {
namespace {

struct Case {
  const char* name;
  testing::Shape shape;
  bool loads;  // every checked dimension is a load
};

const Case kCases[] = {
    {"capacities", {.customers = 12, .vehicles = 3}, true},
    {"capacities and fixed costs", {.customers = 12, .vehicles = 4, .fixedCost = true}, true},
    {"windows", {.customers = 10, .vehicles = 3, .windows = true}, false},
    {"spans and route lengths", {.customers = 10, .vehicles = 3, .span = true, .maxDist = true}, false},
};

class RouteCheckerCases : public ::testing::TestWithParam<Case> {};

TEST_P(RouteCheckerCases, PiecesAgreeWithTheSpelledOutRoute) {
  const Case& c = GetParam();
  int feasible = 0, infeasible = 0;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const testing::Instance instance = testing::randomInstance(seed, c.shape);
    const testing::Built built = testing::buildModel(instance);
    const Problem p = compileProblem(*built.model);
    bool loads = !p.checkedDims.empty();
    for (int dim : p.checkedDims) loads = loads && RouteChecker::isLoad(p, dim);
    ASSERT_EQ(loads, c.loads);
    CostModel costs(p);
    Solution solution(p, costs);
    RouteChecker checker(p);
    uint64_t state = seed;
    auto below = [&state](int bound) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<int>((state >> 33) % static_cast<uint64_t>(bound));
    };
    // Random routes, feasible or not: the checks only read them.
    std::vector<int> order = p.customers;
    for (size_t k = order.size(); k > 1; --k)
      std::swap(order[k - 1], order[static_cast<size_t>(below(static_cast<int>(k)))]);
    std::vector<std::vector<int>> visits(static_cast<size_t>(p.numVehicles));
    for (int v = 0; v < p.numVehicles; ++v) visits[static_cast<size_t>(v)].push_back(p.startOf[static_cast<size_t>(v)]);
    for (int customer : order) visits[static_cast<size_t>(below(p.numVehicles))].push_back(customer);
    for (int v = 0; v < p.numVehicles; ++v) {
      visits[static_cast<size_t>(v)].push_back(p.endOf[static_cast<size_t>(v)]);
      solution.setRoute(v, visits[static_cast<size_t>(v)]);
    }
    std::vector<int> spelled;
    for (int trial = 0; trial < 200; ++trial) {
      // The start part of one route, a middle part of any route (either direction), maybe a
      // single visit, and the end part of a route.
      const int r = below(p.numVehicles), s = below(p.numVehicles), e = below(p.numVehicles);
      const int mR = static_cast<int>(solution.route(r).visits.size());
      const int mS = static_cast<int>(solution.route(s).visits.size());
      const int mE = static_cast<int>(solution.route(e).visits.size());
      NewRoute next;
      next.part(r, 0, below(mR - 1));
      if (mS > 2) {
        const int from = 1 + below(mS - 2);
        next.part(s, from, from + below(mS - 1 - from), below(2) == 1);
      }
      if (below(2) == 1) next.single(p.customers[static_cast<size_t>(below(static_cast<int>(p.customers.size())))]);
      next.part(e, 1 + below(mE - 1), mE - 1);
      const int vehicle = below(p.numVehicles);
      solution.spell(next.pieces.data(), next.count, spelled);
      const bool expected = checker.feasibleVisits(vehicle, spelled);
      EXPECT_EQ(checker.feasible(solution, vehicle, next.pieces.data(), next.count), expected) << "trial " << trial;
      (expected ? feasible : infeasible) += 1;
    }
  }
  EXPECT_GT(feasible, 100);
  EXPECT_GT(infeasible, 100);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RouteCheckerCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return testing::caseName(info.param.name); });

}  // namespace
}  // namespace routing
