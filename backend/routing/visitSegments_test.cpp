// Insertion checks from prefix and suffix summaries against the whole-route check, on random
// routes of random instances with windows, waiting limits, spans, route lengths and
// per-vehicle capacities: both must agree for every single and every ordered two-index
// insertion.
#include "routing/visitSegments.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "routing/routeChecker.h"
#include "routing/testSupport.h"

namespace routing {
namespace {

TEST(VisitSegments, InsertionsAgreeWithTheWholeRouteCheck) {
  const testing::Shape shapes[] = {
      {.customers = 9, .vehicles = 2, .windows = true},
      {.customers = 9, .vehicles = 2, .windows = true, .slack = true, .span = true},
      {.customers = 8, .vehicles = 3, .windows = true, .maxDist = true, .asymmetric = true},
      {.customers = 10, .vehicles = 2},
  };
  int feasible = 0, infeasible = 0;
  for (const testing::Shape& shape : shapes)
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      const testing::Instance instance = testing::randomInstance(seed, shape);
      const testing::Built built = testing::buildModel(instance);
      const Problem p = compileProblem(*built.model);
      RouteChecker checker(p);
      VisitSegments segments(p);
      uint64_t state = seed;
      auto below = [&state](size_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<size_t>((state >> 33) % bound);
      };
      std::vector<int> customers = p.customers;
      for (size_t k = customers.size(); k > 1; --k) std::swap(customers[k - 1], customers[below(k)]);
      const int vehicle = static_cast<int>(below(static_cast<size_t>(p.numVehicles)));
      const size_t onRoute = below(customers.size() - 1);
      std::vector<int> visits = {p.startOf[static_cast<size_t>(vehicle)]};
      visits.insert(visits.end(), customers.begin(), customers.begin() + static_cast<std::ptrdiff_t>(onRoute));
      visits.push_back(p.endOf[static_cast<size_t>(vehicle)]);
      const int x = customers[onRoute], y = customers[onRoute + 1];
      const int m = static_cast<int>(visits.size());
      segments.build(vehicle, visits);
      auto spelled = [&](int i, int k, bool both) {
        std::vector<int> out;
        for (int j = 0; j < m; ++j) {
          out.push_back(visits[static_cast<size_t>(j)]);
          if (j == i) out.push_back(x);
          if (both && j == k) out.push_back(y);
        }
        return out;
      };
      for (int i = 0; i <= m - 2; ++i) {
        const bool expected = checker.feasibleVisits(vehicle, spelled(i, -1, false));
        EXPECT_EQ(segments.singleFeasible(i, x), expected) << "seed " << seed << " single after " << i;
        (expected ? feasible : infeasible) += 1;
        std::vector<int> found;
        segments.pairScan(i, x, y, [&](int k) { found.push_back(k); });
        std::vector<int> wanted;
        for (int k = i; k <= m - 2; ++k)
          if (checker.feasibleVisits(vehicle, spelled(i, k, true))) wanted.push_back(k);
        EXPECT_EQ(found, wanted) << "seed " << seed << " pair, first after " << i;
      }
    }
  // Both outcomes occur often enough for the agreement to mean something.
  EXPECT_GT(feasible, 50);
  EXPECT_GT(infeasible, 50);
}

// The sweep for the cheapest pair placement against brute force: every (i, k) spelled out
// and checked on the whole route, the cheapest kept, the first in (i, k) order of equal ones.
// Routes in window order are long and mostly feasible, so that many pickup places stay open
// together; pickups and deliveries load and unload (the peak load depends on where x goes),
// and some positions are blocked.
TEST(VisitSegments, SweepFindsTheFirstCheapestPairPlacement) {
  const testing::Shape shapes[] = {
      {.customers = 16, .vehicles = 2, .windows = true, .pairs = true},
      {.customers = 16, .vehicles = 2, .windows = true, .slack = true, .span = true, .pairs = true},
      {.customers = 14, .vehicles = 3, .windows = true, .pairs = true, .maxDist = true, .asymmetric = true},
      {.customers = 12, .vehicles = 2, .pairs = true},
      {.customers = 12, .vehicles = 2, .pairs = true, .asymmetric = true},
  };
  int found = 0, none = 0, inside = 0;
  for (const testing::Shape& shape : shapes)
    for (uint64_t seed = 1; seed <= 400; ++seed) {
      // The pairs' loads (up at the pickup, down at the delivery) without the pairs: the
      // dimensions alone decide, as for the sweep.
      testing::Instance instance = testing::randomInstance(seed, shape);
      instance.pairs.clear();
      if (seed % 3 != 0)  // narrower windows
        for (auto& [open, close] : instance.window) close = open + (close - open) / 3;
      const testing::Built built = testing::buildModel(instance);
      const Problem p = compileProblem(*built.model);
      const CostModel costs(p);
      RouteChecker checker(p);
      VisitSegments segments(p);
      uint64_t state = seed * 31 + 7;
      auto below = [&state](size_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<size_t>((state >> 33) % bound);
      };
      std::vector<int> customers = p.customers;
      for (size_t k = customers.size(); k > 1; --k) std::swap(customers[k - 1], customers[below(k)]);
      const int x = customers[0], y = customers[1];
      // The others in window order, each kept where the route stays feasible.
      std::vector<int> rest(customers.begin() + 2, customers.end());
      if (!instance.window.empty())
        std::stable_sort(rest.begin(), rest.end(), [&](int a, int b) {
          return instance.window[static_cast<size_t>(p.nodeOf[static_cast<size_t>(a)])].first <
                 instance.window[static_cast<size_t>(p.nodeOf[static_cast<size_t>(b)])].first;
        });
      const int vehicle = static_cast<int>(below(static_cast<size_t>(p.numVehicles)));
      std::vector<int> visits = {p.startOf[static_cast<size_t>(vehicle)], p.endOf[static_cast<size_t>(vehicle)]};
      for (int c : rest) {
        visits.insert(visits.end() - 1, c);
        if (!checker.feasibleVisits(vehicle, visits)) visits.erase(visits.end() - 2);
      }
      const int m = static_cast<int>(visits.size());
      std::vector<char> blocked;
      if (seed % 2 == 0)
        for (int g = 0; g < m - 1; ++g) blocked.push_back(below(5) == 0 ? 1 : 0);
      auto open = [&blocked](int g) { return blocked.empty() || !blocked[static_cast<size_t>(g)]; };

      PairChoice wanted;
      for (int i = 0; i <= m - 2; ++i)
        for (int k = i; k <= m - 2; ++k) {
          if (!open(i) || !open(k)) continue;
          std::vector<int> spelled;
          for (int j = 0; j < m; ++j) {
            spelled.push_back(visits[static_cast<size_t>(j)]);
            if (j == i) spelled.push_back(x);
            if (j == k) spelled.push_back(y);
          }
          if (!checker.feasibleVisits(vehicle, spelled)) continue;
          Wide delta = 0;
          for (size_t j = 1; j < spelled.size(); ++j) delta += costs.arc(spelled[j - 1], spelled[j]);
          for (size_t j = 1; j < visits.size(); ++j) delta -= costs.arc(visits[j - 1], visits[j]);
          if (!wanted.found || delta < wanted.delta) wanted = {true, delta, i, k};
        }
      segments.build(vehicle, visits);
      int64_t tried = 0;
      const PairChoice got = segments.cheapestPair(costs, x, y, blocked, tried);
      const std::string where = "shape " + std::to_string(&shape - shapes) + " seed " + std::to_string(seed);
      ASSERT_EQ(got.found, wanted.found) << where;
      if (!wanted.found) {
        ++none;
        continue;
      }
      ++found;
      if (wanted.i > 0 && wanted.k < m - 2) ++inside;
      EXPECT_EQ(static_cast<int64_t>(got.delta), static_cast<int64_t>(wanted.delta)) << where;
      EXPECT_EQ(got.i, wanted.i) << where;
      EXPECT_EQ(got.k, wanted.k) << where;
    }
  // Both outcomes, and best places away from the route's ends, occur often enough to mean something.
  EXPECT_GT(found, 100);
  EXPECT_GT(none, 20);
  EXPECT_GT(inside, 50);
}

}  // namespace
}  // namespace routing
