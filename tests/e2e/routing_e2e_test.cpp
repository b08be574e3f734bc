// Routing items over the line protocol: `solve` of a vrp item, the job's status
// and the answer of `result`, each answer checked route by route against the
// item (loads with decimals included); tsp items whose costs have decimals;
// matrices of vrp and tsp items whose size is not that of the nodes are refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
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

// An item parsed from its text, its travel times its distances.
Json withTimesAsDistances(const char* text) {
  Json item = Json::parse(text);
  item["times"] = item["distances"];
  return item;
}

// The item with nine stops more at the depot's own place, nothing to load and no window: they
// cost nothing on any route and leave the cheapest plan as it was, but make too many customers
// for any proof before the search. Its travel times are its distances.
Json withStopsAtTheDepot(Json item) {
  Json& distances = item["distances"];
  for (int stop = 0; stop < 9; ++stop) {
    for (Json& row : distances) row.push_back(row[0]);
    distances.push_back(distances[0]);
    item["demands"].push_back(0);
    item["timeWindows"].push_back({0, 100000000});
  }
  item["times"] = distances;
  return item;
}

Json vrpItem(Json demands, Json capacities) {
  return {{"type", "vrp"},
          {"distances", kCluster},
          {"demands", std::move(demands)},
          {"capacities", std::move(capacities)},
          {"maxSolvingTime", 1}};
}

// A matrix with more rows or entries than the item has nodes is no matrix of its nodes: the job
// ends in an error that says so (the extra entries were once ignored and the part solved).
TEST_F(RoutingE2e, MatricesOfAnotherSizeThanTheNodesAreRefused) {
  const Json square = {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}};
  const Json longRow = {{0, 1, 1, 5}, {1, 0, 2}, {1, 2, 0}};
  const Json timed = {{"type", "vrp"},     {"distances", square}, {"demands", {0, 1, 1}},
                      {"capacities", {2}}, {"maxSolvingTime", 1}, {"timeWindows", {{0, 100}, {0, 100}, {0, 100}}}};
  const auto with = [](Json item, const char* key, Json value) {
    item[key] = std::move(value);
    return item;
  };
  const struct {
    const char* what;
    Json item;
    const char* message;
  } cases[] = {
      {"tsp, a row too long",
       {{"type", "tsp"}, {"distances", longRow}},
       "row 0 of the cost matrix has 4 entries, 3 expected"},
      {"tsp, three rows of four",
       {{"type", "tsp"}, {"distances", {{0, 1, 2, 9}, {1, 0, 3, 9}, {2, 3, 0, 9}}}},
       "row 0 of the cost matrix has 4 entries, 3 expected"},
      {"vrp, a row of distances too long", with(vrpItem({0, 1, 1}, {2}), "distances", longRow),
       "wrong size of distances - 3 rows of 3 values expected"},
      {"vrp, a row of times too long", with(timed, "times", longRow),
       "wrong size of times - 3 rows of 3 values expected"},
      {"vrp, a row of times too short", with(timed, "times", {{0, 1, 1}, {1, 0}, {1, 2, 0}}),
       "wrong size of times - 3 rows of 3 values expected"},
      {"vrp, more rows of times than nodes", with(timed, "times", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}, {1, 1, 1}}),
       "wrong size of times - 3 rows of 3 values expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json answer = solve(c.item);
    EXPECT_EQ(answer["status"], "error") << answer.dump();
    EXPECT_THAT(answer.value("message", ""), ::testing::HasSubstr(c.message));
  }
}

// Truth values among the times count as 1 and 0, in the search as in the schedule of the
// answer; the schedule once failed the job with the JSON library's type error.
TEST_F(RoutingE2e, TruthValuesAmongTheTimesCountAsOneAndZero) {
  const Json times = {{0, true, 1}, {true, 0, 2}, {1, false, 0}};
  const Json answer = solve({{"type", "vrp"},
                             {"distances", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
                             {"times", times},
                             {"serviceTimes", {0, true, 0}},
                             {"demands", {0, 1, 1}},
                             {"capacities", {2}},
                             {"maxTime", 100},
                             {"maxSolvingTime", 1}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& route = answer["results"]["routes"][0];
  const Json& clock = answer["results"]["routeTimes"][0];
  ASSERT_EQ(clock.size(), route.size()) << answer.dump();
  const std::vector<int> stop = {0, 1, 0};
  int at = 0;
  for (std::size_t p = 1; p < route.size(); ++p) {
    const auto a = route[p - 1].get<std::size_t>(), b = route[p].get<std::size_t>();
    at += stop[a] + (times[a][b].is_boolean() ? (times[a][b].get<bool>() ? 1 : 0) : times[a][b].get<int>());
    EXPECT_EQ(clock[p], at) << answer.dump();
  }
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

// Costs with decimals count as given: the tour is the shortest in the item's units and its
// length exact (rounded one by one, the first item's costs make 0-1-4-3-2-0 look shortest,
// 4 after rounding, while it is 5.4 long). The optima come from exhaustive search.
TEST_F(RoutingE2e, TspCostsWithDecimalsGiveTheShortestTourAndItsLength) {
  const Json tenths = {{0, 0.4, 0.7, 1.4, 1.5},
                       {0.8, 0, 1.4, 1.4, 1.3},
                       {1.2, 1.4, 0, 0.8, 1.3},
                       {0.7, 1.0, 1.4, 0, 1.3},
                       {0.7, 1.6, 1.2, 1.1, 0}};
  const Json small = {{0, 0.4, 0.7}, {0.8, 0, 1.4}, {1.2, 1.4, 0}};
  const struct {
    const char* what;
    Json item;
    Json objVal;
    bool closed;  // the route returns to its first node
  } cases[] = {
      {"tenths, round trip", {{"distances", tenths}}, 4.4, true},
      {"halves and tenths", {{"distances", {{0, 2.5, 3}, {2.5, 0, 1.4}, {3, 1.4, 0}}}}, 6.9, true},
      {"from a start, free end", {{"distances", small}, {"startNode", 1}, {"endNode", nullptr}}, 1.5, false},
      {"free start, to an end", {{"distances", small}, {"startNode", nullptr}, {"endNode", 2}}, 1.5, false},
      {"whole reals stay whole", {{"distances", {{0, 2.0, 3}, {2.0, 0, 1.0}, {3, 1, 0}}}}, 6, true},
      // Every arc outside the listed ones costs the largest cost (at least 1) times 4.
      {"listed arcs, costs below one",
       {{"distances", {{0, 0.25, 0.5}, {0.25, 0, 0.5}, {0.5, 0.5, 0}}}, {"edges", {{0, 1}, {1, 2}}}},
       4.75,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json item = c.item;
    item["type"] = "tsp";
    const Json answer = solve(item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& results = answer["results"];
    EXPECT_NEAR(results["objVal"].get<double>(), c.objVal.get<double>(), 1e-9) << results.dump();
    EXPECT_EQ(results["objVal"].is_number_integer(), c.objVal.is_number_integer()) << results.dump();
    const Json& route = results["route"];
    const std::size_t n = item["distances"].size();
    ASSERT_EQ(route.size(), c.closed ? n + 1 : n) << results.dump();
    if (item.contains("edges")) continue;
    double length = 0;
    for (std::size_t p = 0; p + 1 < route.size(); ++p)
      length += item["distances"][route[p].get<std::size_t>()][route[p + 1].get<std::size_t>()].get<double>();
    EXPECT_NEAR(length, c.objVal.get<double>(), 1e-9) << results.dump();
  }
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
    if (answer["status"] != "solution") {
      ADD_FAILURE() << "no plan: " << answer.dump();
      continue;
    }
    const Json& results = answer["results"];
    for (const std::string& fault : routeFaults(item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
    ASSERT_EQ(results["routes"].size(), 2u) << results.dump();
    for (const Json& route : results["routes"]) EXPECT_GT(route.size(), 2u) << results.dump();
    // Two customers each, 10 + 1 + 10 per route; one route of all four (23) would leave a vehicle idle.
    EXPECT_EQ(results["objVal"], 42) << results.dump();
  }
}

// The time from the start of the stop at node a to the arrival at node b: the travel, a's
// handling and a's stop unless both share a place.
std::int64_t transit(const Json& item, std::size_t a, std::size_t b) {
  auto entry = [&](const char* key) { return item.contains(key) ? item[key][a].get<std::int64_t>() : std::int64_t{0}; };
  const bool shared = item.contains("locations") && item["locations"][a] == item["locations"][b];
  return item["times"][a][b].get<std::int64_t>() + entry("handlingTimes") + (shared ? 0 : entry("serviceTimes"));
}

// Everything wrong with the answer's times for the item: every visit, the depot at both ends
// included, starts within its window, no earlier than the previous visit allows and after a
// wait no longer than the cap; no route takes longer than its limit; each pair is served by
// one route, its pickup first, within its ride limit.
std::vector<std::string> timingFaults(const Json& item, const Json& results) {
  std::vector<std::string> faults;
  const Json& routes = results["routes"];
  const Json& times = results["routeTimes"];
  if (times.size() != routes.size()) return {"one list of times per route expected"};
  std::vector<std::pair<std::size_t, std::size_t>> where(item["demands"].size(), {0, 0});  // route, position
  for (std::size_t k = 0; k < routes.size(); ++k) {
    const std::string name = "route " + std::to_string(k) + " " + times[k].dump() + ": ";
    if (times[k].size() != routes[k].size()) {
      faults.push_back(name + "one time per position expected");
      continue;
    }
    if (routes[k].size() <= 2) continue;
    const auto at = [&](std::size_t p) { return times[k][p].get<std::int64_t>(); };
    if (item.contains("maxTime") && at(routes[k].size() - 1) - at(0) > item["maxTime"].get<std::int64_t>())
      faults.push_back(name + "longer than maxTime");
    for (std::size_t p = 0; p < routes[k].size(); ++p) {
      const auto node = routes[k][p].get<std::size_t>();
      if (p > 0 && p + 1 < routes[k].size()) where[node] = {k, p};
      const std::string visit = name + "position " + std::to_string(p) + ", ";
      if (item.contains("timeWindows")) {
        const Json& window = item["timeWindows"][node];
        if (at(p) < window[0].get<std::int64_t>() || at(p) > window[1].get<std::int64_t>())
          faults.push_back(visit + "outside its window " + window.dump());
      }
      if (p == 0) continue;
      const std::int64_t wait = at(p) - at(p - 1) - transit(item, routes[k][p - 1].get<std::size_t>(), node);
      if (wait < 0) faults.push_back(visit + "earlier than the previous stop allows");
      if (item.contains("maxWaitingTime") && wait > item["maxWaitingTime"].get<std::int64_t>())
        faults.push_back(visit + "a wait of " + std::to_string(wait));
    }
  }
  if (!item.contains("pickupsDeliveries")) return faults;
  const Json& pairs = item["pickupsDeliveries"];
  for (std::size_t q = 0; q < pairs.size(); ++q) {
    const auto pickup = pairs[q][0].get<std::size_t>(), delivery = pairs[q][1].get<std::size_t>();
    const auto [route, from] = where[pickup];
    const auto [other, to] = where[delivery];
    const std::string name = "pair " + pairs[q].dump() + ": ";
    if (route != other || from >= to) {
      faults.push_back(name + "not picked up first on the route that delivers it");
      continue;
    }
    if (!item.contains("maxRideTimes") || item["maxRideTimes"][q].is_null()) continue;
    const std::int64_t ride = times[route][to].get<std::int64_t>() - times[route][from].get<std::int64_t>();
    // The limit counts from the end of the stop at the pickup, handling included.
    std::int64_t stop = 0;
    for (const char* key : {"serviceTimes", "handlingTimes"})
      if (item.contains(key)) stop += item[key][pickup].get<std::int64_t>();
    if (ride > item["maxRideTimes"][q].get<std::int64_t>() + stop)
      faults.push_back(name + "a ride of " + std::to_string(ride));
  }
  return faults;
}

// The cost a case expects: 0, no plan; kAnyCost, a plan of a cost the search decides.
constexpr std::int64_t kAnyCost = -1;

// Everything wrong with the answer to an item against the cost its case expects: the status, the
// routes and their times, and the cost where one is given.
void expectPlan(const Json& item, const Json& answer, std::int64_t cost) {
  if (cost == 0) {
    EXPECT_EQ(answer["status"], "noSolution") << answer.dump();
    return;
  }
  if (answer["status"] != "solution") {
    ADD_FAILURE() << "no plan: " << answer.dump();
    return;
  }
  const Json& results = answer["results"];
  for (const std::string& fault : routeFaults(item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
  if (cost != kAnyCost) {
    EXPECT_EQ(results["objVal"], cost) << results.dump();
  }
  for (const std::string& fault : timingFaults(item, results)) ADD_FAILURE() << fault << "\n" << results.dump();
}

// Tightly timed items whose greedy first routes leave customers that no repair of them can
// place, yet the vehicles have a plan (its cost the optimum by exhaustive search): twelve
// customers with windows of a few minutes, long stops that shared places spare and handling
// times; eleven customers without windows whose routes may take 188 at most, with such stops
// (with one vehicle neither has a plan); sixteen customers for five vehicles; and eight and ten
// customers on wide windows whose cheapest plans, proven, have one long route among three (the
// eight again where no proof comes before the search, which must open the third vehicle).
// The passes before the search prove the plans (and the lack of one) of the first seven: they
// end with the proof, within a second, but after some seconds on a sanitizer build among other
// tests, and at the time limit; those items get thirty seconds.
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
                {"maxSolvingTime", 30}};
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
                {"maxSolvingTime", 30}};
  };
  // Eight customers with wide windows, routes of at most 273, for three vehicles of different
  // capacities: the cheapest plan has one route of five customers that must leave the depot
  // late, and the orders of routes that long are too many to try one plan after another.
  const Json longRoutes = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,37,19,87,81,40,61,29,70],[37,0,38,72,81,18,77,66,91],[19,38,0,70,61,31,44,37,55],
  [87,72,70,0,33,55,61,105,76],[81,81,61,33,0,63,33,90,46],[40,18,31,55,63,0,62,66,77],
  [61,77,44,61,33,62,0,62,16],[29,66,37,105,90,66,62,0,64],[70,91,55,76,46,77,16,64,0]
 ],
 "demands": [0,6,9,3,5,5,7,1,4],
 "capacities": [26,17,16],
 "timeWindows": [[0,100000000],[0,100000000],[59,341],[0,138],[161,379],[181,428],[0,100000000],[73,416],[9,347]],
 "maxTime": 273,
 "maxSolvingTime": 30
})");
  // The same with ten customers, more than the enumeration takes at all.
  const Json tenLongRoutes = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,42,33,35,74,63,48,82,30,25,26],[42,0,69,11,32,23,13,40,39,17,62],[33,69,0,59,99,91,78,108,36,52,7],
  [35,11,59,0,40,33,23,50,28,11,52],[74,32,99,40,0,17,31,12,65,50,92],[63,23,91,33,17,0,16,19,61,40,84],
  [48,13,78,23,31,16,0,35,51,26,71],[82,40,108,50,12,19,35,0,76,57,101],[30,39,36,28,65,61,51,76,0,27,30],
  [25,17,52,11,50,40,26,57,27,0,45],[26,62,7,52,92,84,71,101,30,45,0]
 ],
 "demands": [0,1,3,8,8,4,9,5,6,5,5],
 "capacities": [29,25,23],
 "timeWindows": [[0,100000000],[0,100000000],[193,480],[0,100000000],[6,212],[97,303],[120,394],[51,386],
  [0,100000000],[137,406],[66,231]],
 "maxTime": 264,
 "maxSolvingTime": 30
})");
  // The eight customers of longRoutes with the stops at the depot (no proof before the search):
  // the cheapest plan, 395, has the third vehicle take two customers. The two routes of 398 hold
  // all eight, and every way from them starts with a move into the empty vehicle that costs more
  // than it saves: guided local search alone stayed there, also for ten seconds.
  Json thirdVehicle = withStopsAtTheDepot(longRoutes);
  thirdVehicle["maxSolvingTime"] = 3;
  // Eight customers for three vehicles of capacities 12, 18 and 21, routes of at most 232 and
  // waits of at most 5, and the stops at the depot. The cheapest plan, 380, uses all three
  // vehicles; while a route that outgrew its vehicle could not trade vehicles with another
  // route, the search stayed at 399 on two of them, also for ten seconds.
  const Json tradedVehicles = withStopsAtTheDepot(Json::parse(R"({
 "type": "vrp",
 "distances": [
  [0,37,36,41,69,36,60,25,91],[37,0,14,15,89,8,53,19,81],[36,14,0,5,77,21,39,12,68],
  [41,15,5,0,80,23,38,17,66],[69,89,77,80,0,94,55,71,69],[36,8,21,23,94,0,60,23,89],
  [60,53,39,38,55,60,0,42,32],[25,19,12,17,71,23,42,0,72],[91,81,68,66,69,89,32,72,0]
 ],
 "demands": [0,4,7,5,1,4,3,7,3],
 "capacities": [12,18,21],
 "timeWindows": [[0,100000000],[0,100000000],[13,310],[168,448],[0,100000000],[0,100000000],[5,161],
  [0,100000000],[0,100000000]],
 "maxTime": 232,
 "maxWaitingTime": 5,
 "maxSolvingTime": 5
})"));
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
                     {"maxSolvingTime", 30}};
  // Nineteen customers for one vehicle whose route may take 150, and the shortest tour takes 149.
  // Its travel times are its distances.
  const Json shortest = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,5,4,4,3,5,5,6,3,8,4,3,1,5,2,4,9,3,8,3],
  [5,0,8,4,8,9,4,9,7,7,10,5,6,2,4,2,6,8,7,4],
  [4,8,0,7,3,2,5,3,1,7,3,4,2,8,4,7,9,4,7,7],
  [4,4,7,0,6,9,6,9,6,9,8,5,5,2,3,2,9,6,9,1],
  [3,8,3,6,0,5,7,6,3,10,2,6,3,7,4,7,11,0,10,5],
  [5,9,2,9,5,0,5,1,2,6,4,4,4,9,6,8,8,5,6,8],
  [5,4,5,6,7,5,0,5,5,3,8,1,4,5,4,5,4,7,3,6],
  [6,9,3,9,6,1,5,0,3,5,5,4,5,9,6,8,8,6,5,8],
  [3,7,1,6,3,2,5,3,0,7,3,3,2,7,3,6,8,3,7,6],
  [8,7,7,9,10,6,3,5,7,0,10,4,7,8,7,8,3,10,1,9],
  [4,10,3,8,2,4,8,5,3,10,0,6,3,9,6,8,12,2,10,7],
  [3,5,4,5,6,4,1,4,3,4,6,0,3,5,3,4,5,6,4,5],
  [1,6,2,5,3,4,4,5,2,7,3,3,0,6,2,5,8,3,7,4],
  [5,2,8,2,7,9,5,9,7,8,9,5,6,0,3,1,7,7,8,2],
  [2,4,4,3,4,6,4,6,3,7,6,3,2,3,0,3,7,4,7,3],
  [4,2,7,2,7,8,5,8,6,8,8,4,5,1,3,0,7,7,7,2],
  [9,6,9,9,11,8,4,8,8,3,12,5,8,7,7,7,0,11,3,9],
  [3,8,4,6,0,5,7,6,3,10,2,6,3,7,4,7,11,0,10,5],
  [8,7,7,9,10,6,3,5,7,1,10,4,7,8,7,7,3,10,0,9],
  [3,4,7,1,5,8,6,8,6,9,7,5,4,2,3,2,9,5,9,0]
 ],
 "demands": [0,3,3,9,6,5,1,0,6,5,5,8,5,2,4,3,7,1,0,7],
 "capacities": [198],
 "serviceTimes": [0,0,18,0,7,0,16,0,5,0,0,1,0,15,0,18,17,3,7,0],
 "maxTime": 150,
 "maxSolvingTime": 1
})");
  // Twenty customers for one vehicle with windows (two of no width) and waits of at most 5517;
  // the cheapest tour waits longer.
  const Json waits = Json::parse(R"({
 "type": "vrp",
 "distances": [
  [0,383,765,989,187,730,604,778,1044,154,841,539,291,405,536,515,86,159,423,313,875],
  [238,0,736,1295,174,799,820,808,1283,183,1216,1252,543,895,1168,784,213,130,631,519,1303],
  [729,684,0,348,861,1114,244,854,539,803,677,921,738,698,602,668,803,806,394,576,227],
  [1308,1171,595,0,834,793,436,558,163,935,694,609,1194,1045,390,1084,1293,1169,551,864,698],
  [213,132,745,918,0,727,908,1187,1405,27,1033,688,540,719,939,534,142,54,609,223,779],
  [838,1130,659,913,978,0,638,558,636,628,313,244,248,112,461,37,933,908,530,1136,1399],
  [617,893,178,288,704,780,0,318,319,961,402,741,734,707,320,681,522,950,188,597,403],
  [606,852,669,368,983,434,528,0,321,759,144,216,415,449,241,471,1052,1119,290,1301,884],
  [863,1425,398,196,1049,535,276,275,0,1254,356,524,679,572,327,882,946,1179,295,955,539],
  [163,184,720,1154,43,986,1034,974,1104,0,1121,754,676,838,734,568,108,79,564,229,696],
  [810,1017,861,480,1082,253,304,101,375,1025,0,165,408,380,208,445,853,1074,362,692,649],
  [854,758,817,610,1075,147,671,195,542,1085,170,0,363,356,242,213,819,987,428,894,797],
  [330,489,814,789,571,226,467,476,592,466,365,473,0,159,376,212,611,546,290,721,1125],
  [543,917,1024,860,582,139,867,667,957,704,449,221,157,0,358,93,775,611,590,1000,1379],
  [611,707,416,483,895,526,343,280,285,746,175,204,275,308,0,469,808,1032,144,592,801],
  [805,859,806,948,914,38,731,569,886,740,410,247,298,108,560,0,643,611,568,896,1006],
  [55,271,760,1082,129,578,929,1105,980,118,611,690,401,446,711,503,0,164,653,196,861],
  [216,123,993,1180,77,852,1105,1084,1191,108,1057,847,553,750,929,763,153,0,733,270,1236],
  [586,588,467,537,723,354,191,379,508,775,228,405,471,404,110,351,499,834,0,519,521],
  [248,461,579,1250,260,1193,873,705,1020,272,882,1173,536,821,787,1039,213,465,600,0,795],
  [820,1057,238,463,819,1374,422,841,520,952,782,785,985,1239,767,1418,621,1202,724,649,0]
 ],
 "demands": [0,7,9,3,2,5,2,6,4,5,4,1,1,2,8,2,5,7,10,1,8],
 "capacities": [108],
 "times": [
  [0,550,1190,1797,290,1158,1183,1467,1604,284,1252,1293,720,961,1064,1132,125,363,919,477,1451],
  [550,0,1700,2346,266,1522,1732,1974,2151,300,1747,1738,1104,1307,1590,1482,468,200,1462,709,1923],
  [1190,1700,0,835,1439,1586,444,1214,885,1400,1179,1417,1354,1524,914,1604,1238,1539,742,1089,340],
  [1797,2346,835,0,2081,1624,614,916,360,2059,1055,1311,1616,1672,943,1664,1883,2158,947,1849,958],
  [290,266,1439,2081,0,1361,1467,1744,1893,62,1523,1540,926,1152,1348,1328,202,119,1209,510,1672],
  [1158,1522,1586,1624,1361,0,1230,778,1276,1393,575,357,440,215,720,54,1280,1342,848,1593,1926],
  [1183,1732,444,614,1467,1230,0,771,500,1445,757,1009,1094,1212,516,1257,1269,1545,405,1258,752],
  [1467,1974,1214,916,1744,778,771,0,556,1749,240,427,952,897,422,827,1587,1775,622,1750,1517],
  [1604,2151,885,360,1893,1276,500,556,0,1881,702,954,1312,1341,633,1319,1704,1956,695,1744,1114],
  [284,300,1400,2059,62,1393,1445,1749,1881,0,1532,1559,955,1185,1348,1361,177,178,1201,450,1626],
  [1252,1747,1179,1055,1523,575,757,240,702,1532,0,264,713,669,279,620,1375,1548,488,1568,1505],
  [1293,1738,1417,1311,1540,357,1009,427,954,1559,264,0,642,512,503,409,1419,1545,691,1668,1749],
  [720,1104,1354,1616,926,440,1094,952,1312,955,713,642,0,245,680,413,841,916,692,1164,1687],
  [961,1307,1524,1672,1152,215,1212,897,1341,1185,669,512,245,0,734,176,1080,1129,810,1409,1862],
  [1064,1590,914,943,1348,720,516,422,633,1348,279,503,680,734,0,751,1180,1391,211,1328,1246],
  [1132,1482,1604,1664,1328,54,1257,827,1319,1361,620,409,413,176,751,0,1253,1304,869,1573,1943],
  [125,468,1238,1883,202,1280,1269,1587,1704,177,1375,1419,841,1080,1180,1253,0,304,1028,395,1478],
  [363,200,1539,2158,119,1342,1545,1775,1956,178,1548,1545,916,1129,1391,1304,304,0,1265,628,1781],
  [919,1462,742,947,1209,848,405,622,695,1201,488,691,692,810,211,869,1028,1265,0,1138,1080],
  [477,709,1089,1849,510,1593,1258,1750,1744,450,1568,1668,1164,1409,1328,1573,395,628,1138,0,1254],
  [1451,1923,340,958,1672,1926,752,1517,1114,1626,1505,1749,1687,1862,1246,1943,1478,1781,1080,1254,0]
 ],
 "timeWindows": [[0,80070],[0,100000000],[11082,46592],[3628,39131],[30356,44484],[27430,36843],[23775,55502],
  [16065,39389],[15290,16830],[8348,35165],[34094,41351],[0,100000000],[9747,9747],[22576,37764],[11985,
  11985],[534,1281],[0,100000000],[37529,60200],[18955,32264],[19344,38660],[14890,22688]],
 "maxTime": 116615,
 "maxWaitingTime": 5517,
 "vehicleFixedCost": 100,
 "maxSolvingTime": 2
})");
  // Six pairs, two vehicles of very different capacities, windows, ride limits on three pairs,
  // routes of at most 5275; the cheapest plan takes longer. Its plan comes after the first
  // second on a sanitizer build among other tests: it gets five.
  const Json pairs = Json::parse(R"({
 "type": "vrp",
 "distances": [
  [0,321,161,291,234,40,0,293,230,636,149,46,386,627,667,171,373,193,724],
  [372,0,299,605,558,219,273,636,426,704,433,287,413,713,500,481,239,439,855],
  [219,358,0,581,503,126,167,479,558,421,179,206,179,697,482,243,287,260,621],
  [364,603,485,0,0,226,364,26,0,1036,310,291,798,512,987,147,776,261,512],
  [221,381,495,0,0,338,351,26,0,976,299,245,690,495,961,147,556,286,501],
  [45,259,220,403,241,0,48,400,379,612,162,0,436,575,533,195,403,218,544],
  [0,280,169,351,316,62,0,231,353,446,238,40,356,822,759,173,343,167,544],
  [310,450,496,31,27,415,392,0,36,934,308,314,617,600,1146,127,733,394,531],
  [263,376,362,0,0,365,341,36,0,927,367,337,508,440,776,170,570,296,466],
  [799,654,510,917,626,544,685,760,674,0,385,817,389,1353,1129,489,536,595,1026],
  [142,417,292,395,357,184,209,331,236,592,0,203,366,633,711,185,387,0,553],
  [43,333,139,281,277,0,46,339,221,769,259,0,391,744,806,266,289,199,602],
  [432,612,135,631,532,257,418,457,529,396,244,448,0,1328,867,538,305,378,1032],
  [892,447,1035,518,403,739,614,651,441,988,775,862,799,0,880,716,1004,632,637],
  [895,287,662,878,723,617,871,1139,997,1066,607,684,864,1006,0,981,557,660,1568],
  [147,443,346,137,105,234,166,149,154,769,204,252,509,609,726,0,572,142,484],
  [250,239,210,527,499,236,411,698,593,635,326,298,215,715,594,528,0,577,759],
  [211,487,294,221,359,240,214,327,402,634,0,217,347,599,1059,177,364,0,658],
  [821,1023,883,589,570,737,471,356,581,686,372,736,937,695,1113,478,750,372,0]
 ],
 "pickupsDeliveries": [[17,3],[8,12],[2,13],[9,5],[7,16],[10,15]],
 "demands": [0,7.58,3.23,-1.4,3.35,-1.09,4.37,7.63,1.87,1.09,4.08,4.94,-1.87,-3.23,6.54,-4.08,-7.63,1.4,1.88],
 "capacities": [7.63,480.6],
 "times": [
  [0,284,147,251,251,41,0,275,251,534,162,41,307,600,600,184,297,162,575],
  [284,0,330,429,429,243,284,451,429,738,445,243,461,526,337,435,292,445,826],
  [147,330,0,391,391,151,147,415,391,416,199,151,163,736,588,299,194,199,660],
  [251,429,391,0,0,269,251,25,0,716,270,269,540,458,765,128,544,270,413],
  [251,429,391,0,0,269,251,25,0,716,270,269,540,458,765,128,544,270,413],
  [41,243,151,269,269,0,41,294,269,556,202,0,314,585,560,218,275,202,612],
  [0,284,147,251,251,41,0,275,251,534,162,41,307,600,600,184,297,162,575],
  [275,451,415,25,25,294,275,0,25,732,288,294,562,454,787,143,569,288,398],
  [251,429,391,0,0,269,251,25,0,716,270,269,540,458,765,128,544,270,413],
  [534,738,416,716,716,556,534,732,716,0,445,556,281,1132,929,589,493,445,773],
  [162,445,199,270,270,202,162,288,270,445,0,202,301,702,753,145,393,0,462],
  [41,243,151,269,269,0,41,294,269,556,202,0,314,585,560,218,275,202,612],
  [307,461,163,540,540,314,307,562,540,281,301,314,0,899,656,433,218,301,745],
  [600,526,736,458,458,585,600,454,458,1132,702,585,899,0,751,578,797,702,789],
  [600,337,588,765,765,560,600,787,765,929,753,560,656,751,0,767,439,753,1161],
  [184,435,299,128,128,218,184,143,128,589,145,218,433,578,767,0,476,145,396],
  [297,292,194,544,544,275,297,569,544,493,393,275,218,797,439,476,0,393,852],
  [162,445,199,270,270,202,162,288,270,445,0,202,301,702,753,145,393,0,462],
  [575,826,660,413,413,612,575,398,413,773,462,612,745,789,1161,396,852,462,0]
 ],
 "serviceTimes": [6,0,0,0,0,0,0,13,0,0,2,4,2,18,0,14,7,1,11],
 "timeWindows": [[0,15778],[2705,8694],[0,100000000],[5472,7920],[0,100000000],[0,100000000],[3244,3244],[0,
  100000000],[7431,10119],[2541,9582],[0,100000000],[6052,12722],[0,100000000],[4715,10029],[1035,1948],[0,
  100000000],[6388,14003],[1058,2124],[0,100000000]],
 "maxRideTimes": [null,null,null,9843,11249,22017],
 "maxSolvingTime": 5,
 "maxTime": 5275
})");
  // Twenty-four customers for two vehicles, six of them with windows of no width, no waiting
  // at all and routes of at most 1450: every route runs like clockwork between its fixed visits.
  // Its travel times are its distances. The search meets its plan late, the later the less of
  // the machine it has (a sanitizer build among other tests): it gets forty seconds.
  const Json clockwork = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,47,95,83,41,86,49,74,15,67,108,49,32,68,65,56,81,48,25,6,42,45,42,75,93],
  [47,0,51,74,5,68,63,28,36,51,87,63,40,82,55,23,39,18,40,42,10,3,65,32,72],
  [95,51,0,73,55,58,89,25,81,54,65,89,74,101,64,40,14,48,79,89,53,52,97,20,56],
  [83,74,73,0,73,17,40,75,70,24,32,41,51,38,20,53,64,56,58,78,65,72,53,66,23],
  [41,5,55,73,0,68,59,33,30,50,87,59,35,79,53,24,43,17,35,36,8,3,60,36,72],
  [86,68,58,17,68,0,50,63,72,19,22,51,54,53,22,45,51,50,61,80,60,66,63,53,8],
  [49,63,89,40,59,50,0,79,40,38,71,0,24,20,30,52,76,49,28,45,53,60,12,73,59],
  [74,28,25,75,33,63,79,0,61,52,77,79,59,95,60,27,16,31,62,68,32,29,84,11,64],
  [15,36,81,70,30,72,40,61,0,53,94,40,19,61,51,42,67,33,13,9,29,33,36,62,79],
  [67,51,54,24,50,19,38,52,53,0,41,38,36,47,9,28,43,33,43,61,42,49,49,43,26],
  [108,87,65,32,87,22,71,77,94,41,0,72,76,69,44,63,62,71,83,102,80,86,83,66,16],
  [49,63,89,41,59,51,0,79,40,38,72,0,24,21,30,52,76,49,28,45,53,60,12,74,59],
  [32,40,74,51,35,54,24,59,19,36,76,24,0,44,33,34,60,28,7,27,30,37,25,56,61],
  [68,82,101,38,79,53,20,95,61,47,69,21,44,0,38,68,89,67,48,65,72,80,27,88,60],
  [65,55,64,20,53,22,30,60,51,9,44,30,33,38,0,35,52,37,40,59,46,53,41,52,30],
  [56,23,40,53,24,45,52,27,42,28,63,52,34,68,35,0,26,9,38,50,18,22,58,22,48],
  [81,39,14,64,43,51,76,16,67,43,62,76,60,89,52,26,0,34,65,75,39,39,83,7,50],
  [48,18,48,56,17,50,49,31,33,33,71,49,28,67,37,9,34,0,31,42,10,16,53,29,55],
  [25,40,79,58,35,61,28,62,13,43,83,28,7,48,40,38,65,31,0,20,31,37,26,60,68],
  [6,42,89,78,36,80,45,68,9,61,102,45,27,65,59,50,75,42,20,0,37,39,39,70,87],
  [42,10,53,65,8,60,53,32,29,42,80,53,30,72,46,18,39,10,31,37,0,8,55,33,65],
  [45,3,52,72,3,66,60,29,33,49,86,60,37,80,53,22,39,16,37,39,8,0,62,33,71],
  [42,65,97,53,60,63,12,84,36,49,83,12,25,27,41,58,83,53,26,39,55,62,0,80,71],
  [75,32,20,66,36,53,73,11,62,43,66,74,56,88,52,22,7,29,60,70,33,33,80,0,54],
  [93,72,56,23,72,8,59,64,79,26,16,59,61,60,30,48,50,55,68,87,65,71,71,54,0]
 ],
 "demands": [0,5,1,6,8,1,10,4,4,1,9,9,5,3,8,5,9,2,4,2,3,10,1,6,3],
 "capacities": [115,115],
 "serviceTimes": [0,12,8,7,2,15,5,11,5,2,14,15,11,10,2,6,7,4,11,10,5,5,6,6,6],
 "timeWindows": [[0,4750],[785,955],[1349,1349],[621,999],[522,1054],[0,1089],[737,737],[1067,1184],[171,190],[0,896],[130,130],[658,1310],[220,220],[0,470],[1151,1151],[417,1436],[746,1126],[835,835],[1267,1658],[888,1645],[893,1431],[1126,1235],[254,625],[0,822],[264,948]],
 "maxTime": 1450,
 "maxWaitingTime": 0,
 "maxSolvingTime": 40
})");
  // Twenty-one customers for seven vehicles of their own capacities (one holds only one
  // customer's load), every window of no width and waits of at most 20: each route is a chain of
  // visits that follow one another in time. Its travel times are its distances.
  const Json chains = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,42,86,31,85,94,40,94,60,94,64,28,65,62,53,103,60,84,34,40,43,55],
  [42,0,45,23,74,63,37,53,42,52,27,16,64,26,14,64,56,43,11,54,18,15],
  [86,45,0,66,76,38,65,11,53,8,41,61,80,41,40,24,73,24,53,85,47,31],
  [31,23,66,0,93,86,49,75,61,72,35,11,78,33,27,87,71,57,24,60,37,38],
  [85,74,76,93,0,45,46,72,32,82,96,82,24,96,85,70,26,96,69,51,57,67],
  [94,63,38,86,45,0,59,31,38,42,73,77,59,73,66,25,54,62,64,76,52,48],
  [40,37,65,49,46,59,0,69,21,73,64,39,29,63,51,74,22,74,28,20,21,39],
  [94,53,11,75,72,31,69,0,53,11,51,70,80,52,50,13,73,34,60,89,52,39],
  [60,42,53,61,32,38,21,53,0,60,65,51,27,64,53,57,20,68,38,38,25,35],
  [94,52,8,72,82,42,73,11,60,0,44,68,87,45,46,23,80,24,60,93,54,39],
  [64,27,41,35,96,73,64,51,65,44,0,36,90,1,13,64,82,24,38,82,43,30],
  [28,16,61,11,82,77,39,70,51,68,36,0,67,35,25,81,60,57,13,51,27,31],
  [65,64,80,78,24,59,29,80,27,87,90,67,0,89,77,81,8,95,56,28,47,61],
  [62,26,41,33,96,73,63,52,64,45,1,35,89,0,12,65,81,25,36,81,42,29],
  [53,14,40,27,85,66,51,50,53,46,13,25,77,12,0,62,69,31,25,69,31,19],
  [103,64,24,87,70,25,74,13,57,23,64,81,81,65,62,0,75,47,70,94,61,49],
  [60,56,73,71,26,54,22,73,20,80,82,60,8,81,69,75,0,87,49,26,39,53],
  [84,43,24,57,96,62,74,34,68,24,24,57,95,25,31,47,87,0,53,94,53,36],
  [34,11,53,24,69,64,28,60,38,60,38,13,56,36,25,70,49,53,0,44,13,21],
  [40,54,85,60,51,76,20,89,38,93,82,51,28,81,69,94,26,94,44,0,41,58],
  [43,18,47,37,57,52,21,52,25,54,43,27,47,42,31,61,39,53,13,41,0,17],
  [55,15,31,38,67,48,39,39,35,39,30,31,61,29,19,49,53,36,21,58,17,0]
 ],
 "demands": [0,8,3,6,3,6,7,9,5,4,4,6,5,7,7,1,2,9,4,8,3,4],
 "capacities": [20,19,27,21,12,5,15],
 "serviceTimes": [0,0,1,8,6,5,8,7,1,5,1,10,6,7,6,6,5,9,0,10,10,10],
 "timeWindows": [[0,391],[42,42],[104,104],[31,31],[93,93],[208,208],[170,170],[146,146],[60,60],[94,94],[195,195],
  [28,28],[65,65],[216,216],[229,229],[140,140],[60,60],[84,84],[51,51],[316,316],[146,146],[77,77]],
 "maxWaitingTime": 20,
 "maxSolvingTime": 5
})");
  // Eighteen customers for two vehicles, ten windows of no width and the others wide, waits of
  // at most 20 and routes of at most 794: each route is mostly a chain of visits that follow one
  // another in time, with the wide ones fitted into its gaps. Its travel times are its distances.
  // Its plan is met at once: a short limit keeps the row from passing by luck where it is not.
  const Json someWide = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,64,48,77,106,74,32,40,76,44,80,80,21,30,10,83,66,77,21],
  [64,0,35,78,80,47,81,79,31,90,17,46,84,42,73,103,32,53,84],
  [48,35,0,46,61,27,52,47,29,59,50,31,69,19,53,68,18,31,69],
  [77,78,46,0,40,35,60,47,55,57,89,41,93,56,76,30,47,31,94],
  [106,80,61,40,0,35,96,84,49,96,84,34,125,78,108,66,49,30,125],
  [74,47,27,35,35,0,71,62,20,75,56,7,94,45,78,65,15,6,95],
  [32,81,52,60,96,71,0,13,81,12,98,78,37,39,24,56,69,72,38],
  [40,79,47,47,84,62,13,0,74,13,95,69,49,38,35,44,62,62,50],
  [76,31,29,55,49,20,81,74,0,87,36,16,97,47,82,84,12,26,97],
  [44,90,59,57,96,75,12,13,87,0,107,82,47,49,36,48,75,75,48],
  [80,17,50,89,84,56,98,95,36,107,0,53,100,58,89,116,43,62,100],
  [80,46,31,41,34,7,78,69,16,82,53,0,100,50,84,71,16,11,100],
  [21,84,69,93,125,94,37,49,97,47,100,100,0,50,17,93,86,97,1],
  [30,42,19,56,78,45,39,38,47,49,58,50,50,0,35,71,36,49,51],
  [10,73,53,76,108,78,24,35,82,36,89,84,17,35,0,79,71,80,18],
  [83,103,68,30,66,65,56,44,84,48,116,71,93,71,79,0,74,61,94],
  [66,32,18,47,49,15,69,62,12,75,43,16,86,36,71,74,0,21,87],
  [77,53,31,31,30,6,72,62,26,75,62,11,97,49,80,61,21,0,97],
  [21,84,69,94,125,95,38,50,97,48,100,100,1,51,18,94,87,97,0]
 ],
 "demands": [0,2,3,6,9,1,8,9,6,3,9,8,3,3,1,7,5,5,9],
 "capacities": [61,61],
 "serviceTimes": [0,1,14,3,4,8,15,15,2,4,12,2,3,9,1,5,14,3,5],
 "timeWindows": [[0,2782],[300,820],[682,682],[444,444],[858,858],[487,487],[0,545],[499,499],[773,773],
  [253,454],[341,341],[590,590],[599,749],[130,130],[291,695],[768,768],[565,830],[280,509],[202,230]],
 "maxWaitingTime": 20,
 "maxTime": 794,
 "maxSolvingTime": 2
})");
  // Thirty-seven customers for seven vehicles, every window of no width and waits of at most
  // 20: the routes are chains of visits that follow one another in time, few enough to list them
  // all, and a plan is a cover of the customers by listed routes. The search for a cover took a
  // route for its first customer that leaves none, and spent all its nodes below it ("no
  // solution" at one second, and most often at a few). The passes take some seconds on a
  // sanitizer build among other tests: it gets three. Its travel times are its distances.
  const Json longChains = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,85,88,89,79,89,47,71,88,73,82,17,82,76,48,69,87,76,67,107,26,50,32,29,24,57,14,89,31,29,101,79,71,98,67,65,65,60],
  [85,0,52,4,30,51,68,34,35,75,44,84,50,47,42,48,39,21,42,29,63,48,56,77,69,33,82,54,54,66,17,12,30,53,34,21,27,29],
  [88,52,0,52,23,101,98,79,86,115,92,77,6,93,71,19,90,69,84,79,79,39,58,64,65,67,94,103,68,86,51,61,27,11,28,53,35,65],
  [89,4,52,0,30,54,72,38,37,78,47,88,50,50,46,49,42,25,45,28,67,51,60,80,73,37,86,56,58,70,13,16,32,52,35,25,30,33],
  [79,30,23,30,0,78,80,57,63,94,69,72,20,70,51,20,67,46,62,58,64,31,47,61,58,46,81,80,53,70,33,38,8,27,12,31,16,43],
  [89,51,101,54,78,0,47,23,17,34,9,97,97,13,44,90,12,32,23,42,63,80,75,97,86,40,79,3,63,60,64,40,74,104,76,49,67,40],
  [47,68,98,72,80,47,0,38,52,26,42,60,93,36,28,82,49,49,30,78,26,64,48,65,55,35,34,46,34,20,85,57,73,106,71,51,64,39],
  [71,34,79,38,57,23,38,0,16,40,14,78,75,13,24,68,16,13,8,40,45,57,53,76,65,18,64,25,42,45,50,22,53,84,53,26,45,17],
  [88,35,86,37,63,17,52,16,0,47,12,94,82,18,40,77,5,18,22,27,62,70,68,91,81,33,80,20,58,61,47,25,60,88,62,36,54,31],
  [73,75,115,78,94,34,26,40,47,0,35,87,110,30,46,101,43,54,33,75,52,85,72,91,80,49,60,32,58,46,90,63,89,121,88,63,80,51],
  [82,44,92,47,69,9,42,14,12,35,0,90,88,6,36,81,8,24,15,40,56,71,66,89,78,31,72,11,55,54,58,32,66,96,67,40,58,31],
  [17,84,77,88,72,97,60,78,94,87,90,0,71,85,54,59,94,79,74,109,35,42,28,14,15,61,30,98,35,40,98,80,65,88,60,65,61,64],
  [82,50,6,50,20,97,93,75,82,110,88,71,0,88,65,13,86,65,79,78,73,33,51,58,58,62,87,99,62,80,51,58,22,17,22,49,30,60],
  [76,47,93,50,70,13,36,13,18,30,6,85,88,0,32,81,14,25,11,45,50,69,63,85,74,29,66,14,50,48,61,35,66,97,66,40,58,29],
  [48,42,71,46,51,44,28,24,40,46,36,54,65,32,0,55,40,28,21,59,23,40,31,53,42,9,42,46,19,25,59,33,45,78,43,23,36,13],
  [69,48,19,49,20,90,82,68,77,101,81,59,13,81,55,0,80,59,71,77,61,20,39,46,46,53,75,93,50,68,53,53,17,29,15,42,23,52],
  [87,39,90,42,67,12,49,16,5,43,8,94,86,14,40,80,0,21,21,32,61,72,69,92,81,34,78,15,59,60,52,29,64,92,65,39,57,32],
  [76,21,69,25,46,32,49,13,18,54,24,79,65,25,28,59,21,0,21,31,51,52,52,75,65,19,70,35,45,52,37,9,43,72,44,18,36,16],
  [67,42,84,45,62,23,30,8,22,33,15,74,79,11,21,71,21,21,0,47,40,58,51,74,63,18,58,25,39,39,58,30,57,89,57,31,49,19],
  [107,29,79,28,58,42,78,40,27,75,40,109,78,45,59,77,32,31,47,0,82,77,81,103,95,50,101,45,76,83,30,29,59,78,63,45,56,47],
  [26,63,79,67,64,63,26,45,62,52,56,35,73,50,23,61,61,51,40,82,0,41,24,39,28,32,20,64,11,7,79,55,56,88,53,42,49,35],
  [50,48,39,51,31,80,64,57,70,85,71,42,33,69,40,20,72,52,58,77,41,0,19,30,27,40,55,82,30,48,59,49,23,49,19,34,21,40],
  [32,56,58,60,47,75,48,53,68,72,66,28,51,63,31,39,69,52,51,81,24,19,0,23,13,35,36,76,15,31,70,52,39,68,35,37,34,37],
  [29,77,64,80,61,97,65,76,91,91,89,14,58,85,53,46,92,75,74,103,39,30,23,0,11,58,40,98,35,46,89,74,54,75,49,59,51,60],
  [24,69,65,73,58,86,55,65,81,80,78,15,58,74,42,46,81,65,63,95,28,27,13,11,0,48,33,88,24,35,83,66,50,75,46,50,46,50],
  [57,33,67,37,46,40,35,18,33,49,31,61,62,29,9,53,34,19,18,50,32,40,35,58,48,0,51,42,26,34,50,23,40,73,39,15,32,4],
  [14,82,94,86,81,79,34,64,80,60,72,30,87,66,42,75,78,70,58,101,20,55,36,40,33,51,0,79,29,19,99,74,73,103,70,62,66,55],
  [89,54,103,56,80,3,46,25,20,32,11,98,99,14,46,93,15,35,25,45,64,82,76,98,88,42,79,0,64,61,66,43,77,106,78,51,70,42],
  [31,54,68,58,53,63,34,42,58,58,55,35,62,50,19,50,59,45,39,76,11,30,15,35,24,26,29,64,0,18,70,47,45,77,42,34,38,29],
  [29,66,86,70,70,60,20,45,61,46,54,40,80,48,25,68,60,52,39,83,7,48,31,46,35,34,19,61,18,0,83,57,62,95,59,46,54,38],
  [101,17,51,13,33,64,85,50,47,90,58,98,51,61,59,53,52,37,58,30,79,59,70,89,83,50,99,66,70,83,0,28,37,49,42,37,38,46],
  [79,12,61,16,38,40,57,22,25,63,32,80,58,35,33,53,29,9,30,29,55,49,52,74,66,23,74,43,47,57,28,0,36,64,38,16,30,19],
  [71,30,27,32,8,74,73,53,60,89,66,65,22,66,45,17,64,43,57,59,56,23,39,54,50,40,73,77,45,62,37,36,0,33,4,26,8,38],
  [98,53,11,52,27,104,106,84,88,121,96,88,17,97,78,29,92,72,89,78,88,49,68,75,75,73,103,106,77,95,49,64,33,0,35,58,42,70],
  [67,34,28,35,12,76,71,53,62,88,67,60,22,66,43,15,65,44,57,63,53,19,35,49,46,39,70,78,42,59,42,38,4,35,0,27,8,38],
  [65,21,53,25,31,49,51,26,36,63,40,65,49,40,23,42,39,18,31,45,42,34,37,59,50,15,62,51,34,46,37,16,26,58,27,0,19,12],
  [65,27,35,30,16,67,64,45,54,80,58,61,30,58,36,23,57,36,49,56,49,21,34,51,46,32,66,70,38,54,38,30,8,42,8,19,0,30],
  [60,29,65,33,43,40,39,17,31,51,31,64,60,29,13,52,32,16,19,47,35,40,37,60,50,4,55,42,29,38,46,19,38,70,38,12,30,0]
 ],
 "demands": [0,2,3,2,2,2,6,8,2,5,9,4,7,7,5,9,6,8,3,5,6,7,7,4,9,8,5,1,5,1,5,3,7,3,8,8,1,6],
 "capacities": [28,25,19,22,54,43,19],
 "serviceTimes": [0,10,5,8,10,0,0,8,8,7,10,2,9,9,7,10,2,10,6,7,7,1,6,9,3,10,2,4,8,8,10,6,0,7,3,0,3,1],
 "timeWindows": [[0,844],[161,161],[271,271],[119,119],[690,690],[108,108],[173,173],[625,625],[118,118],[234,234],
  [220,220],[348,348],[115,115],[86,86],[152,152],[100,100],[210,210],[746,746],[180,180],[233,233],[286,286],[79,79],
  [44,44],[201,201],[410,410],[165,165],[383,383],[501,501],[575,575],[404,404],[303,303],[198,198],[349,349],
  [268,268],[99,99],[124,124],[479,479],[174,174]],
 "maxWaitingTime": 20,
 "maxSolvingTime": 3
})");
  // Eighteen customers for five vehicles, two of which hold one unit, routes that start at the
  // opening of the depot, no waiting and routes of at most 444: every visit's time follows from
  // the order of its route, yet customers of wide windows may follow one another either way, and
  // the routes were not listed for that ("no solution", also at ten seconds). Its travel times
  // are its distances.
  const Json fromOpening = withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,69,75,40,79,50,42,23,87,40,47,36,50,21,63,45,44,71,7],
  [69,0,6,50,85,114,75,51,81,32,29,50,69,74,86,25,36,33,62],
  [75,6,0,54,86,119,81,56,81,37,35,54,72,79,89,31,42,33,68],
  [40,50,54,0,46,70,72,18,50,20,45,3,21,31,39,38,49,35,36],
  [79,85,86,46,0,84,117,63,14,65,90,49,29,61,21,82,95,55,78],
  [50,114,119,70,84,0,84,64,97,82,96,68,63,40,62,93,94,105,57],
  [42,75,81,72,117,84,0,54,123,61,46,69,88,62,103,52,39,93,40],
  [23,51,56,18,63,64,54,0,68,19,36,15,35,24,52,30,37,48,18],
  [87,81,81,50,14,97,123,68,0,66,91,53,38,71,35,82,96,49,85],
  [40,32,37,20,65,82,61,19,66,0,25,19,42,42,60,17,30,33,33],
  [47,29,35,45,90,96,46,36,91,25,0,44,67,58,84,9,8,51,39],
  [36,50,54,3,49,68,69,15,53,19,44,0,23,29,41,36,47,38,32],
  [50,69,72,21,29,63,88,35,38,42,67,23,0,33,18,59,70,47,49],
  [21,74,79,31,61,40,62,24,71,42,58,29,33,0,43,54,58,66,24],
  [63,86,89,39,21,62,103,52,35,60,84,41,18,43,0,77,88,61,63],
  [45,25,31,38,82,93,52,30,82,17,9,36,59,54,77,0,16,42,38],
  [44,36,42,49,95,94,39,37,96,30,8,47,70,58,88,16,0,58,37],
  [71,33,33,35,55,105,93,48,49,33,51,38,47,66,61,42,58,0,65],
  [7,62,68,36,78,57,40,18,85,33,39,32,49,24,63,38,37,65,0]
 ],
 "demands": [0,2,0,0,0,4,4,1,4,3,5,2,5,1,4,2,4,4,1],
 "capacities": [1,24,11,13,1],
 "timeWindows": [[0,439],[333,354],[0,1000000000],[240,240],[129,314],[30,62],[312,312],[251,515],[0,186],[0,1000000000],
  [46,275],[0,1000000000],[127,127],[418,418],[144,171],[184,194],[66,86],[304,315],[352,352]],
 "maxTime": 444,
 "maxWaitingTime": 0,
 "fixedStart": true,
 "maxSolvingTime": 3
})");
  const struct {
    const char* what;
    Json item;
    std::int64_t cost;  // 0: no plan; kAnyCost: a plan, of a cost the search decides
  } cases[] = {
      {"windows, two vehicles", windowed({1000, 1000}), 388},
      {"windows, one vehicle", windowed({1000}), 0},
      {"route times, two vehicles", spanned({38, 38}), 217},
      {"route times, one vehicle", spanned({38}), 0},
      {"windows and route times, five vehicles", many, 295},
      {"wide windows and long route times, three vehicles", longRoutes, 395},
      {"the same with ten customers", tenLongRoutes, 329},
      {"the eight with stops at the depot, the third vehicle opened", thirdVehicle, 395},
      {"three vehicles of different capacities, all in use", tradedVehicles, 380},
      {"route time of the shortest tour", shortest, kAnyCost},
      {"waits capped, windows", waits, kAnyCost},
      {"pairs, windows, ride limits and route times", pairs, kAnyCost},
      {"windows of no width and no waiting", clockwork, kAnyCost},
      {"windows of no width, short waits, seven vehicles", chains, kAnyCost},
      {"some windows wide, short waits, two vehicles", someWide, kAnyCost},
      {"windows of no width, short waits, thirty-seven customers", longChains, kAnyCost},
      {"routes from the opening of the depot, no waiting, some windows wide", fromOpening, kAnyCost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectPlan(c.item, solve(c.item), c.cost);
  }
}

// Ten customers and a pair for three vehicles of 34, 3 and 7 whose loads of 42 fill them all but
// exactly: the small ones take one customer each, and the greedy routes and their repairs never
// find which. A ride limit that some plan keeps leaves a plan: one longer than any route, one
// that the cheapest plan keeps (a ride of 60 after the pickup's stop), one that only a plan with
// the delivery right after the pickup keeps (46); one shorter than that direct way leaves none.
// The passes that meet the plan take a few seconds on a sanitizer build among other tests, and
// they end at the time limit: the item gets fifteen.
TEST_F(RoutingE2e, TightlyPackedFleetsWithARideLimitGetThePlanTheyHave) {
  const Json matrix = Json::parse(R"([
  [0,39,52,35,58,41,56,31,55,48,29],
  [39,0,63,71,97,2,63,52,88,81,14],
  [52,63,0,46,71,64,7,22,99,93,65],
  [35,71,46,0,28,73,53,29,57,52,63],
  [58,97,71,28,0,98,78,56,52,51,87],
  [41,2,64,73,98,0,63,53,90,83,16],
  [56,63,7,53,78,63,0,28,105,99,67],
  [31,52,22,29,56,53,28,0,77,71,49],
  [55,88,99,57,52,90,105,77,0,7,74],
  [48,81,93,52,51,83,99,71,7,0,67],
  [29,14,65,63,87,16,67,49,74,67,0]])");
  const struct {
    const char* what;
    std::int64_t rideLimit;
    std::int64_t cost;  // 0: no plan; kAnyCost: a plan, of a cost the search decides
  } cases[] = {
      {"a limit longer than any route", 10000, 449},
      {"a limit the cheapest plan keeps", 77, 449},
      {"a limit only the direct ride keeps", 46, kAnyCost},
      {"a limit shorter than the direct ride", 45, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json item = {{"type", "vrp"},
                       {"distances", matrix},
                       {"times", matrix},
                       {"serviceTimes", {0, 8, 8, 1, 7, 0, 4, 9, 7, 2, 5}},
                       {"demands", {0, 6, -8, 8, 4, 2, 2, 4, 9, 6, 9}},
                       {"pickupsDeliveries", {{3, 2}}},
                       {"maxRideTimes", {c.rideLimit}},
                       {"capacities", {34, 3, 7}},
                       {"maxSolvingTime", 15}};
    expectPlan(item, solve(item), c.cost);
  }
}

// Fleets of five vehicles of very different capacities whose loads fill them all but exactly,
// with pairs, too many customers for the exact passes: a customer gets into one of the small
// vehicles only when several others leave it at once, and the repair of the greedy start moved
// one at a time where an item has pairs ("no solution" at 10 s).
TEST_F(RoutingE2e, TightlyPackedFleetsOfManyCustomersGetAPlan) {
  const struct {
    const char* what;
    Json item;
  } cases[] = {
      {"seventeen customers, windows, a pair with a loose ride limit", withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,22,50,48,21,20,23,47,61,31,27,42,58,81,46,68,60,66],
  [22,0,60,65,19,9,17,49,64,44,34,58,80,95,67,85,67,84],
  [50,60,0,21,42,64,71,21,20,20,77,18,69,36,70,36,12,37],
  [48,65,21,0,50,67,71,40,41,22,72,7,49,34,53,20,32,19],
  [21,19,42,50,0,24,33,31,46,28,45,42,74,77,65,70,49,69],
  [20,9,64,67,24,0,9,55,70,47,26,60,76,98,61,86,72,85],
  [23,17,71,71,33,9,0,64,78,52,18,64,74,103,59,90,80,88],
  [47,49,21,40,31,55,64,0,15,26,74,35,83,55,80,57,21,57],
  [61,64,20,41,46,70,78,15,0,35,88,38,88,45,88,53,10,55],
  [31,44,20,22,28,47,52,26,35,0,57,14,57,51,54,42,31,41],
  [27,34,77,72,45,26,18,74,88,57,0,66,62,105,45,89,87,86],
  [42,58,18,7,42,60,64,35,38,14,66,0,50,39,52,28,30,26],
  [58,80,69,49,74,76,74,83,88,57,62,50,0,75,18,52,81,48],
  [81,95,36,34,77,98,103,55,45,51,105,39,75,0,84,23,35,27],
  [46,67,70,53,65,61,59,80,88,54,45,52,18,84,0,62,82,58],
  [68,85,36,20,70,86,90,57,53,42,89,28,52,23,62,0,42,4],
  [60,67,12,32,49,72,80,21,10,31,87,30,81,35,82,42,0,44],
  [66,84,37,19,69,85,88,57,55,41,86,26,48,27,58,4,44,0]
 ],
 "serviceTimes": [0,7,4,9,2,7,10,6,2,4,0,7,5,7,3,3,1,0],
 "demands": [0,3,5,1,16,9,5,2,2,18,2,16,-9,1,6,9,4,3],
 "capacities": [64,2,4,16,8],
 "pickupsDeliveries": [[5,12]],
 "maxRideTimes": [438],
 "timeWindows": [[0,665],[144,149],[485,491],[71,74],[19,23],[166,168],[150,154],[44,52],[56,65],[350,355],[122,128],[38,44],[410,413],[549,556],[233,237],[302,308],[504,506],[63,66]],
 "maxSolvingTime": 3
})")},
      {"thirty customers, two pairs with ride limits", withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,1,18,44,63,102,59,72,105,23,49,7,39,49,80,82,67,63,91,103,59,76,45,33,46,75,109,38,28,72,108],
  [1,0,17,43,62,101,59,71,104,23,48,6,39,48,79,81,66,62,90,102,58,75,44,32,45,74,108,38,28,71,107],
  [18,17,0,43,48,87,55,55,88,22,32,14,33,36,64,65,50,48,73,87,41,59,36,16,28,62,93,37,26,54,92],
  [44,43,43,0,84,78,18,63,90,63,66,48,77,78,100,71,81,86,100,84,55,63,79,41,54,49,86,6,17,72,87],
  [63,62,48,84,0,84,88,49,74,47,18,57,37,20,17,55,13,6,33,78,40,55,31,43,31,74,87,79,69,35,85],
  [102,101,87,78,84,0,64,36,21,105,75,100,108,96,89,29,71,89,69,11,49,30,105,71,64,30,8,79,79,49,9],
  [59,59,55,18,88,64,0,56,79,76,71,63,88,86,102,63,82,91,98,71,53,55,90,47,57,35,72,22,31,69,73],
  [72,71,55,63,49,36,56,0,34,71,39,69,72,59,56,11,37,54,44,33,14,6,69,39,29,29,41,60,56,16,40],
  [105,104,88,90,74,21,79,34,0,104,69,102,103,89,75,23,61,79,52,10,47,29,99,72,62,43,19,89,87,40,16],
  [23,23,22,63,47,105,76,71,104,0,38,17,16,29,63,81,55,45,78,104,57,76,22,36,42,83,112,57,46,66,110],
  [49,48,32,66,18,75,71,39,69,38,0,43,34,21,34,48,18,21,42,71,27,45,30,25,14,60,80,61,51,30,78],
  [7,6,14,48,57,100,63,69,102,17,43,0,32,42,74,80,61,56,85,101,56,73,38,30,42,75,107,42,32,68,107],
  [39,39,33,77,37,108,88,72,103,16,34,32,0,17,51,81,47,33,70,105,59,78,7,43,44,89,113,71,59,64,112],
  [49,48,36,78,20,96,86,59,89,29,21,42,17,0,34,68,31,16,52,92,48,66,11,39,34,80,100,72,61,49,98],
  [80,79,64,100,17,89,102,56,75,63,34,74,51,34,0,60,21,18,25,81,51,62,44,59,46,84,91,95,85,41,88],
  [82,81,65,71,55,29,63,11,23,81,48,80,81,68,60,0,42,61,43,24,24,8,78,50,39,31,33,69,66,20,31],
  [67,66,50,81,13,71,82,37,61,55,18,61,47,31,21,42,0,19,24,65,31,43,42,41,26,64,75,76,67,23,72],
  [63,62,48,86,6,89,91,54,79,45,21,56,33,16,18,61,19,0,38,84,45,60,26,45,34,79,93,81,70,41,91],
  [91,90,73,100,33,69,98,44,52,78,42,85,70,52,25,43,24,38,0,60,45,48,64,63,47,72,70,96,88,29,67],
  [103,102,87,84,78,11,71,33,10,104,71,101,105,92,81,24,65,84,60,0,47,28,101,71,62,36,10,84,83,43,7],
  [59,58,41,55,40,49,53,14,47,57,27,56,59,48,51,24,31,45,45,47,0,19,56,26,16,34,55,52,46,17,53],
  [76,75,59,63,55,30,55,6,29,76,45,73,78,66,62,8,43,60,48,28,19,0,75,43,35,24,35,61,58,21,34],
  [45,44,36,79,31,105,90,69,99,22,30,38,7,11,44,78,42,26,64,101,56,75,0,43,41,88,110,73,62,59,108],
  [33,32,16,41,43,71,47,39,72,36,25,30,43,39,59,50,41,45,63,71,26,43,43,0,16,48,78,35,26,40,77],
  [46,45,28,54,31,64,57,29,62,42,14,42,44,34,46,39,26,34,47,62,16,35,41,16,0,47,70,50,41,25,69],
  [75,74,62,49,74,30,35,29,43,83,60,75,89,80,84,31,64,79,72,36,34,24,88,48,47,0,38,49,51,44,38],
  [109,108,93,86,87,8,72,41,19,112,80,107,113,100,91,33,75,93,70,10,55,35,110,78,70,38,0,87,87,52,3],
  [38,38,37,6,79,79,22,60,89,57,61,42,71,72,95,69,76,81,96,84,52,61,73,35,50,49,87,0,11,69,87],
  [28,28,26,17,69,79,31,56,87,46,51,32,59,61,85,66,67,70,88,83,46,58,62,26,41,51,87,11,0,62,87],
  [72,71,54,72,35,49,69,16,40,66,30,68,64,49,41,20,23,41,29,43,17,21,59,40,25,44,52,69,62,0,50],
  [108,107,92,87,85,9,73,40,16,110,78,107,112,98,88,31,72,91,67,7,53,34,108,77,69,38,3,87,87,50,0]
 ],
 "serviceTimes": [0,8,2,5,0,2,7,8,2,10,6,0,7,10,10,3,9,9,2,5,5,6,1,6,9,1,5,2,7,9,10],
 "demands": [0,7,12,16,8,20,2,1,15,10,7,4,9,-7,3,4,7,1,1,9,2,5,-8,6,11,10,4,8,2,15,17],
 "capacities": [172,11,8,9,11],
 "pickupsDeliveries": [[27,22],[16,13]],
 "maxRideTimes": [103,295],
 "maxSolvingTime": 3
})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectPlan(c.item, solve(c.item), kAnyCost);
  }
}

// Small tightly packed items with a pair whose exact passes before the search cannot end within
// their steps (sixteen customers with a ride limit that binds; thirteen customers whose routes
// per set of customers need more steps than they have) end near their time limit of 1 s, with a
// plan or without one: the passes counted only their steps and ran on to them, to twice the
// limit and, built with the sanitizers, to the runtime grace's kill a minute later.
TEST_F(RoutingE2e, SmallItemsWhoseExactPassesCannotEndKeepTheirTimeLimit) {
  const struct {
    const char* what;
    Json item;
  } cases[] = {
      {"sixteen customers, a ride limit that binds", withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,31,42,28,58,70,30,22,51,34,37,32,56,33,25,24,32],
  [31,0,46,10,43,78,13,47,66,64,40,48,26,62,7,54,39],
  [42,46,0,52,88,111,55,31,93,53,6,17,52,70,44,59,72],
  [28,10,52,0,36,68,4,47,56,62,46,51,35,56,8,49,29],
  [58,43,88,36,0,52,33,80,52,89,82,86,56,74,44,71,34],
  [70,78,111,68,52,0,65,89,21,84,105,101,101,58,74,63,40],
  [30,13,55,4,33,65,0,49,53,63,50,54,37,56,11,49,26],
  [22,47,31,47,80,89,49,0,69,23,28,15,67,39,42,30,54],
  [51,66,93,56,52,21,53,69,0,63,88,82,91,37,60,42,27],
  [34,64,53,62,89,84,63,23,63,0,50,36,87,26,58,21,58],
  [37,40,6,46,82,105,50,28,88,50,0,16,49,65,39,55,66],
  [32,48,17,51,86,101,54,15,82,36,16,0,62,55,44,45,64],
  [56,26,52,35,56,101,37,67,91,87,49,62,0,88,33,79,63],
  [33,62,70,56,74,58,56,39,37,26,65,55,88,0,56,10,40],
  [25,7,44,8,44,74,11,42,60,58,39,44,33,56,0,47,34],
  [24,54,59,49,71,63,49,30,42,21,55,45,79,10,47,0,38],
  [32,39,72,29,34,40,26,54,27,58,66,64,63,40,34,38,0]
 ],
 "serviceTimes": [0,8,0,1,4,4,1,2,2,1,7,1,6,1,8,8,3],
 "demands": [0,7,8,2,4,3,1,-1,3,3,9,4,8,5,7,3,3],
 "capacities": [12,9,6,43],
 "pickupsDeliveries": [[6,7]],
 "maxRideTimes": [51],
 "maxSolvingTime": 1
})")},
      {"thirteen customers, a loose ride limit", withTimesAsDistances(R"({
 "type": "vrp",
 "distances": [
  [0,54,38,72,30,93,34,22,80,39,41,20,14,81],
  [54,0,51,67,78,59,24,63,57,16,45,70,68,38],
  [38,51,0,34,39,61,47,25,46,44,7,58,44,57],
  [72,67,34,0,69,41,73,57,23,68,32,92,78,50],
  [30,78,39,69,0,101,62,16,85,65,46,38,21,95],
  [93,59,61,41,101,0,77,86,18,69,55,112,103,22],
  [34,24,47,73,62,77,0,48,71,8,44,46,48,60],
  [22,63,25,57,16,86,48,0,71,51,31,37,21,80],
  [80,57,46,23,85,18,71,71,0,64,40,100,89,30],
  [39,16,44,68,65,69,8,51,64,0,41,53,53,51],
  [41,45,7,32,46,55,44,31,40,41,0,61,49,50],
  [20,70,58,92,38,112,46,37,100,53,61,0,17,100],
  [14,68,44,78,21,103,48,21,89,53,49,17,0,93],
  [81,38,57,50,95,22,60,80,30,51,50,100,93,0]
 ],
 "serviceTimes": [0,4,5,7,6,0,5,10,7,5,6,0,2,10],
 "demands": [0,8,2,5,-6,9,7,5,6,17,1,2,6,3],
 "capacities": [58,2,5],
 "pickupsDeliveries": [[8,4]],
 "maxRideTimes": [10000],
 "maxSolvingTime": 1
})")},
  };
  // Room for the solver process's start on a sanitizer build of a loaded machine; far below
  // what the passes took there (thirty seconds and more).
  constexpr std::chrono::seconds kBound{10};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const Json answer = solve(c.item);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, kBound) << std::chrono::duration<double>(took).count() << " s";
    if (answer["status"] == "solution")
      expectPlan(c.item, answer, kAnyCost);
    else
      EXPECT_EQ(answer["status"], "noSolution") << answer.dump();
  }
}

}  // namespace
}  // namespace e2e
