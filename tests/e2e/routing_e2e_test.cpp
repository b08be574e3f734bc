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

// Tightly timed items whose greedy first routes leave customers that no repair of them can
// place, yet the vehicles have a plan (its cost the optimum by exhaustive search): twelve
// customers with windows of a few minutes, long stops that shared places spare and handling
// times; eleven customers without windows whose routes may take 188 at most, with such stops
// (with one vehicle neither has a plan); sixteen customers for five vehicles.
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
  auto windowed = [&](Json capacities) {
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
  auto spanned = [](Json capacities) {
    return Json{{"type", "vrp"},
                {"distances",
                 {{0, 21, 17, 33, 16, 12, 27, 19, 30, 27, 28, 43},
                  {26, 0, 20, 34, 21, 11, 4, 22, 24, 45, 23, 35},
                  {18, 16, 0, 32, 15, 14, 11, 11, 32, 37, 30, 29},
                  {38, 43, 38, 0, 22, 38, 39, 32, 37, 26, 24, 12},
                  {30, 34, 13, 23, 0, 13, 20, 4, 20, 19, 14, 20},
                  {7, 9, 8, 29, 20, 0, 20, 24, 29, 42, 17, 38},
                  {20, 6, 13, 41, 27, 23, 0, 20, 32, 38, 30, 28},
                  {16, 29, 11, 24, 10, 26, 16, 0, 30, 25, 25, 36},
                  {20, 42, 24, 26, 28, 24, 27, 25, 0, 33, 8, 35},
                  {27, 49, 36, 11, 17, 41, 39, 31, 36, 0, 27, 15},
                  {24, 35, 29, 27, 30, 27, 20, 11, 9, 21, 0, 24},
                  {40, 37, 32, 3, 15, 38, 28, 34, 33, 13, 34, 0}}},
                {"times",
                 {{0, 21, 17, 33, 16, 24, 54, 19, 90, 81, 84, 129},
                  {52, 0, 20, 34, 42, 11, 8, 66, 48, 45, 23, 70},
                  {18, 48, 0, 32, 45, 28, 22, 33, 64, 111, 30, 29},
                  {76, 43, 114, 0, 66, 114, 117, 64, 111, 78, 24, 24},
                  {30, 68, 26, 23, 0, 13, 60, 8, 60, 57, 14, 60},
                  {21, 9, 8, 58, 40, 0, 60, 72, 87, 42, 17, 114},
                  {40, 18, 13, 123, 27, 69, 0, 60, 64, 114, 30, 84},
                  {48, 58, 11, 24, 20, 52, 32, 0, 60, 75, 50, 108},
                  {60, 126, 24, 52, 56, 24, 27, 75, 0, 66, 8, 35},
                  {54, 147, 36, 11, 17, 82, 78, 62, 36, 0, 54, 45},
                  {48, 35, 87, 81, 30, 81, 20, 33, 27, 21, 0, 24},
                  {120, 37, 96, 6, 45, 38, 28, 34, 33, 13, 68, 0}}},
                {"demands", {0, 7, 3, 8, 8, 4, 5, 4, 7, 2, 0, 8}},
                {"capacities", std::move(capacities)},
                {"serviceTimes", {0, 1, 7, 3, 4, 91, 4, 117, 0, 333, 389, 4}},
                {"handlingTimes", {1, 5, 0, 0, 1, 1, 4, 2, 3, 2, 1, 0}},
                {"locations", {2, 3, 1, 0, 0, 1, 1, 2, 3, 0, 1, 2}},
                {"maxTime", 188},
                {"maxSolvingTime", 1}};
  };
  // Sixteen customers with windows, routes of at most 460 and waits of at most 33, for five
  // vehicles.
  const Json many = {{"type", "vrp"},
                     {"distances",
                      {{0, 6, 14, 24, 26, 12, 14, 5, 14, 18, 8, 22, 4, 10, 13, 19, 27},
                       {6, 0, 8, 20, 23, 8, 16, 4, 12, 22, 10, 16, 2, 5, 10, 20, 23},
                       {14, 8, 0, 22, 25, 13, 23, 13, 18, 31, 13, 8, 11, 9, 15, 27, 24},
                       {24, 20, 22, 0, 4, 12, 18, 19, 12, 27, 30, 22, 21, 15, 11, 17, 3},
                       {26, 23, 25, 4, 0, 15, 18, 21, 13, 27, 33, 26, 23, 18, 13, 16, 3},
                       {12, 8, 13, 12, 15, 0, 11, 7, 5, 20, 18, 18, 8, 4, 2, 14, 15},
                       {14, 16, 23, 18, 18, 11, 0, 11, 7, 9, 22, 29, 14, 14, 10, 5, 20},
                       {5, 4, 13, 19, 21, 7, 11, 0, 9, 18, 12, 20, 3, 6, 8, 16, 22},
                       {14, 12, 18, 12, 13, 5, 7, 9, 0, 16, 21, 23, 12, 9, 4, 9, 15},
                       {18, 22, 31, 27, 27, 20, 9, 18, 16, 0, 26, 37, 20, 23, 19, 11, 29},
                       {8, 10, 13, 30, 33, 18, 22, 12, 21, 26, 0, 21, 9, 15, 19, 27, 33},
                       {22, 16, 8, 22, 26, 18, 29, 20, 23, 37, 21, 0, 18, 15, 20, 32, 24},
                       {4, 2, 11, 21, 23, 8, 14, 3, 12, 20, 9, 18, 0, 6, 10, 19, 23},
                       {10, 5, 9, 15, 18, 4, 14, 6, 9, 23, 15, 15, 6, 0, 6, 18, 18},
                       {13, 10, 15, 11, 13, 2, 10, 8, 4, 19, 19, 20, 10, 6, 0, 13, 14},
                       {19, 20, 27, 17, 16, 14, 5, 16, 9, 11, 27, 32, 19, 18, 13, 0, 18},
                       {27, 23, 24, 3, 3, 15, 20, 22, 15, 29, 33, 24, 23, 18, 14, 18, 0}}},
                     {"times",
                      {{0, 6, 28, 24, 78, 24, 14, 5, 14, 18, 24, 22, 12, 10, 26, 38, 27},
                       {194, 0, 196, 248, 257, 196, 204, 200, 224, 210, 218, 236, 192, 198, 198, 228, 257},
                       {15, 21, 0, 49, 26, 44, 51, 18, 37, 98, 14, 29, 23, 32, 50, 86, 53},
                       {454, 402, 426, 0, 386, 406, 39, 401, 418, 84, 412, 448, 424, 48, 25, 20, 12},
                       {56, 206, 54, 145, 0, 167, 191, 179, 17, 218, 103, 215, 27, 191, 163, 185, 146},
                       {297, 289, 299, 297, 303, 0, 295, 14, 283, 313, 327, 309, 281, 281, 279, 287, 288},
                       {56, 62, 37, 59, 50, 36, 0, 25, 28, 32, 36, 101, 28, 19, 15, 15, 65},
                       {18, 16, 47, 65, 50, 15, 41, 0, 26, 44, 20, 68, 17, 26, 16, 40, 30},
                       {15, 14, 19, 14, 27, 17, 9, 11, 0, 18, 64, 25, 25, 11, 14, 20, 47},
                       {374, 364, 351, 31, 374, 380, 31, 374, 368, 0, 346, 357, 380, 50, 42, 15, 91},
                       {16, 95, 39, 155, 99, 101, 131, 89, 42, 143, 0, 128, 9, 110, 103, 146, 131},
                       {176, 186, 178, 198, 180, 172, 183, 214, 223, 228, 196, 0, 190, 169, 194, 250, 178},
                       {11, 9, 14, 70, 26, 15, 49, 10, 39, 67, 12, 25, 0, 19, 17, 45, 30},
                       {17, 17, 25, 47, 25, 15, 44, 13, 25, 25, 52, 52, 25, 0, 20, 38, 56},
                       {47, 28, 38, 14, 21, 14, 23, 32, 20, 22, 27, 28, 18, 21, 0, 42, 17},
                       {23, 44, 31, 17, 36, 46, 15, 20, 22, 33, 85, 68, 23, 18, 26, 0, 18},
                       {395, 337, 338, 4, 323, 344, 41, 380, 329, 88, 347, 338, 383, 55, 29, 19, 0}}},
                     {"demands", {0, 7, 9, 5, 0, 8, 6, 9, 9, 1, 1, 9, 6, 5, 0, 7, 4}},
                     {"capacities", {40, 41, 21, 16, 30}},
                     {"serviceTimes", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                     {"timeWindows",
                      {{0, 100000000},
                       {154, 177},
                       {94, 126},
                       {138, 172},
                       {47, 73},
                       {165, 186},
                       {93, 131},
                       {34, 36},
                       {118, 129},
                       {203, 215},
                       {314, 332},
                       {202, 205},
                       {0, 100000000},
                       {0, 100000000},
                       {214, 247},
                       {269, 309},
                       {31, 60}}},
                     {"maxTime", 460},
                     {"maxWaitingTime", 33},
                     {"maxSolvingTime", 1}};
  const struct {
    const char* what;
    Json item;
    std::int64_t cost;  // 0: no plan
  } cases[] = {
      {"windows, two vehicles", windowed({1000, 1000}), 388}, {"windows, one vehicle", windowed({1000}), 0},
      {"route times, two vehicles", spanned({38, 38}), 217},  {"route times, one vehicle", spanned({38}), 0},
      {"windows and route times, five vehicles", many, 295},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json answer = solve(c.item);
    if (c.cost == 0) {
      EXPECT_EQ(answer["status"], "noSolution") << answer.dump();
      continue;
    }
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& results = answer["results"];
    for (const std::string& fault : routeFaults(c.item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
    EXPECT_EQ(results["objVal"], c.cost) << results.dump();
    // Every visit, the depot at both ends included, starts within its window; no route takes
    // longer than its limit.
    const Json& routes = results["routes"];
    const Json& times = results["routeTimes"];
    ASSERT_EQ(times.size(), routes.size()) << results.dump();
    for (std::size_t k = 0; k < routes.size(); ++k) {
      ASSERT_EQ(times[k].size(), routes[k].size()) << results.dump();
      if (c.item.contains("maxTime")) {
        EXPECT_LE(times[k].back().get<std::int64_t>() - times[k].front().get<std::int64_t>(),
                  c.item["maxTime"].get<std::int64_t>())
            << "route " << k << " " << times[k].dump();
      }
      if (!c.item.contains("timeWindows")) continue;
      for (std::size_t p = 0; p < routes[k].size(); ++p) {
        const Json& window = c.item["timeWindows"][routes[k][p].get<std::size_t>()];
        const auto time = times[k][p].get<std::int64_t>();
        EXPECT_TRUE(time >= window[0].get<std::int64_t>() && time <= window[1].get<std::int64_t>())
            << "route " << k << " position " << p << " at " << times[k][p] << ", window " << window.dump();
      }
    }
  }
}

}  // namespace
}  // namespace e2e
