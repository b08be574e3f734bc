// Vehicle routing items over the line protocol: `solve` of a vrp item, the
// job's status and the answer of `result`, each answer checked route by route
// against the item (loads with decimals included).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

class RoutingE2e : public HostTest {};

// A load in millionths of the item's unit, counted apart from the backend's own scaling.
std::int64_t micro(const Json& v) { return std::llround(v.get<double>() * 1e6); }

// Everything wrong with the answer's routes for the item (depot 0): every
// customer served once, every route from and back to the depot, the reported
// loads those of the item in its units (whole where the item's are), and the vehicle's
// load at every stop between 0 and its capacity.
std::vector<std::string> routeFaults(const Json& item, const Json& results) {
  std::vector<std::string> faults;
  const Json& demands = item["demands"];
  const Json& capacities = item["capacities"];
  const Json& routes = results["routes"];
  const Json& loads = results["routeLoads"];
  if (routes.size() > capacities.size()) faults.push_back("more routes than vehicles");
  if (loads.size() != routes.size()) faults.push_back("one list of loads per route expected");
  std::vector<int> visits(demands.size(), 0);
  for (std::size_t k = 0; k < routes.size() && k < capacities.size() && k < loads.size(); ++k) {
    const Json& route = routes[k];
    const std::string name = "route " + std::to_string(k) + " " + route.dump();
    if (route.size() < 2 || route.front() != 0 || route.back() != 0)
      faults.push_back(name + ": not from and to the depot");
    if (loads[k].size() != route.size()) faults.push_back(name + ": one load per position expected");
    std::int64_t load = 0;
    for (std::size_t p = 0; p < route.size(); ++p) {
      const auto node = route[p].get<std::size_t>();
      if (node >= demands.size()) {
        faults.push_back(name + ": no such node");
        continue;
      }
      if (p > 0 && p + 1 < route.size()) ++visits[node];
      const Json& expected = demands[node];
      if (p < loads[k].size() &&
          (loads[k][p] != expected || (expected.is_number_integer() && !loads[k][p].is_number_integer())))
        faults.push_back(name + ": load " + loads[k][p].dump() + " at node " + std::to_string(node) +
                         ", the item's is " + expected.dump());
      load += micro(expected);
      if (load < 0 || load > micro(capacities[k]))
        faults.push_back(name + ": load " + std::to_string(load) + " millionths at position " + std::to_string(p) +
                         " above capacity " + capacities[k].dump());
    }
  }
  for (std::size_t i = 1; i < visits.size(); ++i)
    if (visits[i] != 1)
      faults.push_back("node " + std::to_string(i) + " served " + std::to_string(visits[i]) + " times");
  return faults;
}

// Depot 0; customers 1-4 next to each other and far from the depot, so that the
// shortest plan is one route whenever the loads let one vehicle serve them all.
const Json kCluster = {{0, 10, 10, 10, 10}, {10, 0, 1, 1, 1}, {10, 1, 0, 1, 1}, {10, 1, 1, 0, 1}, {10, 1, 1, 1, 0}};

Json vrpItem(Json demands, Json capacities) {
  return {{"type", "vrp"},
          {"distances", kCluster},
          {"demands", std::move(demands)},
          {"capacities", std::move(capacities)},
          {"maxSolvingTime", 1}};
}

TEST_F(RoutingE2e, LoadsWithDecimalsAreCountedExactly) {
  struct Case {
    const char* what;
    Json item;
    std::size_t routes;  // routes that serve somebody
  };
  const std::vector<Case> cases = {
      // Rounded one by one (2 each), all four would fit one vehicle.
      {"halves", vrpItem({0, 2.5, 2.5, 2.5, 2.5}, {9, 9}), 2},
      {"tenths on both sides", vrpItem({0, 0.3, 0.3, 0.3, 0.3}, {0.9, 0.9}), 2},
      // Rounded, the capacity would be 4.
      {"capacities with decimals", vrpItem({0, 1, 1, 1, 1}, {3.5, 3.5}), 2},
      {"whole reals", vrpItem({0, 2.0, 2.0, 2.0, 2.0}, {8.0, 8.0}), 1},
      {"integers", vrpItem({0, 4, 4, 4, 4}, {10, 10}), 2},
      {"one exact fit", vrpItem({0, 1.25, 1.25, 1.25, 1.25}, {5, 5}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json answer = solve(c.item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& results = answer["results"];
    for (const std::string& fault : routeFaults(c.item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
    std::size_t used = 0;
    for (const Json& route : results["routes"]) used += route.size() > 2 ? 1 : 0;
    EXPECT_EQ(used, c.routes) << results.dump();
  }
}

TEST_F(RoutingE2e, PickupAmountsWithDecimalsNeverOverloadTheVehicle) {
  // Pickups 1 and 3 next to the depot, their deliveries 2 and 4 far off: the
  // shortest tour picks up both first, which 2.5 + 2.5 on a vehicle of 4.9 forbids.
  const Json distances = {
      {0, 1, 10, 1, 10}, {1, 0, 10, 1, 10}, {10, 10, 0, 10, 1}, {1, 1, 10, 0, 10}, {10, 10, 1, 10, 0}};
  const Json item = {{"type", "vrp"},
                     {"distances", distances},
                     {"demands", {0, 2.5, -2.5, 2.5, -2.5}},
                     {"capacities", {4.9}},
                     {"pickupsDeliveries", {{1, 2}, {3, 4}}},
                     {"maxSolvingTime", 1}};
  const Json answer = solve(item);
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& results = answer["results"];
  for (const std::string& fault : routeFaults(item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
  EXPECT_EQ(results["objVal"], 41) << results.dump();  // 1 + 10 + 10 + 10 + 10, one pair after the other
}

// A vehicle whose depot arc alone (start straight to end) is longer than a route may be must
// serve somebody: with two such vehicles the plan is two routes, never one route and one idle
// vehicle; with more such vehicles than customers there is no plan.
TEST_F(RoutingE2e, VehiclesWhoseDepotArcBreaksALimitServeCustomers) {
  Json selfArc = kCluster;
  selfArc[0][0] = 30;
  const struct {
    const char* what;
    const char* limit;
    const char* matrix;
    std::size_t vehicles;
    bool solved;
  } cases[] = {
      {"route length", "maxDist", "distances", 2, true},
      {"route time", "maxTime", "times", 2, true},
      {"more such vehicles than customers", "maxDist", "distances", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json item = vrpItem({0, 1, 1, 1, 1}, Json::array());
    for (std::size_t v = 0; v < c.vehicles; ++v) item["capacities"].push_back(9);
    item["times"] = kCluster;
    item[c.matrix] = selfArc;
    item[c.limit] = 25;
    const Json answer = solve(item);
    if (!c.solved) {
      EXPECT_EQ(answer["status"], "noSolution") << answer.dump();
      continue;
    }
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& results = answer["results"];
    for (const std::string& fault : routeFaults(item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
    ASSERT_EQ(results["routes"].size(), 2u) << results.dump();
    for (const Json& route : results["routes"]) EXPECT_GT(route.size(), 2u) << results.dump();
    // Two customers each, 10 + 1 + 10 per route; one route of all four (23) would leave a vehicle idle.
    EXPECT_EQ(results["objVal"], 42) << results.dump();
  }
}

}  // namespace
}  // namespace e2e
