// The move engine's feasibility on moves between random routes of small instances: a move
// is feasible for the engine exactly when every route it builds, spelled out visit by
// visit, is feasible for the route checker. Relocations of every customer next to every
// other one join many pairs of customers by new arcs, among them arcs that no route can take
// and arcs that are just open, in both directions on asymmetric transits.
#include "routing/moves.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "routing/costModel.h"
#include "routing/testSupport.h"

namespace routing {
namespace {

struct Case {
  const char* name;
  testing::Shape shape;
};

const Case kCases[] = {
    {"windows", {.customers = 10, .vehicles = 3, .windows = true}},
    {"windows with slack caps", {.customers = 10, .vehicles = 3, .windows = true, .slack = true}},
    {"windows, asymmetric transits", {.customers = 10, .vehicles = 3, .windows = true, .asymmetric = true}},
    {"windows and spans", {.customers = 10, .vehicles = 3, .windows = true, .span = true}},
    {"pairs, windows, ride limits", {.customers = 10, .vehicles = 3, .windows = true, .pairs = true, .ride = true}},
    {"capacities only", {.customers = 10, .vehicles = 3}},
};

RoutingSearchParameters unlimited() {
  RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
  parameters.work_limit = int64_t{1} << 40;
  return parameters;
}

class MoveFeasibility : public ::testing::TestWithParam<Case> {};

TEST_P(MoveFeasibility, EngineAgreesWithTheCheckerOnEveryRelocation) {
  int feasible = 0, infeasible = 0;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const testing::Instance instance = testing::randomInstance(seed, GetParam().shape);
    const testing::Built built = testing::buildModel(instance);
    const Problem problem = compileProblem(*built.model);
    CostModel costs(problem);
    Solution solution(problem, costs);
    RouteChecker checker(problem);
    Budget budget(unlimited());
    // The customers in a shuffled order, dealt to the routes in turn, feasible or not; a
    // pair's two customers go to the same route, its first one first.
    std::vector<int> order = problem.customers;
    uint64_t state = seed;
    for (size_t k = order.size(); k > 1; --k) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      std::swap(order[k - 1], order[static_cast<size_t>((state >> 33) % k)]);
    }
    std::vector<std::vector<int>> routes;
    for (int r = 0; r < solution.numRoutes(); ++r) routes.push_back(solution.route(r).visits);
    std::vector<char> dealt(static_cast<size_t>(problem.numIndices), 0);
    size_t turn = 0;
    for (int c : order) {
      if (dealt[static_cast<size_t>(c)]) continue;
      std::vector<int>& visits = routes[turn++ % routes.size()];
      const int partner = problem.partner[static_cast<size_t>(c)];
      const bool second = partner >= 0 && problem.pairFirst[static_cast<size_t>(partner)];
      for (int x : {second ? partner : c, second ? c : partner})
        if (x >= 0) {
          visits.insert(visits.end() - 1, x);
          dealt[static_cast<size_t>(x)] = 1;
        }
    }
    for (int r = 0; r < solution.numRoutes(); ++r) solution.setRoute(r, routes[static_cast<size_t>(r)]);
    MoveEngine engine(solution, checker, budget);

    for (int u : problem.customers)
      for (int v : problem.customers) {
        if (u == v) continue;
        const int A = solution.routeOf(u), i = solution.posOf(u);
        const int B = solution.routeOf(v), j = solution.posOf(v);
        const int mA = static_cast<int>(solution.route(A).visits.size());
        const int mB = static_cast<int>(solution.route(B).visits.size());
        // u goes right after v.
        NewRoute next[2];
        int count = 0;
        if (A != B) {
          next[0].route = A;
          next[0].part(A, 0, i - 1);
          next[0].part(A, i + 1, mA - 1);
          next[1].route = B;
          next[1].part(B, 0, j);
          next[1].single(u);
          next[1].part(B, j + 1, mB - 1);
          count = 2;
        } else if (j != i - 1) {
          next[0].route = A;
          if (j < i) {
            next[0].part(A, 0, j);
            next[0].single(u);
            next[0].part(A, j + 1, i - 1);
            next[0].part(A, i + 1, mA - 1);
          } else {
            next[0].part(A, 0, i - 1);
            next[0].part(A, i + 1, j);
            next[0].single(u);
            next[0].part(A, j + 1, mA - 1);
          }
          count = 1;
        } else {
          continue;
        }
        bool expected = true;
        for (int k = 0; k < count; ++k) {
          std::vector<int> visits;
          solution.spell(next[k].pieces.data(), next[k].count, visits);
          expected = expected && checker.feasibleVisits(solution.route(next[k].route).vehicle, visits);
        }
        EXPECT_EQ(engine.feasible(next, count), expected) << "customer " << u << " after " << v;
        (expected ? feasible : infeasible) += 1;
      }
  }
  // Both answers occur, so the agreement says something.
  EXPECT_GT(feasible, 0);
  EXPECT_GT(infeasible, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MoveFeasibility, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return testing::caseName(info.param.name); });

}  // namespace
}  // namespace routing
