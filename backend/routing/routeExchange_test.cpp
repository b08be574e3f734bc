// The crossover by whole routes on random parents (with windows and without, symmetric and not,
// parents of different route counts): the child keeps every customer exactly once, in no more
// routes than the parent it is built into; parents that agree give that solution back. The child
// of one parent by strings keeps every customer once as well, whatever the routes' lengths.
#include "routing/routeExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "routing/searchParameters.h"

namespace routing {
namespace {

LoadModel randomModel(Rng& rng, int customers, bool windows, bool asymmetric) {
  LoadModel m;
  m.customers = customers;
  m.routes = customers;
  const size_t size = static_cast<size_t>(customers) + 1;
  std::vector<std::pair<int, int>> xy;
  for (size_t k = 0; k < size; ++k) xy.emplace_back(rng.below(100), rng.below(100));
  m.dist.assign(size * size, 0);
  // The extra is drawn for every ordered pair on its own, so the two directions between a pair can
  // differ by up to 19.
  for (size_t a = 0; a < size; ++a)
    for (size_t b = 0; b < size; ++b)
      m.dist[a * size + b] = std::hypot(xy[a].first - xy[b].first, xy[a].second - xy[b].second) +
                             (asymmetric && a != b ? rng.below(20) : 0);
  m.symmetric = !asymmetric && !windows;
  m.demand.assign(size, 0);
  for (size_t c = 1; c < size; ++c) m.demand[c] = 1 + rng.below(9);
  // Parents often exceed this: 30 customers in 6 routes average 5 stops at a mean demand of 5, a
  // load of 25 against 20, so the load price takes part in choosing positions.
  m.capacity = 20;
  // The lists stay empty here: exchangeRoutes does not read them, while ruinStrings needs
  // addNearest first, or it could ruin only the route of its seed.
  m.near.resize(size);
  if (!windows) return m;
  m.open.assign(size, 0);
  m.close.assign(size, 1000);
  m.endClose = 1000;
  for (size_t c = 1; c < size; ++c) {
    m.open[c] = rng.below(300);
    m.close[c] = m.open[c] + 30 + rng.below(100);
  }
  m.travel.assign(size * size, 0);
  // Travel is the truncated distance plus 5 and takes over its asymmetry: a distance of 14.8 gives
  // 19.
  for (size_t a = 0; a < size; ++a)
    for (size_t b = 0; b < size; ++b)
      m.travel[a * size + b] = a == b ? 0 : static_cast<int64_t>(m.dist[a * size + b]) + 5;
  return m;
}

// Every customer once, cut at random into `routes` routes (none empty).
LoadRoutes randomRoutes(Rng& rng, int customers, int routes) {
  std::vector<int> order(static_cast<size_t>(customers));
  for (int c = 1; c <= customers; ++c) order[static_cast<size_t>(c - 1)] = c;
  for (size_t k = order.size(); k > 1; --k)
    std::swap(order[k - 1], order[static_cast<size_t>(rng.below(static_cast<int>(k)))]);
  LoadRoutes result(static_cast<size_t>(routes));
  // The first customers of the shuffled order open one route each, which leaves none empty as long
  // as routes <= customers. With 12 customers and 4 routes, indices 0 to 3 open the routes and 4
  // to 11 land at random.
  for (int k = 0; k < customers; ++k)
    result[static_cast<size_t>(k < routes ? k : rng.below(routes))].push_back(order[static_cast<size_t>(k)]);
  return result;
}

void expectEveryCustomerOnce(const LoadRoutes& child, int customers) {
  std::vector<int> seen(static_cast<size_t>(customers) + 1, 0);
  for (const std::vector<int>& route : child) {
    EXPECT_FALSE(route.empty());
    for (int customer : route) ++seen[static_cast<size_t>(customer)];
  }
  for (int customer = 1; customer <= customers; ++customer) EXPECT_EQ(seen[static_cast<size_t>(customer)], 1);
}

struct Case {
  const char* name;
  int customers, routesFrom, routesInto;
  bool windows, asymmetric;
};

TEST(RouteExchange, ChildKeepsEveryCustomerOnceWithinTheRoutesOfItsParent) {
  const Case cases[] = {
      {"windows", 30, 6, 6, true, false},
      {"windows, fewer routes to take from", 30, 3, 7, true, false},
      {"windows, more routes to take from", 30, 8, 4, true, false},
      {"windows, asymmetric", 25, 5, 5, true, true},
      {"loads only", 30, 5, 6, false, false},
      {"one route each", 12, 1, 1, true, false},
      {"one route into many", 12, 1, 4, true, false},
  };
  // One budget serves all cases: exchangeRoutes spends from it but does not stop on it, so earlier
  // seeds do not cut later ones short.
  Budget budget(RoutingSearchParameters{});
  for (const Case& c : cases)
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      // Model, parents and crossover draw from this one generator in turn, so the seed in the
      // trace is enough to repeat a failing case.
      Rng rng(seed);
      const LoadModel m = randomModel(rng, c.customers, c.windows, c.asymmetric);
      const LoadRoutes from = randomRoutes(rng, c.customers, c.routesFrom);
      const LoadRoutes into = randomRoutes(rng, c.customers, c.routesInto);
      const LoadRoutes child = exchangeRoutes(m, from, into, {.load = 10, .warp = 10}, rng, budget);
      EXPECT_LE(child.size(), into.size());
      expectEveryCustomerOnce(child, c.customers);
    }
}

// Equal parents have equally many routes, so both runs start at the same index and already hold
// the same customers: no shift is made, nothing is missing, and both children equal the parent.
TEST(RouteExchange, ParentsThatAgreeGiveTheirSolutionBack) {
  Budget budget(RoutingSearchParameters{});
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    const LoadModel m = randomModel(rng, 20, true, false);
    const LoadRoutes parent = randomRoutes(rng, 20, 5);
    LoadRoutes child = exchangeRoutes(m, parent, parent, {.load = 10, .warp = 10}, rng, budget);
    LoadRoutes expected = parent;
    // The child lists its routes from the start of the run, for example 3, 4, 0, 1, 2, so route
    // order is sorted away; the order of visits within a route must still match.
    std::sort(child.begin(), child.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(child, expected);
  }
}

// Each customer's nearest others by distance, as the population search gives them.
void addNearest(LoadModel& m, size_t count) {
  const size_t size = static_cast<size_t>(m.customers) + 1;
  for (size_t a = 1; a < size; ++a) {
    std::vector<int> others;
    for (size_t b = 1; b < size; ++b)
      if (b != a) others.push_back(static_cast<int>(b));
    std::stable_sort(others.begin(), others.end(),
                     [&](int x, int y) { return m.d(static_cast<int>(a), x) < m.d(static_cast<int>(a), y); });
    // With 12 customers there are only 11 others, fewer than the 20 asked for.
    others.resize(std::min(count, others.size()));
    m.near[a] = others;
  }
}

TEST(RuinStrings, ChildKeepsEveryCustomerOnceWithinTheRoutesOfItsParent) {
  struct StringCase {
    const char* name;
    int customers, routes;
    bool windows;
  };
  // The average route length steers the ruin: 60 customers in 2 routes give strings of up to 10
  // and at most 2 of them, while 12 in 6 give strings of up to 2 and a draw of up to 12 strings,
  // more than there are routes. A single route loses one string only.
  const StringCase cases[] = {
      {"two long routes with windows", 60, 2, true},
      {"many short routes with windows", 40, 10, true},
      {"routes shorter than a string", 12, 6, true},
      {"one route", 25, 1, true},
      {"loads only", 40, 3, false},
  };
  Budget budget(RoutingSearchParameters{});
  for (const StringCase& c : cases)
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      Rng rng(seed);
      LoadModel m = randomModel(rng, c.customers, c.windows, false);
      addNearest(m, 20);
      const LoadRoutes parent = randomRoutes(rng, c.customers, c.routes);
      const LoadRoutes child = ruinStrings(m, parent, {.load = 10, .warp = 10}, rng, budget);
      EXPECT_LE(child.size(), parent.size());
      expectEveryCustomerOnce(child, c.customers);
    }
}

}  // namespace
}  // namespace routing
