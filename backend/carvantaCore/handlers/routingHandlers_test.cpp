// The Chinese-postman handler, the vehicle-routing handler, its integer
// conversion and the schedule of its routes.
#include "carvantaCore/handlers/routingHandlers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::keysOf;
using base::parseJson;
using testing::itemOf;
using testing::LineLogger;
using testing::points;

// ---------------------------------------------------------------- cpp

std::pair<int, std::string> cppRefusal(const std::string& fields, const Json& section = Json::object()) {
  // Building the handler is the whole test. A CarvCoreException becomes its status and text, a
  // successful build gives 0, and an exception of another type escapes and fails the calling test.
  LineLogger log;
  try {
    CppHandler handler(itemOf("cpp", "{" + fields + "}"), log, section);
  } catch (const CarvCoreException& e) {
    return {e.httpStatus(), e.what()};
  }
  return {0, "no failure"};
}

TEST(CppHandler, NodesTypesAndSize) {
  LineLogger log;
  CppHandler handler(itemOf("cpp", R"({"edges": [[0, 1], [1, 2], [2, 0]], "edgeWeights": [1, 2, 3], "startNode": 0})"),
                     log, Json::object());
  EXPECT_EQ(handler.size(), "3 nodes, 3 edges");
  EXPECT_EQ(handler.model().arcs().size(), 6u);  // the types [1, 1, 1]: two arcs per edge
  EXPECT_EQ(log.lines, (std::vector<std::string>{"debug|cpp|init cpp"}));
  // Three distinct nodes, whatever their numbers.
  EXPECT_EQ(cppRefusal(R"("edges": [[0, 1], [1, 7]], "edgeWeights": [1, 1], "startNode": 7)", {{"maxNodes", 3}}).first,
            0);
  EXPECT_EQ(cppRefusal(R"("edges": [[0, 1], [1, 7]], "edgeWeights": [1, 1], "startNode": 7)", {{"maxNodes", 2}}).first,
            400);
  // 1.0 and 1 are one node.
  EXPECT_EQ(cppRefusal(R"("edges": [[0, 1.0], [1, 2]], "edgeWeights": [1, 1], "startNode": 0)", {{"maxNodes", 2}}),
            std::make_pair(400, std::string("number of nodes 3 size exceeds maximum of 2")));
}

// The first two cases break several rules at once, so the message shows which check comes first:
// edges, then edgeWeights, then edgeTypes. The start node 9 of the first item is not mentioned
// either.
TEST(CppHandler, RefusalsInTheirOrder) {
  struct Case {
    std::string fields, message;
  } cases[] = {
      {R"("edges": [], "edgeWeights": [1], "edgeTypes": [1, 1], "startNode": 9)", "no edges are available"},
      {R"("edges": [[0, 1], [1, 2], [2, 0]], "edgeWeights": [1, 2], "edgeTypes": [1], "startNode": 0)",
       "wrong length of edgeWeights - 3 values expected"},
      {R"("edges": [[0, 1], [1, 2], [2, 0]], "edgeWeights": [1, 2, 3], "edgeTypes": [1], "startNode": 0)",
       "wrong length of edgeTypes - 3 values expected"},
      {R"("edges": [[0, 1], [1, 2], [2, 0]], "edgeWeights": [1, 2, 3], "startNode": 5)",
       "start node 5 is not a node of the edges"},
      {R"("edges": [[0, 1]], "edgeWeights": ["a"], "startNode": 0)", "Carvanta error: Wrong weight of edge: a"},
      {R"("edges": [[0, 1]], "edgeWeights": [1], "startNode": 0, "mipGap": null)",
       "Carvanta error: Wrong mipGap: None"},
  };
  for (const Case& c : cases) EXPECT_EQ(cppRefusal(c.fields), std::make_pair(400, c.message)) << c.fields;
}

// ---------------------------------------------------------------- schedule

// Route [0, 1, 2, 0]; travel 0->1: 10, 1->2: 5, 2->0: 7; stop times [0, 3, 4].
const Json kRoute = parseJson("[[0, 1, 2, 0]]");
// Rows are the nodes left and columns the nodes reached. The matrix is not symmetric, 9 from 0 to
// 2 but 7 back, so a swapped index changes the expected numbers.
const Json kTimes = parseJson("[[0, 10, 9], [10, 0, 5], [7, 5, 0]]");
const Json kStops = parseJson("[0, 3, 4]");

// Without given starts a visit begins on arrival: node 1 at 0 + 10 = 10, node 2 at 10 + 3 + 5 =
// 18, the depot again at 18 + 4 + 7 = 29.
TEST(VrpSchedule, WorkedExample) {
  const Json plain = vrpSchedule(kRoute, kTimes, kStops);
  EXPECT_EQ(plain, parseJson(R"({"routeTimes": [[0, 10, 18, 29]], "routeArrivals": [[0, 10, 18, 29]],
      "routeTravelTimes": [[0, 10, 5, 7]], "routeWaitingTimes": [[0, 0, 0, 0]], "routeServiceTimes": [[0, 3, 4, 0]]})"));
  // The keys in this order.
  const std::vector<std::string> keys = base::keysOf(plain);
  EXPECT_THAT(keys, ::testing::ElementsAre("routeTimes", "routeArrivals", "routeTravelTimes", "routeWaitingTimes",
                                           "routeServiceTimes"));

  // A given start counts when it is later than the arrival. Node 1 is reached at 10 and waits 2
  // until 12; node 2 is reached at 12 + 3 + 5 = 20, past its given 18, and starts at once; the
  // depot follows at 20 + 4 + 7 = 31.
  const Json started = vrpSchedule(kRoute, kTimes, kStops, parseJson("[[0, 12, 18, 30]]"));
  EXPECT_EQ(started["routeTimes"], parseJson("[[0, 12, 20, 31]]"));
  EXPECT_EQ(started["routeArrivals"], parseJson("[[0, 10, 20, 31]]"));
  EXPECT_EQ(started["routeWaitingTimes"], parseJson("[[0, 2, 0, 0]]"));
  EXPECT_EQ(started["routeTravelTimes"], plain["routeTravelTimes"]);
  EXPECT_EQ(started["routeServiceTimes"], plain["routeServiceTimes"]);

  // The last two arguments are handling times and places, both by node. Nodes 1 and 2 share place
  // 8, so node 1 pays its handling time 1 alone and node 2, the last there, pays 4 + 2 = 6. The
  // arrivals are 10, 10 + 1 + 5 = 16 and 16 + 6 + 7 = 29.
  const Json placed = vrpSchedule(kRoute, kTimes, kStops, nullptr, parseJson("[0, 1, 2]"), parseJson("[7, 8, 8]"));
  EXPECT_EQ(placed["routeArrivals"], parseJson("[[0, 10, 16, 29]]"));
  EXPECT_EQ(placed["routeServiceTimes"], parseJson("[[0, 1, 6, 0]]"));
}

TEST(VrpSchedule, StartsThatDoNotFitARouteAreIgnored) {
  const Json routes = parseJson("[[0, 1, 2, 0], [0, 2, 0]]");
  // The first route's starts have the wrong length; the second route follows its own.
  const Json schedule = vrpSchedule(routes, kTimes, kStops, parseJson("[[5, 20], [3, 20, 40]]"));
  // Two starts for four nodes are dropped, and the first route runs as if it had none. The second
  // leaves at 3, reaches node 2 at 12, waits 8 until 20, is back at 20 + 4 + 7 = 31 and waits 9
  // until 40.
  EXPECT_EQ(schedule["routeTimes"], parseJson("[[0, 10, 18, 29], [3, 20, 40]]"));
  EXPECT_EQ(schedule["routeWaitingTimes"], parseJson("[[0, 0, 0, 0], [0, 8, 9]]"));
  // No starts at all, or an empty list: from 0 without waiting.
  EXPECT_EQ(vrpSchedule(routes, kTimes, kStops, Json::array())["routeTimes"],
            parseJson("[[0, 10, 18, 29], [0, 9, 20]]"));
}

TEST(VrpSchedule, ShortRoutes) {
  // With these, the single node 1 further down is served for 3 + 2 = 5, its stop time plus its
  // handling time.
  const Json handling = parseJson("[1, 2, 3]");
  const Json places = parseJson("[5, 6, 7]");
  // A vehicle that serves nobody: the depot twice, at one place, so the first visit
  // pays only its handling time.
  const Json idle = vrpSchedule(parseJson("[[0, 0]]"), kTimes, kStops, nullptr, handling, places);
  // The first depot entry is served for 1, and with no travel between the two the second is
  // reached at 1. There the stop time 0 and the handling time 1 add up to 1 again.
  EXPECT_EQ(idle["routeArrivals"], parseJson("[[0, 1]]"));
  EXPECT_EQ(idle["routeServiceTimes"], parseJson("[[1, 1]]"));
  // One node; no node; no route.
  EXPECT_EQ(vrpSchedule(parseJson("[[1]]"), kTimes, kStops, nullptr, handling),
            parseJson(R"({"routeTimes": [[0]], "routeArrivals": [[0]], "routeTravelTimes": [[0]],
                          "routeWaitingTimes": [[0]], "routeServiceTimes": [[5]]})"));
  // An empty route still yields one 0 in four of the lists while its service times stay empty, so
  // the lists of a route may differ in length.
  EXPECT_EQ(vrpSchedule(parseJson("[[]]"), kTimes, kStops),
            parseJson(R"({"routeTimes": [[0]], "routeArrivals": [[0]], "routeTravelTimes": [[0]],
                          "routeWaitingTimes": [[0]], "routeServiceTimes": [[]]})"));
  const Json none = vrpSchedule(Json::array(), kTimes, kStops);
  for (const auto& [key, value] : none.items()) EXPECT_EQ(value, Json::array()) << key;
}

TEST(VrpSchedule, NodesInARowAtOnePlace) {
  const Json times = parseJson("[[0, 4, 4, 4], [4, 0, 0, 0], [4, 0, 0, 0], [4, 0, 0, 0]]");
  const Json schedule = vrpSchedule(parseJson("[[0, 1, 2, 3, 0]]"), times, parseJson("[0, 10, 10, 10]"), nullptr,
                                    parseJson("[0, 1, 1, 1]"), parseJson("[0, 9, 9, 9]"));
  // Only the last of the three pays the stop time.
  EXPECT_EQ(schedule["routeServiceTimes"], parseJson("[[0, 1, 1, 11, 0]]"));
  // Node 1 is reached at 4, and handling times of 1 with no travel bring nodes 2 and 3 to 5 and 6.
  // Node 3 pays 10 + 1 = 11, so the depot is reached at 6 + 11 + 4 = 21.
  EXPECT_EQ(schedule["routeArrivals"], parseJson("[[0, 4, 5, 6, 21]]"));
}

// ---------------------------------------------------------------- integers

TEST(ToInt, RoundsHalvesToEvenAtEveryDepth) {
  EXPECT_EQ(toInt(parseJson("[[1.5, 2.5], [3, true]]")), parseJson("[[2, 2], [3, true]]"));
  // Rounding halves away from zero would give 3 for 2.5, -3 for -2.5 and 1 for 0.5. The 2.6 is no
  // half and goes to the nearest whole number.
  const std::vector<std::pair<double, std::int64_t>> halves = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {2.6, 3}};
  for (const auto& [x, whole] : halves) {
    EXPECT_EQ(toInt(x), whole) << x;
    // Equality between numbers may ignore their type, so a real 2.0 could satisfy the line above;
    // the stored type is therefore tested on its own.
    EXPECT_TRUE(toInt(x).is_number_integer()) << x;
  }
  // Values that are neither numbers nor lists come back unchanged. The 1.5 inside an object is not
  // rounded, so the descent goes through lists but not through objects.
  for (const char* same : {"null", R"("M")", R"({"a": 1.5})", "false"})
    EXPECT_EQ(toInt(parseJson(same)), parseJson(same));
}

// ---------------------------------------------------------------- handler

// Four nodes: the depot 0 and three customers.
const char* kDistances = "[[0, 2, 3, 4], [2, 0, 2, 3], [3, 2, 0, 2], [4, 3, 2, 0]]";
const char* kTravel = "[[0, 20, 30, 40], [20, 0, 20, 30], [30, 20, 0, 20], [40, 30, 20, 0]]";

// Either of the two vehicles could carry the total demand of 3. Extra fields are joined with a
// comma that is left out when there are none, as a trailing comma is not valid JSON.
Json vrpItem(const std::string& fields) {
  return itemOf("vrp", R"({"demands": [0, 1, 1, 1], "capacities": [5, 5], "maxSolvingTime": 1)" +
                           (fields.empty() ? std::string() : ", " + fields) + "}");
}
std::string withMatrices(const std::string& more = "") {
  return std::string(R"("distances": )") + kDistances + R"(, "times": )" + kTravel + (more.empty() ? "" : ", " + more);
}

std::pair<int, std::string> refusal(const Json& item, const Json& section = Json::object()) {
  LineLogger log;
  try {
    VrpHandler handler(item, log, section);
  } catch (const CarvCoreException& e) {
    return {e.httpStatus(), e.what()};
  }
  return {0, "no failure"};
}

TEST(VrpHandler, DistancesOnly) {
  LineLogger log;
  VrpHandler handler(vrpItem(std::string(R"("distances": )") + kDistances), log, Json::object());
  EXPECT_EQ(handler.size(), "4 nodes, 2 vehicles");
  handler.solve();
  ASSERT_TRUE(handler.isSolution());
  EXPECT_THAT(keysOf(handler.results()), ::testing::ElementsAre("routes", "routeLoads", "routeDistances"));
  const Json routes = handler.results()["routes"];
  // There is one route per vehicle, also for one that stays unused: at the optimum below, one of
  // the two serves nobody.
  ASSERT_EQ(routes.size(), 2u);
  std::vector<int> served;
  for (const Json& route : routes) {
    EXPECT_EQ(route.front(), 0);
    EXPECT_EQ(route.back(), 0);
    for (std::size_t i = 1; i + 1 < route.size(); ++i) served.push_back(route[i].get<int>());
  }
  EXPECT_THAT(served, ::testing::UnorderedElementsAre(1, 2, 3));
  // The sum is 2 + 2 + 2 + 4 = 10. Using both vehicles costs at least 13, with 0-1-0 at 4 and
  // 0-2-3-0 at 9.
  EXPECT_EQ(handler.objVal(), 10);  // one route 0-1-2-3-0
  // The model's own lines reach the process's logger too.
  ASSERT_GE(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], "debug|vrp|init vrp");
  EXPECT_EQ(log.lines[1], "debug|vrp|solve");
  EXPECT_THAT(log.lines[2], ::testing::StartsWith("info|pyCarvanta.vrp|"));
}

TEST(VrpHandler, ScheduleWithTimesAndNoTimeLimits) {
  LineLogger log;
  VrpHandler handler(vrpItem(withMatrices(R"("serviceTimes": [0, 5, 5, 5])")), log, Json::object());
  handler.solve();
  ASSERT_TRUE(handler.isSolution());
  const Json results = handler.results();
  EXPECT_THAT(keysOf(results),
              ::testing::ElementsAre("routes", "routeLoads", "routeDistances", "routeTimes", "routeArrivals",
                                     "routeTravelTimes", "routeWaitingTimes", "routeServiceTimes"));
  // No start times are asked of the model: every route starts at 0 and nothing waits.
  EXPECT_EQ(results["routeTimes"], results["routeArrivals"]);
  for (const Json& route : results["routeTimes"]) EXPECT_EQ(route.front(), 0);
  for (const Json& waits : results["routeWaitingTimes"])
    for (const Json& w : waits) EXPECT_EQ(w, 0);
}

TEST(VrpHandler, TimeWindowsGiveTheModelsStartTimes) {
  LineLogger log;
  // Node 1 is 20 from the depot, so a vehicle that leaves at 0 and drives straight there arrives
  // long before the window opens at 100.
  VrpHandler handler(vrpItem(withMatrices(R"("timeWindows": [[0, 1000], [100, 200], [0, 1000], [0, 1000]])")), log,
                     Json::object());
  handler.solve();
  ASSERT_TRUE(handler.isSolution());
  const Json results = handler.results();
  // Node 1 cannot be served before 100.
  for (std::size_t k = 0; k < results["routes"].size(); ++k) {
    const Json& route = results["routes"][k];
    for (std::size_t p = 0; p < route.size(); ++p)
      if (route[p] == 1) {
        EXPECT_GE(results["routeTimes"][k][p].get<int>(), 100);
      }
  }
}

TEST(VrpHandler, MatricesFromCoordinates) {
  LineLogger log;
  // An empty distances list counts as no matrix, so the coordinates are used. The times are
  // computed too, although the item sets no time limit.
  Json item = vrpItem(R"("distances": [], "matrixSource": "beeline")");
  item["coordinates"] = points(4);
  VrpHandler handler(item, log, Json::object());
  handler.solve();
  ASSERT_TRUE(handler.isSolution());
  const Json results = handler.results();
  EXPECT_EQ(results["distances"].size(), 4u);
  EXPECT_EQ(results["times"].size(), 4u);
  EXPECT_EQ(results["matrixInfo"]["matrices"], parseJson(R"(["distances", "times"])"));
  EXPECT_EQ(keysOf(results).back(), "matrixInfo");
  EXPECT_THAT(log.lines, ::testing::Contains("debug|vrp|load distances"));
}

TEST(VrpHandler, Refusals) {
  const std::string d = std::string(R"("distances": )") + kDistances;
  // Some cases lie on an edge: a maxTime of 0 still counts as a limit and needs times, depot 4 is
  // one past the last of four nodes, and an empty timeWindows list is refused for its length
  // rather than read as absent. Node 1 is the pickup of one pair and the delivery of another.
  const std::vector<std::pair<Json, std::string>> cases = {
      {vrpItem(""), "no distances and coordinates are available"},
      {vrpItem(d + R"(, "maxTime": 0)"), "times are needed for timeWindows and maxTime"},
      {vrpItem(d + R"(, "maxRideTimes": [30])"), "times are needed for timeWindows and maxTime"},
      {vrpItem(d + R"(, "depot": 4)"), "wrong depot 4 - between 0 and 3 expected"},
      {itemOf("vrp", R"({"demands": [], "capacities": [], "distances": [[0]]})"),
       "no vehicles - capacities are missing"},
      {vrpItem(withMatrices(R"("timeWindows": [])")), "wrong length of timeWindows - 4 values expected"},
      {vrpItem(d + R"(, "locations": [1, 2])"), "wrong length of locations - 4 values expected"},
      {vrpItem(withMatrices(R"("pickupsDeliveries": [[1, 2], [3, 1]])")),
       "Carvanta error: a node in more than one pickup and delivery"},
      {vrpItem(withMatrices(R"("pickupsDeliveries": [[1, 2]], "maxRideTimes": [30, 40])")),
       "maxRideTimes: one value per pickup and delivery expected"},
  };
  for (const auto& [item, message] : cases) EXPECT_EQ(refusal(item), std::make_pair(400, message)) << message;
  // A depot below 0 from an item that skipped validation.
  Json raw = vrpItem(d);
  raw["depot"] = -1;
  EXPECT_EQ(refusal(raw).second, "wrong depot -1 - between 0 and 3 expected");
  Json shortDemands = vrpItem(d);
  // Two demands stand against a matrix of four rows; the matrix sets the expected count.
  shortDemands["demands"] = parseJson("[1, 2]");
  EXPECT_EQ(refusal(shortDemands).second, "wrong length of demands - 4 values expected");
}

TEST(VrpHandler, SettingsThatNeedNoTimes) {
  // Null ride limits ask for nothing, whereas the single 30 in the refusals above needs times. Two
  // handling times for four nodes go through, since their number is not tested without a time
  // matrix.
  const std::string d = std::string(R"("distances": )") + kDistances;
  // Ride limits without a limit, handling times without a time matrix: no times needed, nothing tested.
  for (const char* more : {R"("maxRideTimes": [null, null])", R"("handlingTimes": [1, 2])", R"("vehicleFixedCost": 0)"})
    EXPECT_EQ(refusal(vrpItem(d + ", " + more)).second, "no failure") << more;
}

TEST(VrpHandler, PickupIndicesAreWholeNumbers) {
  // This pair is valid; the last two items below overwrite it after they are built, so that the
  // bad value reaches the handler itself.
  const std::string pairs = withMatrices(R"("pickupsDeliveries": [[3, 1]])");
  // Whole numbers written as reals are node numbers (the item's validation makes
  // them integers); a fraction is refused, never cut off into another node.
  const Json whole = vrpItem(withMatrices(R"("pickupsDeliveries": [[3.0, 1]])"));
  // Tested before the handler sees the item: the 3.0 is already an integer there, so the
  // conversion is not the handler's work.
  ASSERT_TRUE(whole["pickupsDeliveries"][0][0].is_number_integer()) << whole["pickupsDeliveries"];
  LineLogger log;
  VrpHandler handler(whole, log, Json::object());
  handler.solve();
  ASSERT_TRUE(handler.isSolution());
  const Json results = handler.results();
  for (const Json& route : results["routes"]) {
    // Gives the position of a node in the route, or the route's length when the node is not there,
    // since std::find then returns the end.
    auto at = [&](int node) { return std::find(route.begin(), route.end(), Json(node)) - route.begin(); };
    if (at(3) < static_cast<long>(route.size())) {
      EXPECT_LT(at(3), at(1)) << route;  // pickup first, same vehicle
    }
  }

  Json fraction = vrpItem(pairs);
  fraction["pickupsDeliveries"] = parseJson("[[3.7, 1]]");
  // Cutting off 3.7 would give the valid node 3 and quietly plan another pair. The message repeats
  // the pair as it was given.
  EXPECT_EQ(refusal(fraction), std::make_pair(400, std::string("Carvanta error: Wrong pickup and delivery [3.7, 1]")));
  Json missing = vrpItem(pairs);
  missing["pickupsDeliveries"] = parseJson("[[null, 1]]");
  EXPECT_EQ(refusal(missing).first, 400);
}

TEST(VrpHandler, NodeLimitBeforeAnyMatrixIsComputed) {
  // The item brings four coordinates and no matrix. The count of the points alone exceeds the
  // limit of 3, and the message is the limit's, not one about the matrix source.
  Json item = vrpItem(R"("matrixSource": "osm")");
  item["coordinates"] = points(4);
  EXPECT_EQ(refusal(item, parseJson(R"({"maxNodes": 3})")),
            std::make_pair(400, std::string("number of nodes 4 size exceeds maximum of 3")));
  EXPECT_EQ(refusal(vrpItem(std::string(R"("distances": )") + kDistances), parseJson(R"({"maxNodes": 3})")).second,
            "number of nodes 4 size exceeds maximum of 3");
  // Times that the item's limits need but lacks are told before the size of its matrices.
  EXPECT_EQ(refusal(vrpItem(std::string(R"("distances": )") + kDistances + R"(, "maxTime": 60)"),
                    parseJson(R"({"maxNodes": 3})"))
                .second,
            "times are needed for timeWindows and maxTime");
}

}  // namespace
}  // namespace carvantaCore
