// Inputs at the edges of their ranges, sent over the line protocol: numbers that
// would wrap or overflow, sizes that would exhaust memory and words that are no
// choice are refused with what is wrong, or solved as the open end they stand for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
using ::testing::HasSubstr;

const double INF = HUGE_VAL;
const double NAN_VALUE = std::nan("");

// A depot and two customers near the equator, in km and min, with bee-line matrices.
Json twoCustomers(Json demandA = 1, Json capacity = 3, Json count = 1, Json windowB = nullptr) {
  Json b = {{"id", "B"}, {"name", "Beta"}, {"coordinates", {0.01, 0}}, {"roles", {"customer"}}, {"demand", 1}};
  if (!windowB.is_null()) b["timeWindow"] = windowB;
  return {{"format", "carvanta"},
          {"version", 1},
          {"id", "bounds"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}}},
          {"nodes",
           {{{"id", "D"}, {"name", "Depot"}, {"coordinates", {0, 0}}, {"roles", {"depot"}}},
            {{"id", "A"}, {"name", "Alpha"}, {"coordinates", {0, 0.01}}, {"roles", {"customer"}}, {"demand", demandA}},
            b}},
          {"vehicles", {{{"id", "T"}, {"name", "Truck"}, {"capacity", capacity}, {"count", count}}}},
          {"problems",
           {{{"name", "Deliver"}, {"type", "vrp"}, {"parameters", {{"maxSolvingTime", 1}, {"useTimeWindows", true}}}},
            {{"name", "Vans"}, {"type", "vrp"}, {"parameters", {{"capacities", {2, NAN_VALUE}}}}},
            {{"name", "Tour"}, {"type", "tsp"}, {"parameters", {{"tourType", "circle"}}}}}}};
}

using BoundsE2e = HostTest;

// A scenario value that no solver could use is refused before a job exists, and the message names it.
TEST_F(BoundsE2e, ScenarioValuesThatNoSolverCanUseAreRefusedWithTheirNodeOrVehicle) {
  const auto with = [](Json scenario, const char* at, Json value) {
    scenario[Json::json_pointer(at)] = std::move(value);
    return scenario;
  };
  const struct {
    Json scenario;
    const char* problem;
    const char* message;
  } cases[] = {
      {twoCustomers(NAN_VALUE), "Deliver",
       "problem Deliver: the demand of Alpha (A) is nan - a finite number expected"},
      {twoCustomers(INF), "Deliver", "problem Deliver: the demand of Alpha (A) is inf - a finite number expected"},
      {twoCustomers(1, NAN_VALUE), "Deliver",
       "problem Deliver: the capacity of vehicle Truck (T) is nan - a finite number expected"},
      {twoCustomers(), "Vans",
       "problem Vans: the capacity of vehicle V2 (parameter capacities) is nan - a finite number expected"},
      {twoCustomers(1, 3, 1000000000), "Deliver",
       "problem Deliver: the count 1000000000 of vehicle Truck makes more vehicles than the problem can use "
       "(at most 1000, or one per request: 2)"},
      {twoCustomers(1, 3, INT64_MAX), "Deliver",
       "problem Deliver: the count 9223372036854775807 of vehicle Truck makes more vehicles than the problem can use "
       "(at most 1000, or one per request: 2)"},
      {twoCustomers(1, 3, Json(18446744073709551615ULL)), "Deliver",
       "problem Deliver: the count 18446744073709551615 of vehicle Truck makes more vehicles than the problem can use "
       "(at most 1000, or one per request: 2)"},
      {twoCustomers(), "Tour", "problem Tour: wrong tourType circle - round, open, openStart, free or path expected"},
      // Times that no whole number of seconds stands for; they once ended in an internal error.
      {twoCustomers(1, 3, 1, Json::array({NAN_VALUE, 60})), "Deliver",
       "problem Deliver: the time window of Beta (B) is [nan, 60.0] - numbers expected"},
      {with(twoCustomers(), "/nodes/1/serviceTime", NAN_VALUE), "Deliver",
       "problem Deliver: the serviceTime of Alpha (A) is nan - a number expected"},
      {with(twoCustomers(), "/problems/0/parameters/maxTime", NAN_VALUE), "Deliver",
       "problem Deliver: parameter maxTime is nan - a number expected"},
  };
  for (const auto& c : cases) {
    const Json answer = call("solveScenario", {{"scenario", c.scenario}, {"problem", c.problem}});
    ASSERT_TRUE(answer.contains("error")) << c.message << " " << answer.dump();
    EXPECT_EQ(answer["error"]["message"], c.message);
    EXPECT_EQ(answer["error"]["data"], (Json{{"httpStatus", 400}}));
  }
}

// A fleet as large as the cap is still solved; an end of Infinity is an open end of the window.
TEST_F(BoundsE2e, AnInfiniteEndOfATimeWindowIsAnOpenEnd) {
  const Json answer = ended(
      call("solveScenario", {{"scenario", twoCustomers(1, 3, 1000, Json::array({0, INF}))}, {"problem", "Deliver"}}));
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& results = answer["results"];
  EXPECT_EQ(results["routes"][0], Json::array({0, 1, 2, 0})) << results.dump();
}

// A fleet far larger than the customers need: every vehicle but one stays unused,
// and the small instance is still solved exactly (the solver process once ran out
// of stack on it).
TEST_F(BoundsE2e, AFleetOfAHundredThousandOverOneCustomerIsSolved) {
  const Json answer = ended(call("solve", {{"type", "vrp"},
                                           {"distances", {{0, 1}, {1, 0}}},
                                           {"demands", {0, 1}},
                                           {"capacities", Json(std::vector<int>(100000, 5))}}));
  ASSERT_EQ(answer["status"], "solution") << answer.dump().substr(0, 500);
  const Json& routes = answer["results"]["routes"];
  ASSERT_EQ(routes.size(), 100000u);
  EXPECT_EQ(routes[0], Json::array({0, 1, 0}));
  EXPECT_EQ(routes[99999], Json::array({0, 0}));
  EXPECT_EQ(answer["results"]["objVal"], 2);
}

// Costs or times beyond the range of whole numbers (or infinite limits) end the job in an error, never
// in a wrapped "solution".
TEST_F(BoundsE2e, CostsThatOverflowEndTheJobInAnError) {
  const struct {
    Json item;
    const char* message;
  } cases[] = {
      {{{"type", "tsp"}, {"distances", {{0, 1, INF}, {1, 0, 2}, {3, 4, 0}}}},
       "entry [0][2] of the cost matrix is not a finite number"},
      {{{"type", "tsp"}, {"distances", {{0, 9e18}, {9e18, 0}}}}, "the length of the tour overflows"},
      // Costs beyond either end of the range stand at that end; a tour over one once reported it as its length.
      {{{"type", "tsp"}, {"distances", {{0, 1e308}, {0, 0}}}}, "the length of the tour overflows"},
      {{{"type", "tsp"}, {"distances", {{0, -1e308, 2}, {1, 0, 3}, {2, 3, 0}}}}, "the length of the tour overflows"},
      {{{"type", "vrp"},
        {"distances", {{0, -1e308, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"demands", {0, 1, 1}},
        {"capacities", {2}}},
       "the objective overflows the range of whole numbers"},
      {{{"type", "tsp"},
        {"coordinates", {{0, 0}, {0, 1}, {1, 1}}},
        {"matrixSource", "beeline"},
        {"detourFactor", 1e300}},
       "the length of the tour overflows"},
      {{{"type", "vrp"},
        {"distances", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"demands", {0, 1, 1}},
        {"capacities", {1, 1}},
        {"vehicleFixedCost", 4611686018427387904LL}},
       "the objective overflows the range of whole numbers"},
      {{{"type", "vrp"},
        {"distances", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"demands", {0, 1, -1}},
        {"capacities", {2}},
        {"pickupsDeliveries", {{1, 2}}},
        {"times", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"maxRideTimes", {INF}}},
       "Wrong max ride times inf"},
      // No time dimension: the schedule alone adds the stop time at node 1 to the travel after it.
      {{{"type", "vrp"},
        {"distances", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"demands", {0, 1, 1}},
        {"capacities", {2}},
        {"times", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"serviceTimes", {0, INT64_MAX, 0}}},
       "the schedule overflows the range of whole numbers"},
      {{{"type", "vrp"},
        {"distances", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"demands", {0, 1, 1}},
        {"capacities", {2}},
        {"times", {{0, 1, 1}, {1, 0, 2}, {1, 2, 0}}},
        {"serviceTimes", {0, Json(18446744073709551615ULL), 0}}},
       "the schedule overflows the range of whole numbers"},
  };
  for (const auto& c : cases) {
    const Json answer = ended(call("solve", c.item));
    EXPECT_EQ(answer["status"], "error") << c.item.dump() << " " << answer.dump();
    EXPECT_THAT(answer.value("message", ""), HasSubstr(c.message)) << c.item.dump();
  }
}

// A route limit above the range of whole numbers stands at the top of the range, as every whole
// number of the routing model does, and so limits nothing; it once wrapped to -1.
TEST_F(BoundsE2e, RouteLimitsAboveTheRangeOfWholeNumbersLimitNothing) {
  const Json matrix = {{0, 5, 5}, {5, 0, 5}, {5, 5, 0}};
  for (const char* limit : {"maxTime", "maxDist", "maxWaitingTime"}) {
    SCOPED_TRACE(limit);
    Json item = {{"type", "vrp"},        {"distances", matrix}, {"times", matrix},
                 {"demands", {0, 1, 1}}, {"capacities", {2}},   {"timeWindows", {{0, 100}, {0, 100}, {0, 100}}},
                 {"maxSolvingTime", 1}};
    item[limit] = Json(18446744073709551615ULL);
    const Json answer = ended(call("solve", item));
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    EXPECT_EQ(answer["results"]["objVal"], 15) << answer.dump();
  }
}

// Windows with travel or stop times so long that a few of them fill the range of whole numbers:
// ten customers, each travel (or each stop) 2^60, so that a route holds at most six customers
// (seven with long stops and short travels): eight such times pass the top of the range. The
// search once summed such times past the range and stopped the solver process.
TEST_F(BoundsE2e, WindowsWithTimesNearTheTopOfTheRangeAreSolved) {
  constexpr std::int64_t kLeg = std::int64_t{1} << 60;
  constexpr std::size_t kNodes = 11;
  Json distances = Json::array(), times = Json::array();
  for (std::size_t i = 0; i < kNodes; ++i) {
    Json distanceRow = Json::array(), timeRow = Json::array();
    for (std::size_t j = 0; j < kNodes; ++j) {
      distanceRow.push_back(i == j ? 0 : 1 + (i + j) % 5);
      timeRow.push_back(i == j ? 0 : kLeg);
    }
    distances.push_back(distanceRow);
    times.push_back(timeRow);
  }
  Json stops = Json::array({0});
  for (std::size_t i = 1; i < kNodes; ++i) stops.push_back(kLeg);
  Json byStops = times;
  for (Json& row : byStops)
    for (Json& t : row)
      if (t != 0) t = 3;
  const struct {
    const char* what;
    Json times;
    Json serviceTimes;
    std::size_t mostCustomers;  // on one route
  } cases[] = {{"travel", times, Json::array(), 6}, {"stops", byStops, stops, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json item = {{"type", "vrp"},
                 {"distances", distances},
                 {"times", c.times},
                 {"demands", Json::array({0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
                 {"capacities", Json::array({100, 100, 100, 100, 100, 100, 100, 100, 100, 100})},
                 {"timeWindows", Json::array()},
                 {"maxSolvingTime", 1}};
    for (std::size_t i = 0; i < kNodes; ++i) item["timeWindows"].push_back({0, INT64_MAX});
    if (!c.serviceTimes.empty()) item["serviceTimes"] = c.serviceTimes;
    const Json answer = ended(call("solve", item));
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    std::vector<int> served(kNodes, 0);
    for (const Json& route : answer["results"]["routes"]) {
      EXPECT_LE(route.size(), c.mostCustomers + 2) << route.dump();
      for (std::size_t k = 1; k + 1 < route.size(); ++k) ++served[route[k].get<std::size_t>()];
    }
    for (std::size_t i = 1; i < kNodes; ++i) EXPECT_EQ(served[i], 1) << "customer " << i;
  }
}

// A rounded matrix of huge distances saturates at the largest whole number instead of wrapping.
TEST_F(BoundsE2e, ARoundedMatrixSaturates) {
  const Json answer = call(
      "matrix",
      {{"coordinates", {{0, 0}, {0, 1}}}, {"matrixSource", "beeline"}, {"detourFactor", 1e300}, {"rounded", true}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const Json& row = answer["result"]["distances"][0];
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], INT64_MAX) << answer.dump();
}

}  // namespace
}  // namespace e2e
