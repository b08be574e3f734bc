// The move engine's feasibility on moves between random routes of small instances: a move
// is feasible for the engine exactly when every route it builds, spelled out visit by
// visit, is feasible for the route checker. Relocations of every customer next to every
// other one join many pairs of customers by new arcs, among them arcs that no route can take
// and arcs that are just open, in both directions on asymmetric transits.
#include "routing/moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

// Two customers close together east of the depot (demand 3 each), one north and one south
// (2 and 1); distances are city-block. The move puts customer 2 right after customer 1, into a
// route whose vehicle cannot take the two; another vehicle can, and the routes trade vehicles.
struct TradeCase {
  const char* name;
  std::vector<int64_t> capacity;
  std::vector<std::vector<int>> before;  // nodes per vehicle
  std::vector<std::vector<int>> after;   // empty: the move is refused
};

const TradeCase kTrades[] = {
    // The two routes of the move trade their vehicles.
    {"the move's own routes", {5, 10}, {{1}, {2, 3, 4}}, {{3, 4}, {1, 2}}},
    // The move empties a route of the small class; a route of the big one that the move leaves
    // alone takes the two and hands its visits to the small vehicle.
    {"a route the move leaves alone", {5, 5, 10}, {{1}, {2}, {3, 4}}, {{3, 4}, {}, {1, 2}}},
    // The other class is smaller still: no vehicle takes the two.
    {"no vehicle big enough", {5, 5, 4}, {{1}, {2}, {3, 4}}, {}},
};

class VehicleTrade : public ::testing::TestWithParam<TradeCase> {};

TEST_P(VehicleTrade, RouteTooFullForItsVehicleTakesAnotherOne) {
  const TradeCase& c = GetParam();
  const int64_t x[] = {0, 10, 11, 0, 0}, y[] = {0, 0, 0, 10, -10};
  testing::Instance in;
  in.nodes = 5;
  in.vehicles = static_cast<int>(c.capacity.size());
  in.capacity = c.capacity;
  in.demand = {0, 3, 3, 2, 1};
  in.dist.assign(5, std::vector<int64_t>(5, 0));
  for (size_t a = 0; a < 5; ++a)
    for (size_t b = 0; b < 5; ++b) in.dist[a][b] = std::abs(x[a] - x[b]) + std::abs(y[a] - y[b]);
  testing::EngineParts h(in, 1);
  const RoutingIndexManager& manager = *h.built.manager;
  auto index = [&](int node) { return static_cast<int>(manager.NodeToIndex(node)); };
  auto routeOfVehicle = [&](int vehicle) {
    for (int r = 0; r < h.solution.numRoutes(); ++r)
      if (h.solution.route(r).vehicle == vehicle) return r;
    return -1;
  };
  for (int v = 0; v < in.vehicles; ++v) {
    const int r = routeOfVehicle(v);
    std::vector<int> visits = h.solution.route(r).visits;
    for (int node : c.before[static_cast<size_t>(v)]) visits.insert(visits.end() - 1, index(node));
    h.solution.setRoute(r, visits);
  }
  h.engine.resync();
  const Wide before = h.engine.trueCost();

  const int A = h.solution.routeOf(index(1)), B = h.solution.routeOf(index(2)), j = h.solution.posOf(index(2));
  const int mA = static_cast<int>(h.solution.route(A).visits.size());
  const int mB = static_cast<int>(h.solution.route(B).visits.size());
  NewRoute next[2];
  next[0].route = A;
  next[0].part(A, 0, mA - 2);
  next[0].single(index(2));
  next[0].part(A, mA - 1, mA - 1);
  next[1].route = B;
  next[1].part(B, 0, j - 1);
  next[1].part(B, j + 1, mB - 1);
  ASSERT_FALSE(h.engine.feasible(next, 2));  // as the move stands, the vehicle is too small

  const bool moved = h.engine.improve(next, 2);
  ASSERT_EQ(moved, !c.after.empty());
  for (int v = 0; v < in.vehicles; ++v) {
    const Route& route = h.solution.route(routeOfVehicle(v));
    std::vector<int> nodes;
    for (size_t k = 1; k + 1 < route.visits.size(); ++k) nodes.push_back(manager.IndexToNode(route.visits[k]));
    EXPECT_EQ(nodes, (moved ? c.after : c.before)[static_cast<size_t>(v)]) << "vehicle " << v;
    EXPECT_TRUE(h.checker.feasibleVisits(v, route.visits)) << "vehicle " << v;
  }
  if (moved) {
    EXPECT_LT(h.engine.trueCost(), before);
    EXPECT_EQ(h.engine.trueCost(), h.solution.cost());
  }
}

INSTANTIATE_TEST_SUITE_P(Fleets, VehicleTrade, ::testing::ValuesIn(kTrades),
                         [](const ::testing::TestParamInfo<TradeCase>& info) {
                           return testing::caseName(info.param.name);
                         });

}  // namespace
}  // namespace routing
