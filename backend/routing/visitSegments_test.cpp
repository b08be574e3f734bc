// Insertion checks from prefix and suffix summaries against the whole-route check, on random
// routes of random instances with windows, waiting limits, spans, route lengths and
// per-vehicle capacities: both must agree for every single and every ordered two-index
// insertion.
#include "routing/visitSegments.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace routing
