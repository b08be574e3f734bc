// The local search with priced excess load (and priced time warp), on random instances
// (symmetric and not, with windows and without) where every customer is a neighbour of every
// other: it keeps every customer exactly once, never ends above its start, and ends where no
// relocation of one customer and no swap of two (checked here by brute force over every
// position) lowers distance plus the price of excess and of time warp; and on long routes,
// where the moves within a route are priced from lines of stretches, that no move within a
// route of any kind the search makes does; and, where SWAP* prices its exchanges exactly, that no
// exchange of two customers between routes to any places does.
#include "routing/loadSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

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

// The local search on a model, with a generator of its own and a budget it does not reach here.
struct Searcher {
  Searcher(const LoadModel& m, uint64_t seed) : budget(parameters()), rng(seed), search(m, rng, budget) {}
  static RoutingSearchParameters parameters() {
    RoutingSearchParameters p = DefaultRoutingSearchParameters();
    p.work_limit = 20000000;
    return p;
  }
  Budget budget;
  Rng rng;
  LoadSearch search;
};

// Customers 1 .. customers in a random order.
std::vector<int> shuffledCustomers(Rng& rng, int customers) {
  std::vector<int> order;
  for (int c = 1; c <= customers; ++c) order.push_back(c);
  for (size_t k = order.size(); k > 1; --k)
    std::swap(order[k - 1], order[static_cast<size_t>(rng.below(static_cast<int>(k)))]);
  return order;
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
    Searcher searcher(m, static_cast<uint64_t>(round));
    for (double penalty : penalties) {
      SCOPED_TRACE("penalty " + std::to_string(penalty));
      // A random start: customers dealt to routes in a random order.
      const std::vector<int> order = shuffledCustomers(rng, customers);
      LoadRoutes routes(static_cast<size_t>(fleet));
      for (size_t k = 0; k < order.size(); ++k) routes[k % routes.size()].push_back(order[k]);
      const double start = priced(m, routes, penalty);
      searcher.search.run(routes, penalty, 2 * penalty);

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

// Every move within one route that the search makes, on the route's customers c: one customer
// or two in a row (also reversed) to any other place, a customer or two in a row swapped with
// a customer or two in a row that they do not touch, and the reversal of a stretch of two or
// more that follows a customer. The best penalised cost among them, by trying them all.
double bestWithinRoutes(const LoadModel& m, const LoadRoutes& routes, double penalty) {
  double best = priced(m, routes, penalty);
  auto offer = [&](size_t r, const std::vector<int>& customers) {
    LoadRoutes next = routes;
    next[r] = customers;
    best = std::min(best, priced(m, next, penalty));
  };
  auto span = [](const std::vector<int>& c, int from, int to) {  // c[from .. to - 1]
    return std::vector<int>(c.begin() + from, c.begin() + to);
  };
  for (size_t r = 0; r < routes.size(); ++r) {
    const std::vector<int>& c = routes[r];
    const int n = static_cast<int>(c.size());
    for (int length = 1; length <= 2; ++length)
      for (int i = 0; i + length <= n; ++i) {
        std::vector<int> rest = span(c, 0, i), chain = span(c, i, i + length);
        const std::vector<int> tail = span(c, i + length, n);
        rest.insert(rest.end(), tail.begin(), tail.end());
        for (bool reversed : {false, true}) {
          if (reversed && length == 1) continue;
          std::vector<int> moved = chain;
          if (reversed) std::reverse(moved.begin(), moved.end());
          for (int place = 0; place <= static_cast<int>(rest.size()); ++place) {
            if (reversed && place == i) continue;  // in place: a reversal below where it follows a customer
            std::vector<int> next = rest;
            next.insert(next.begin() + place, moved.begin(), moved.end());
            offer(r, next);
          }
        }
      }
    // Chains at i (length a) and j (length b), j after the first chain with at least one customer between.
    for (int a = 1; a <= 2; ++a)
      for (int b = 1; b <= 2; ++b)
        for (int i = 0; i + a <= n; ++i)
          for (int j = i + a + 1; j + b <= n; ++j) {
            std::vector<int> next = span(c, 0, i);
            for (const std::vector<int>& part :
                 {span(c, j, j + b), span(c, i + a, j), span(c, i, i + a), span(c, j + b, n)})
              next.insert(next.end(), part.begin(), part.end());
            offer(r, next);
          }
    for (int from = 1; from < n; ++from)
      for (int to = from + 1; to < n; ++to) {
        std::vector<int> next = c;
        std::reverse(next.begin() + from, next.begin() + to + 1);
        offer(r, next);
      }
  }
  return best;
}

// Distance plus the price of excess of one route (time warp left out).
double routeCost(const LoadModel& m, const std::vector<int>& route, double penalty) {
  const LoadRoutes one{route};
  return routesDistance(m, one) + penalty * static_cast<double>(routesExcess(m, one));
}

// The best cost reachable by one SWAP* exchange: u of one route and v of another change
// routes, each to any place of the other route, by trying every pair and every place.
double bestExchange(const LoadModel& m, const LoadRoutes& routes, double penalty) {
  double total = 0;
  for (const std::vector<int>& route : routes) total += routeCost(m, route, penalty);
  double best = total;
  // The cheapest route made of `route` without its customer at `out` and with `in` at any place.
  auto cheapest = [&](const std::vector<int>& route, size_t out, int in) {
    std::vector<int> rest = route;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(out));
    double least = std::numeric_limits<double>::infinity();
    for (size_t at = 0; at <= rest.size(); ++at) {
      std::vector<int> next = rest;
      next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), in);
      least = std::min(least, routeCost(m, next, penalty));
    }
    return least;
  };
  for (size_t a = 0; a < routes.size(); ++a)
    for (size_t b = a + 1; b < routes.size(); ++b) {
      const double now = routeCost(m, routes[a], penalty) + routeCost(m, routes[b], penalty);
      for (size_t i = 0; i < routes[a].size(); ++i)
        for (size_t j = 0; j < routes[b].size(); ++j)
          best = std::min(best, total - now + cheapest(routes[a], i, routes[b][j]) +
                                    cheapest(routes[b], j, routes[a][i]));
    }
  return best;
}

TEST(LoadSearch, EndsWhereNoMoveWithinALongRouteGains) {
  Rng rng(5);
  for (int round = 0; round < 24; ++round) {
    const int customers = 20 + round % 15, fleet = 1 + round % 2;
    const Windows windows = round % 3 == 0 ? Windows::None : round % 3 == 1 ? Windows::Narrow : Windows::Wide;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(customers) + " customers");
    const LoadModel m = randomModel(rng, customers, fleet, round % 2 == 1, windows);
    Searcher searcher(m, static_cast<uint64_t>(round));
    for (double penalty : {0.5, 20.0}) {
      SCOPED_TRACE("penalty " + std::to_string(penalty));
      // A random start: each route takes a run of customers in a random order.
      const std::vector<int> order = shuffledCustomers(rng, customers);
      LoadRoutes routes(static_cast<size_t>(fleet));
      for (size_t k = 0; k < order.size(); ++k) routes[k * routes.size() / order.size()].push_back(order[k]);
      LoadRoutes unpricedWarp = routes;
      searcher.search.run(routes, penalty, 2 * penalty);
      ASSERT_FALSE(searcher.budget.exhausted());
      EXPECT_GE(bestWithinRoutes(m, routes, penalty), priced(m, routes, penalty) - 1e-6);
      // With time warp at no price (with windows the windowed search still runs, pricing it as
      // zero) SWAP* prices every exchange exactly: from the other's place and the three cheapest
      // places listed per customer, as the brute force does.
      searcher.search.run(unpricedWarp, penalty, 0);
      ASSERT_FALSE(searcher.budget.exhausted());
      double end = 0;
      for (const std::vector<int>& route : unpricedWarp) end += routeCost(m, route, penalty);
      EXPECT_GE(bestExchange(m, unpricedWarp, penalty), end - 1e-6);
    }
  }
}

}  // namespace
}  // namespace routing
