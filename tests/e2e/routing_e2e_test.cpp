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

// Twelve customers with windows of a few minutes, long stops that shared places spare, and
// handling times: a greedy first route leaves customers that no repair of it can place, yet
// the two vehicles have a plan (388, the optimum by exhaustive search). With one vehicle
// there is none.
TEST_F(RoutingE2e, TightlyTimedItemsGetThePlanTheyHave) {
  const Json matrix = {
      {0, 99, 81, 11, 78, 84, 34, 39, 15, 87, 56, 16, 70}, {99, 0, 18, 88, 21, 15, 65, 60, 84, 12, 43, 83, 29},
      {81, 18, 0, 70, 3, 3, 47, 42, 66, 6, 25, 65, 11},    {11, 88, 70, 0, 67, 73, 23, 28, 4, 76, 45, 5, 59},
      {78, 21, 3, 67, 0, 6, 44, 39, 63, 9, 22, 62, 8},     {84, 15, 3, 73, 6, 0, 50, 45, 69, 3, 28, 68, 14},
      {34, 65, 47, 23, 44, 50, 0, 5, 19, 53, 22, 18, 36},  {39, 60, 42, 28, 39, 45, 5, 0, 24, 48, 17, 23, 31},
      {15, 84, 66, 4, 63, 69, 19, 24, 0, 72, 41, 1, 55},   {87, 12, 6, 76, 9, 3, 53, 48, 72, 0, 31, 71, 17},
      {56, 43, 25, 45, 22, 28, 22, 17, 41, 31, 0, 40, 14}, {16, 83, 65, 5, 62, 68, 18, 23, 1, 71, 40, 0, 54},
      {70, 29, 11, 59, 8, 14, 36, 31, 55, 17, 14, 54, 0}};
  const Json windows = {{0, 4708},    {774, 777}, {81, 81},   {10, 22},   {2074, 2102}, {2777, 2794}, {212, 218},
                        {4166, 4179}, {24, 45},   {132, 157}, {580, 601}, {4142, 4148}, {226, 249}};
  auto item = [&](Json capacities) {
    return Json{{"type", "vrp"},
                {"distances", matrix},
                {"times", matrix},
                {"demands", {0, 14, 24, 8, 1, 11, 21, 19, 13, 20, 28, 8, 12}},
                {"capacities", std::move(capacities)},
                {"timeWindows", windows},
                {"serviceTimes", {0, 2000, 2000, 0, 2000, 500, 0, 500, 500, 0, 500, 0, 500}},
                {"handlingTimes", {0, 2, 0, 1, 3, 0, 3, 1, 2, 2, 3, 0, 2}},
                {"locations", {2, 2, 1, 0, 1, 2, 0, 2, 0, 1, 0, 1, 1}},
                {"maxSolvingTime", 1}};
  };
  const struct {
    const char* what;
    Json item;
    bool solved;
  } cases[] = {
      {"two vehicles", item({1000, 1000}), true},
      {"one vehicle", item({1000}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json answer = solve(c.item);
    if (!c.solved) {
      EXPECT_EQ(answer["status"], "noSolution") << answer.dump();
      continue;
    }
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& results = answer["results"];
    for (const std::string& fault : routeFaults(c.item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
    EXPECT_EQ(results["objVal"], 388) << results.dump();
    // Every visit, the depot at both ends included, starts within its window.
    const Json& routes = results["routes"];
    const Json& times = results["routeTimes"];
    ASSERT_EQ(times.size(), routes.size()) << results.dump();
    for (std::size_t k = 0; k < routes.size(); ++k) {
      ASSERT_EQ(times[k].size(), routes[k].size()) << results.dump();
      for (std::size_t p = 0; p < routes[k].size(); ++p) {
        const Json& window = windows[routes[k][p].get<std::size_t>()];
        const auto time = times[k][p].get<std::int64_t>();
        EXPECT_TRUE(time >= window[0].get<std::int64_t>() && time <= window[1].get<std::int64_t>())
            << "route " << k << " position " << p << " at " << times[k][p] << ", window " << window.dump();
      }
    }
  }
}

}  // namespace
}  // namespace e2e
