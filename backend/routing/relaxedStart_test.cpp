// Models whose plans lie among routes that are short in duration, in waits or in rides, solved
// through the public API under a work budget: the limits are set to those of a plan that the
// model without them gives, so a plan is known to exist, and the answer must keep them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "routing/testSupport.h"

namespace routing {
namespace {

// The routes of a solve, or nothing.
std::optional<testing::NodeRoutes> solve(const testing::Instance& instance, int64_t work) {
  testing::Built built = testing::buildModel(instance);
  const Assignment* assignment = built.model->SolveWithParameters(testing::workBudget(work));
  if (!assignment) return std::nullopt;
  EXPECT_EQ(testing::checkAssignment(instance, built, *assignment), "");
  return testing::routesOf(built, *assignment);
}

// The least route-time limit under which the routes stay feasible.
int64_t shortestLimit(testing::Instance instance, const testing::NodeRoutes& routes) {
  int64_t lo = 0, hi = instance.horizon;  // infeasible at lo (or lo 0), feasible at hi
  instance.maxTime = hi;
  if (!testing::routesCost(instance, routes)) return hi;
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    instance.maxTime = mid;
    (testing::routesCost(instance, routes) ? hi : lo) = mid;
  }
  return hi;
}

TEST(RelaxedStart, RoutesAsShortAsAKnownPlanAreFound) {
  const struct {
    const char* what;
    testing::Shape shape;
    uint64_t seed;
  } cases[] = {
      {"one vehicle", {.customers = 22, .vehicles = 1, .span = true}, 3},
      {"one vehicle, the shortest tour", {.customers = 22, .vehicles = 1, .span = true}, 2},
      {"one vehicle, windows", {.customers = 20, .vehicles = 1, .windows = true, .span = true}, 1},
      {"one vehicle, other windows", {.customers = 20, .vehicles = 1, .windows = true, .span = true}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::Instance instance = testing::randomInstance(c.seed, c.shape);
    for (int64_t& capacity : instance.capacity) capacity = 1000;
    for (auto& limit : instance.rideLimit) limit = std::nullopt;
    instance.horizon = instance.slackMax = 5000;
    for (size_t k = 1; k < instance.window.size(); ++k) instance.window[k].second += 2000;  // opening times
    instance.maxTime.reset();
    const std::optional<testing::NodeRoutes> free = solve(instance, 1000000);
    ASSERT_TRUE(free.has_value());
    instance.maxTime = shortestLimit(instance, *free);
    SCOPED_TRACE("routes of at most " + std::to_string(*instance.maxTime));
    EXPECT_TRUE(solve(instance, 1000000).has_value());
  }
}

// Two customers whose windows lie further apart than a route may last, for one vehicle: no
// plan, though each customer alone fits, and no relaxed route is taken for one.
TEST(RelaxedStart, NoPlanStaysNoPlan) {
  testing::Instance instance =
      testing::randomInstance(11, {.customers = 20, .vehicles = 1, .windows = true, .span = true});
  for (int64_t& capacity : instance.capacity) capacity = 1000;
  instance.horizon = 1000;
  instance.window[0] = {0, 1000};
  instance.window[1] = {0, 150};
  instance.window[2] = {500, 520};
  instance.maxTime = 300;
  EXPECT_FALSE(solve(instance, 1000000).has_value());
}

}  // namespace
}  // namespace routing
