// SWAP* on small capacity-only instances from random starting routes: every exchange it
// applies lowers the cost and leaves routes that the independent checker finds feasible and
// prices as the engine does; once it finds nothing more, no exchange of two customers
// between two routes (each at any position of the other route) is feasible and cheaper.
// Models with windows, spans, route lengths or pairs are left to the other moves.
#include "routing/swapStar.h"

#include <gtest/gtest.h>

#include "routing/testSupport.h"

namespace routing {
namespace {

struct Case {
  const char* name;
  testing::Shape shape;
  bool applies;
};

const Case kCases[] = {
    {"capacities, vehicles of several capacities", {.customers = 11, .vehicles = 3}, true},
    {"capacities and fixed costs", {.customers = 12, .vehicles = 4, .fixedCost = true}, true},
    {"capacities, asymmetric distances", {.customers = 10, .vehicles = 3, .asymmetric = true}, true},
    {"windows", {.customers = 10, .vehicles = 3, .windows = true}, false},
    {"spans", {.customers = 10, .vehicles = 3, .span = true}, false},
    {"route lengths", {.customers = 10, .vehicles = 3, .maxDist = true}, false},
    {"pairs", {.customers = 10, .vehicles = 3, .pairs = true}, false},
};

// The engine's state on one instance, from random feasible routes.
struct Fixture {
  explicit Fixture(const testing::Instance& in)
      : instance(in),
        built(testing::buildModel(in)),
        problem(compileProblem(*built.model)),
        costs(problem),
        solution(problem, costs),
        checker(problem),
        budget(unlimited()),
        engine(solution, checker, budget),
        neighbours(problem, static_cast<int>(problem.customers.size())) {}

  static RoutingSearchParameters unlimited() {
    RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
    parameters.work_limit = int64_t{1} << 40;
    return parameters;
  }

  // Each customer, in a random order, at the end of a random route that can take it.
  bool placeAtRandom(uint64_t seed) {
    uint64_t state = seed * 2654435761u + 1;
    auto below = [&state](size_t bound) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<size_t>((state >> 33) % bound);
    };
    std::vector<int> order = problem.customers;
    for (size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[below(k)]);
    for (int c : order) {
      const size_t first = below(static_cast<size_t>(solution.numRoutes()));
      bool placed = false;
      for (size_t step = 0; step < static_cast<size_t>(solution.numRoutes()) && !placed; ++step) {
        const int r = static_cast<int>((first + step) % static_cast<size_t>(solution.numRoutes()));
        std::vector<int> visits = solution.route(r).visits;
        visits.insert(visits.end() - 1, c);
        if (!checker.feasibleVisits(solution.route(r).vehicle, visits)) continue;
        solution.setRoute(r, visits);
        placed = true;
      }
      if (!placed) return false;
    }
    engine.resync();
    return true;
  }

  testing::NodeRoutes nodeRoutes() const {
    testing::NodeRoutes routes(static_cast<size_t>(problem.numVehicles));
    for (int r = 0; r < solution.numRoutes(); ++r)
      for (int index : solution.route(r).visits)
        routes[static_cast<size_t>(solution.route(r).vehicle)].push_back(problem.nodeOf[static_cast<size_t>(index)]);
    return routes;
  }

  // The cheapest feasible exchange of two customers between two routes, each at any
  // position of the other route; nullopt when none is cheaper than the current routes.
  std::optional<int64_t> cheaperExchange() const {
    const testing::NodeRoutes current = nodeRoutes();
    const int64_t now = *testing::routesCost(instance, current);
    std::optional<int64_t> best;
    for (size_t a = 0; a < current.size(); ++a)
      for (size_t b = a + 1; b < current.size(); ++b)
        for (size_t i = 1; i + 1 < current[a].size(); ++i)
          for (size_t j = 1; j + 1 < current[b].size(); ++j) {
            std::vector<int> withoutU = current[a], withoutV = current[b];
            const int u = withoutU[i], v = withoutV[j];
            withoutU.erase(withoutU.begin() + static_cast<std::ptrdiff_t>(i));
            withoutV.erase(withoutV.begin() + static_cast<std::ptrdiff_t>(j));
            for (size_t p = 1; p < withoutU.size(); ++p)
              for (size_t q = 1; q < withoutV.size(); ++q) {
                testing::NodeRoutes next = current;
                next[a] = withoutU;
                next[a].insert(next[a].begin() + static_cast<std::ptrdiff_t>(p), v);
                next[b] = withoutV;
                next[b].insert(next[b].begin() + static_cast<std::ptrdiff_t>(q), u);
                const std::optional<int64_t> cost = testing::routesCost(instance, next);
                if (cost && *cost < now && (!best || *cost < *best)) best = cost;
              }
          }
    return best;
  }

  testing::Instance instance;
  testing::Built built;
  Problem problem;
  CostModel costs;
  Solution solution;
  RouteChecker checker;
  Budget budget;
  MoveEngine engine;
  Neighbours neighbours;
};

class SwapStarCases : public ::testing::TestWithParam<Case> {};

TEST_P(SwapStarCases, ExchangesAreFeasiblePricedRightAndNoneIsMissed) {
  const Case& c = GetParam();
  int exchanged = 0, started = 0;
  for (uint64_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::Instance instance = testing::randomInstance(seed, c.shape);
    for (int64_t& capacity : instance.capacity) capacity = capacity * 3 / 2;  // room for a random start
    Fixture f(instance);
    SwapStar swap(f.engine, f.neighbours);
    ASSERT_EQ(SwapStar::applies(f.problem), c.applies);
    ASSERT_EQ(swap.enabled(), c.applies);
    if (!c.applies) {
      EXPECT_FALSE(swap.pass([] {}));
      continue;
    }
    if (!f.placeAtRandom(seed)) continue;
    ++started;
    for (int r = 0; r < f.solution.numRoutes(); ++r) swap.changed(r);
    int64_t cost = *testing::routesCost(f.instance, f.nodeRoutes());
    bool failed = false;
    auto applied = [&] {
      ++exchanged;
      for (int index : f.engine.touched()) swap.changed(f.solution.routeOf(index));
      const std::optional<int64_t> recomputed = testing::routesCost(f.instance, f.nodeRoutes());
      failed = failed || !recomputed;
      ASSERT_TRUE(recomputed) << "an exchange left an infeasible route";
      EXPECT_LT(*recomputed, cost);
      EXPECT_EQ(static_cast<int64_t>(f.engine.trueCost()), *recomputed);
      cost = *recomputed;
    };
    int passes = 0;
    while (swap.pass(applied) && !failed) ASSERT_LT(++passes, 1000);
    if (failed) continue;
    EXPECT_EQ(f.cheaperExchange(), std::nullopt) << "a cheaper exchange was left";
  }
  if (!c.applies) return;
  EXPECT_GT(started, 10);
  EXPECT_GT(exchanged, 10);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SwapStarCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return testing::caseName(info.param.name); });

}  // namespace
}  // namespace routing
