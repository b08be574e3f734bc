// The local search with priced excess load (and priced time warp), on random instances
// (symmetric and not, with windows and without) where every customer is a neighbour of every
// other: it keeps every customer exactly once, never ends above its start, and ends where no
// relocation of one customer and no swap of two (checked here by brute force over every
// position) lowers distance plus the price of excess and of time warp.
#include "routing/loadSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "routing/searchParameters.h"

namespace routing {
namespace {

// Windows: none, narrow (an order of visits close to forced) or wide (distance decides more).
enum class Windows { None, Narrow, Wide };

LoadModel randomModel(Rng& rng, int customers, int routes, bool asymmetric, Windows windows) {
  LoadModel m;
  m.customers = customers;
  m.routes = routes;
  const int size = customers + 1;
  std::vector<std::pair<int, int>> xy;
  for (int k = 0; k < size; ++k) xy.emplace_back(rng.below(100), rng.below(100));
  m.dist.assign(static_cast<size_t>(size * size), 0);
  for (int a = 0; a < size; ++a)
    for (int b = 0; b < size; ++b) {
      const double dx = xy[static_cast<size_t>(a)].first - xy[static_cast<size_t>(b)].first;
      const double dy = xy[static_cast<size_t>(a)].second - xy[static_cast<size_t>(b)].second;
      m.dist[static_cast<size_t>(a * size + b)] =
          std::round(std::sqrt(dx * dx + dy * dy)) + (asymmetric && a != b ? rng.below(25) : 0);
    }
  m.symmetric = !asymmetric;
  m.demand.assign(static_cast<size_t>(size), 0);
  int64_t total = 0;
  for (int c = 1; c <= customers; ++c) total += m.demand[static_cast<size_t>(c)] = 1 + rng.below(9);
  m.capacity = total / routes + 3;
  m.near.resize(static_cast<size_t>(size));
  for (int u = 1; u <= customers; ++u)
    for (int v = 1; v <= customers; ++v)
      if (v != u) m.near[static_cast<size_t>(u)].push_back(v);
  if (windows == Windows::None) return m;
  // Travel takes the distance plus the service at the node left; windows open within the first 200.
  m.open.assign(static_cast<size_t>(size), 0);
  m.close.assign(static_cast<size_t>(size), 1000);
  m.endOpen = 0;
  m.endClose = 1000;
  std::vector<int64_t> service(static_cast<size_t>(size), 0);
  for (int c = 1; c <= customers; ++c) {
    m.open[static_cast<size_t>(c)] = rng.below(200);
    m.close[static_cast<size_t>(c)] =
        m.open[static_cast<size_t>(c)] + (windows == Windows::Narrow ? 20 + rng.below(80) : 150 + rng.below(250));
    service[static_cast<size_t>(c)] = rng.below(10);
  }
  m.travel.assign(static_cast<size_t>(size * size), 0);
  for (int a = 0; a < size; ++a)
    for (int b = 0; b < size; ++b)
      if (a != b)
        m.travel[static_cast<size_t>(a * size + b)] =
            static_cast<int64_t>(m.dist[static_cast<size_t>(a * size + b)]) + service[static_cast<size_t>(a)];
  m.symmetric = false;
  return m;
}

double priced(const LoadModel& m, const LoadRoutes& routes, double penalty) {
  // Time warp at twice the price of excess.
  return routesDistance(m, routes) + penalty * static_cast<double>(routesExcess(m, routes)) +
         2 * penalty * static_cast<double>(routesWarp(m, routes));
}

// The best penalised cost reachable by one relocation or one swap, by trying them all.
double bestNeighbour(const LoadModel& m, const LoadRoutes& routes, double penalty) {
  LoadRoutes all = routes;
  while (static_cast<int>(all.size()) < m.routes) all.emplace_back();
  double best = priced(m, all, penalty);
  for (size_t r = 0; r < all.size(); ++r)
    for (size_t i = 0; i < all[r].size(); ++i) {
      // Relocate all[r][i] to every position of every route.
      LoadRoutes without = all;
      const int u = without[r][i];
      without[r].erase(without[r].begin() + static_cast<std::ptrdiff_t>(i));
      for (size_t s = 0; s < without.size(); ++s)
        for (size_t at = 0; at <= without[s].size(); ++at) {
          LoadRoutes moved = without;
          moved[s].insert(moved[s].begin() + static_cast<std::ptrdiff_t>(at), u);
          best = std::min(best, priced(m, moved, penalty));
        }
      // Swap it with every other customer.
      for (size_t s = 0; s < all.size(); ++s)
        for (size_t j = 0; j < all[s].size(); ++j) {
          if (s == r && j == i) continue;
          LoadRoutes swapped = all;
          std::swap(swapped[r][i], swapped[s][j]);
          best = std::min(best, priced(m, swapped, penalty));
        }
    }
  return best;
}

TEST(LoadSearch, EndsAtALocalOptimumOfRelocationsAndSwapsWithEveryCustomerOnce) {
  Rng rng(11);
  const double penalties[] = {0.5, 4, 1000};
  for (int round = 0; round < 90; ++round) {
    const int customers = 5 + round % 10, fleet = 2 + round % 3;
    SCOPED_TRACE("round " + std::to_string(round));
    const Windows windows = round % 6 < 2 ? Windows::None : round % 6 < 4 ? Windows::Narrow : Windows::Wide;
    SCOPED_TRACE(windows == Windows::None     ? "no windows"
                 : windows == Windows::Narrow ? "narrow windows"
                                              : "wide windows");
    const LoadModel m = randomModel(rng, customers, fleet, round % 2 == 1, windows);
    RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
    parameters.work_limit = 20000000;
    Budget budget(parameters);
    Rng searchRng(static_cast<uint64_t>(round));
    LoadSearch search(m, searchRng, budget);
    for (double penalty : penalties) {
      SCOPED_TRACE("penalty " + std::to_string(penalty));
      // A random start: customers dealt to routes in a random order.
      std::vector<int> order;
      for (int c = 1; c <= customers; ++c) order.push_back(c);
      for (size_t k = order.size(); k > 1; --k)
        std::swap(order[k - 1], order[static_cast<size_t>(rng.below(static_cast<int>(k)))]);
      LoadRoutes routes(static_cast<size_t>(fleet));
      for (size_t k = 0; k < order.size(); ++k) routes[k % routes.size()].push_back(order[k]);
      const double start = priced(m, routes, penalty);
      search.run(routes, penalty, 2 * penalty);

      std::vector<int> seen;
      for (const std::vector<int>& route : routes) {
        EXPECT_FALSE(route.empty());
        seen.insert(seen.end(), route.begin(), route.end());
      }
      std::sort(seen.begin(), seen.end());
      std::vector<int> expected(static_cast<size_t>(customers));
      for (int c = 1; c <= customers; ++c) expected[static_cast<size_t>(c - 1)] = c;
      ASSERT_EQ(seen, expected);
      EXPECT_LE(static_cast<int>(routes.size()), m.routes);
      const double end = priced(m, routes, penalty);
      EXPECT_LE(end, start);
      EXPECT_GE(bestNeighbour(m, routes, penalty), end - 1e-6);
    }
  }
}

}  // namespace
}  // namespace routing
