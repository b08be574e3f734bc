// Ejection of several entities from one route for an insertion: on random routes with
// windows, pairs, ride limits, capacities and spans the search finds exactly the lightest
// (then cheapest) ejection that brute force over every subset and place finds. (The public
// solve's brute-force agreement tests run route elimination with it on windowed models.)
#include "routing/ejectionSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "routing/construction.h"
#include "routing/repair.h"
#include "routing/testSupport.h"

namespace routing {
namespace {

using testing::Shape;

struct Harness : testing::EngineParts {
  explicit Harness(const testing::Instance& in)
      : EngineParts(in, 3), entityOf(static_cast<size_t>(problem.numIndices), -1) {
    for (size_t e = 0; e < entities.size(); ++e) {
      entityOf[static_cast<size_t>(entities[e].first)] = static_cast<int>(e);
      if (entities[e].second >= 0) entityOf[static_cast<size_t>(entities[e].second)] = static_cast<int>(e);
    }
  }

  std::vector<int> entityOf;
};

Wide routeCost(const CostModel& costs, const std::vector<int>& visits) {
  Wide total = 0;
  for (size_t k = 1; k < visits.size(); ++k) total += costs.arc(visits[k - 1], visits[k]);
  return total;
}

// Every subset of at most maxEjected of the route's entities taken out, entity e put at every
// place (both orders of an unordered pair), each result checked on the whole route.
Ejection bruteForce(Harness& h, const Route& route, int e, const std::vector<int64_t>& weight, int maxEjected) {
  std::vector<int> inRoute;
  for (size_t k = 1; k + 1 < route.visits.size(); ++k) {
    const int ent = h.entityOf[static_cast<size_t>(route.visits[k])];
    if (h.entities[static_cast<size_t>(ent)].first == route.visits[k]) inRoute.push_back(ent);
  }
  const Entity& en = h.entities[static_cast<size_t>(e)];
  Ejection best;
  const Wide before = routeCost(h.costs, route.visits);
  std::vector<int> ejected;
  std::function<void(size_t)> choose = [&](size_t from) {
    int64_t w = 0;
    for (int x : ejected) w += weight[static_cast<size_t>(x)];
    std::vector<int> reduced;
    for (int index : route.visits) {
      const int ent = h.entityOf[static_cast<size_t>(index)];
      if (ent < 0 || std::find(ejected.begin(), ejected.end(), ent) == ejected.end()) reduced.push_back(index);
    }
    const int m = static_cast<int>(reduced.size());
    for (int order = 0; order < (en.second >= 0 && !en.ordered ? 2 : 1); ++order) {
      const int x = order == 0 ? en.first : en.second, y = order == 0 ? en.second : en.first;
      for (int i = 0; i + 1 < m; ++i)
        for (int k = i; k + 1 < m; ++k) {
          if (y < 0 && k > i) break;
          std::vector<int> trial;
          for (int j = 0; j < m; ++j) {
            trial.push_back(reduced[static_cast<size_t>(j)]);
            if (j == i) trial.push_back(x);
            if (y >= 0 && j == k) trial.push_back(y);
          }
          if (!h.checker.feasibleVisits(route.vehicle, trial)) continue;
          const Wide delta = routeCost(h.costs, trial) - before;
          if (best.found && (w > best.weight || (w == best.weight && delta >= best.delta))) continue;
          best.found = true;
          best.weight = w;
          best.delta = delta;
          best.visits = trial;
          best.ejected = ejected;
        }
    }
    if (static_cast<int>(ejected.size()) == maxEjected) return;
    for (size_t n = from; n < inRoute.size(); ++n) {
      ejected.push_back(inRoute[n]);
      choose(n + 1);
      ejected.pop_back();
    }
  };
  choose(0);
  return best;
}

TEST(EjectionSearch, FindsTheLightestEjectionThatBruteForceFinds) {
  const Shape shapes[] = {
      {.customers = 14, .vehicles = 3, .windows = true},
      {.customers = 14, .vehicles = 3, .windows = true, .slack = true, .span = true},
      {.customers = 12, .vehicles = 3, .windows = true, .pairs = true, .ride = true},
      {.customers = 12, .vehicles = 2, .pairs = true, .asymmetric = true},
  };
  int compared = 0, found = 0, severalOut = 0;
  for (const Shape& shape : shapes)
    for (int seed = 1; seed <= 6; ++seed) {
      testing::Instance instance = testing::randomInstance(static_cast<uint64_t>(seed), shape);
      for (size_t k = 1; k < instance.window.size(); ++k) instance.window[k].second += 100;
      if (instance.maxTime) *instance.maxTime += 100;
      for (auto& limit : instance.rideLimit)
        if (limit) *limit += 50;
      Harness h(instance);
      parallelCheapestInsertion(h.engine, h.entities);
      Rng weights(static_cast<uint64_t>(seed));
      std::vector<int64_t> weight(h.entities.size());
      for (auto& w : weight) w = 1 + weights.below(4);
      EjectionSearch search(h.problem, h.costs, h.entities, h.entityOf);
      for (int r = 0; r < h.solution.numRoutes(); ++r) {
        const Route& route = h.solution.route(r);
        if (route.customers() < 2) continue;
        // Each entity of the other routes into this one.
        for (int e = 0; e < static_cast<int>(h.entities.size()); ++e) {
          const int at = h.solution.routeOf(h.entities[static_cast<size_t>(e)].first);
          if (at == r) continue;
          for (int maxEjected = 1; maxEjected <= 3; ++maxEjected) {
            SCOPED_TRACE("shape " + std::to_string(&shape - shapes) + ", seed " + std::to_string(seed) + ", route " +
                         std::to_string(r) + ", entity " + std::to_string(e) + ", at most " +
                         std::to_string(maxEjected));
            const Ejection expected = bruteForce(h, route, e, weight, maxEjected);
            Ejection got;
            std::function<bool(const std::vector<int>&)> accept;
            if (!h.problem.differences.empty())
              accept = [&](const std::vector<int>& visits) { return h.checker.feasibleVisits(route.vehicle, visits); };
            search.search(route, e, weight, maxEjected, int64_t{1} << 40, accept, got);
            ++compared;
            ASSERT_EQ(got.found, expected.found);
            if (!got.found) continue;
            ++found;
            severalOut += got.ejected.size() > 1 ? 1 : 0;
            EXPECT_EQ(got.weight, expected.weight);
            EXPECT_EQ(got.delta, expected.delta);
            EXPECT_TRUE(h.checker.feasibleVisits(route.vehicle, got.visits));
            EXPECT_EQ(got.delta, routeCost(h.costs, got.visits) - routeCost(h.costs, route.visits));
            // The result holds the route's visits but the ejected ones, and the entity.
            size_t expectedSize = route.visits.size() + (h.entities[static_cast<size_t>(e)].second >= 0 ? 2 : 1);
            for (int x : got.ejected) expectedSize -= h.entities[static_cast<size_t>(x)].second >= 0 ? 2 : 1;
            EXPECT_EQ(got.visits.size(), expectedSize);
          }
        }
      }
    }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(found, 200);
  EXPECT_GT(severalOut, 20);
}

}  // namespace
}  // namespace routing
