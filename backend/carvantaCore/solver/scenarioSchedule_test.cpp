/*
 * Checks mapVrpResults on small mappings and answers whose results can be worked out by hand. Most
 * tests start from mappingOf, overwrite the fields they are about, map an answer and compare
 * labels, legs, requests or the summary. Some map a second time after changing the mapping, to
 * show which field a result depends on.
 */
#include "carvantaCore/solver/scenarioSchedule.h"

#include <gtest/gtest.h>

namespace carvantaCore {
namespace {

using base::Json;

// A mapping of n model indices with every distance `d` metres and travel time `t` seconds.
VrpMapping mappingOf(std::vector<std::string> ids, Json demands, Json capacities, double d = 1000, double t = 100) {
  VrpMapping m;
  // Read before ids is moved from, since the size of a moved-from vector cannot be relied on.
  const std::size_t n = ids.size();
  m.nodeIds = std::move(ids);
  m.D.assign(n, std::vector<double>(n, d));
  m.T.assign(n, std::vector<double>(n, t));
  // Staying at an index costs nothing; two indices of one place still lie d and t apart unless a
  // test changes that.
  for (std::size_t i = 0; i < n; ++i) m.D[i][i] = m.T[i][i] = 0;
  m.demands = std::move(demands);
  m.capacities = std::move(capacities);
  m.services.assign(n, 0);
  // The number of capacities sets the number of vehicles: {5, 5} gives V1 and V2, neither of them
  // automatic.
  for (std::size_t k = 0; k < m.capacities.size(); ++k) {
    m.vehicleIds.push_back("V" + std::to_string(k + 1));
    m.vehicleTypes.push_back({"V", false});
  }
  return m;
}

std::vector<std::string> labelsOf(const Json& out) {
  std::vector<std::string> labels;
  for (const Json& route : out["routes"]) labels.push_back(route["vehicle"].get<std::string>());
  return labels;
}

TEST(VrpResults, routesAreLabelledByTheirVehicle) {
  VrpMapping m = mappingOf({"D", "A", "B"}, {0, 1, 1}, {5, 5, 5, 5});
  // The vehicles at positions 0 and 2 never leave the depot. The other two keep their prepared ids
  // Truck2 and Truck4, but count as Truck1 and Truck2 once their types are automatic.
  const Json answer = {{"objVal", 4000}, {"routes", {{0, 0}, {0, 1, 0}, {0, 0}, {0, 2, 0}}}};
  const std::vector<VehicleType> automatic(4, {"Truck", true});

  m.vehicleIds = {"Truck1", "Truck2", "Truck3", "Truck4"};
  m.vehicleTypes = std::vector<VehicleType>(4, {"Truck", false});
  EXPECT_EQ(labelsOf(mapVrpResults(m, answer)), (std::vector<std::string>{"Truck2", "Truck4"}));  // as prepared
  m.vehicleTypes = automatic;
  EXPECT_EQ(labelsOf(mapVrpResults(m, answer)), (std::vector<std::string>{"Truck1", "Truck2"}));  // numbered on use
  m.vehicleIds = {"Van", "Van", "Bike", "Car"};  // two automatic types of one label, then one of its own
  m.vehicleTypes = {{"Van", true}, {"Van", true}, {"Bike", true}, {"Car", false}};
  const Json three = {{"objVal", 0}, {"routes", {{0, 1, 0}, {0, 2, 0}, {0, 1, 0}, {0, 2, 0}}}};
  EXPECT_EQ(labelsOf(mapVrpResults(m, three)), (std::vector<std::string>{"Van1", "Van2", "Bike1", "Car"}));
  // Position 0 still counts and gives Van1, while positions 1 to 3 fall back to the plain ids.
  m.vehicleTypes.resize(1);  // vehicles beyond the types are not automatic
  EXPECT_EQ(labelsOf(mapVrpResults(m, three)), (std::vector<std::string>{"Van1", "Van", "Bike", "Car"}));
}

TEST(VrpResults, scheduleInTheScenarioUnits) {
  // km and h; legs of 750, 1500 and 2250 m; one of two vehicles used.
  VrpMapping m = mappingOf({"D", "A", "B"}, {0, 4, 6}, {10.0, 10.0});
  m.dm = 1000;
  m.tm = 3600;
  // Just the three cells that the route uses are filled, and the way back differs from the way
  // out, so swapped indices would show in the leg values.
  m.D = {{0, 750, 0}, {0, 0, 1500}, {2250, 0, 0}};
  // The objective is 4501 while the legs add up to 4500 m, which tells totalDistance (4.501) from
  // the route's own distance (4.5).
  const Json answer = Json::parse(R"({"objVal": 4501, "routes": [[0, 1, 2, 0], [0, 0]],
      "routeArrivals": [[0, 900, 2700, 5400], [0, 0]], "routeTimes": [[0, 1800, 2700, 5400], [0, 0]],
      "routeWaitingTimes": [[0, 900, 0, 0], [0, 0]], "routeServiceTimes": [[0, 0, 900, 0], [0, 0]],
      "routeTravelTimes": [[0, 900, 900, 1800], [0, 0]], "routeLoads": [[10], [0]]})");
  // The times are multiples of 900 s, hence quarter hours, which binary fractions hold exactly;
  // the whole result can be compared without a tolerance. The idle second vehicle leaves no record
  // but still counts in nrOfVehicles.
  EXPECT_EQ(mapVrpResults(m, answer), Json::parse(R"({"objVal": 4.501, "routes": [{
      "vehicle": "V1", "nodes": ["D", "A", "B", "D"], "load": 10, "distance": 4.5,
      "arrivals": [0, 0.25, 0.75, 1.5], "times": [0, 0.5, 0.75, 1.5], "waitingTimes": [0, 0.25, 0, 0],
      "serviceTimes": [0, 0, 0.25, 0], "travelTimes": [0, 0.25, 0.25, 0.5],
      "travelTime": 1.0, "waitingTime": 0.25, "serviceTime": 0.25, "duration": 1.5,
      "legs": [
        {"from": "D", "to": "A", "value": 0.75, "amount": 4, "departure": 0, "service": 0, "travel": 0.25,
         "arrival": 0.25, "waiting": 0.25},
        {"from": "A", "to": "B", "value": 1.5, "amount": 6, "departure": 0.5, "service": 0.25, "travel": 0.25,
         "arrival": 0.75, "waiting": 0},
        {"from": "B", "to": "D", "value": 2.25, "amount": 0, "departure": 1.0, "service": 0, "travel": 0.5,
         "arrival": 1.5, "waiting": 0}],
      "capacity": 10.0, "utilization": 1.0, "stops": 2, "start": 0, "end": 1.5}],
      "summary": {"totalDistance": 4.501, "nrOfRoutes": 1, "nrOfVehicles": 2, "totalLoad": 10,
        "longestRoute": 4.5, "longestDuration": 1.5, "totalTravelTime": 1.0, "totalWaitingTime": 0.25,
        "totalServiceTime": 0.25, "totalDuration": 1.5, "utilization": 1.0}})"));
}

TEST(VrpResults, answersWithoutSchedulesOrMovingVehicles) {
  VrpMapping m = mappingOf({"D", "P", "X"}, {0, 2, -2}, {5});
  m.pairs = {{1, 2}};
  m.pdp = true;
  m.fixed = true;
  // No routeTimes, so the legs have neither times nor waiting, and the pair in m.pairs yields no
  // request.
  const Json out = mapVrpResults(m, {{"objVal", 2000}, {"routes", {{0, 1, 2, 0}}}});
  const Json& route = out["routes"][0];
  for (const char* key : {"arrivals", "times", "travelTime", "duration", "start", "end"})
    EXPECT_FALSE(route.contains(key));
  EXPECT_EQ(route["legs"][0], Json::parse(R"({"from": "D", "to": "P", "value": 1000.0, "amount": 2, "load": 2})"));
  EXPECT_EQ(route["maxLoad"], 2);
  EXPECT_FALSE(out.contains("requests"));  // rides need the schedule
  // Three legs of 1000 m make the longest route 3000, independent of the objective of 2000. The
  // peak load of 2 on a capacity of 5 gives 0.4.
  EXPECT_EQ(out["summary"], Json::parse(R"({"totalDistance": 2000.0, "nrOfRoutes": 1, "nrOfVehicles": null,
      "totalLoad": 2, "longestRoute": 3000.0, "utilization": 0.4})"));

  // A schedule is given, but no vehicle moves: without records the summary has no duration, time
  // totals or utilization.
  const Json still = mapVrpResults(m, {{"objVal", 0}, {"routes", {{0, 0}}}, {"routeTimes", {{0, 0}}}});
  EXPECT_EQ(still, Json::parse(R"({"objVal": 0.0, "routes": [], "summary": {"totalDistance": 0.0, "nrOfRoutes": 0,
      "nrOfVehicles": null, "totalLoad": 0, "longestRoute": 0}})"));
}

TEST(VrpResults, stopsAtASharedDeliveryNodeFoldIntoOneLeg) {
  // Requests P1 -> X and P2 -> X, both delivered one after the other.
  VrpMapping m = mappingOf({"D", "P1", "X", "P2", "X"}, {0, 2, -2, 3.5, -3.5}, {6});
  m.pairs = {{1, 2}, {3, 4}};
  m.pdp = true;
  m.T[1][2] = 9;
  m.T[3][4] = 0;  // P2 lies at X
  m.services = {0, 2, 5, 3, 4};
  const Json answer = Json::parse(R"({"objVal": 5000, "routes": [[0, 1, 3, 2, 4, 0]],
      "routeArrivals": [[0, 10, 20, 28, 34, 50]], "routeTimes": [[0, 10, 20, 30, 34, 50]],
      "routeWaitingTimes": [[0, 0, 0, 2, 1, 0]], "routeServiceTimes": [[0, 2, 3, 5, 4, 0]],
      "routeTravelTimes": [[0, 10, 8, 5, 0, 12]]})");
  const Json out = mapVrpResults(m, answer);
  const Json& route = out["routes"][0];
  // Positions 3 and 4 are both X and become one stop, hence 3 stops although the route visits four
  // indices between its depots.
  EXPECT_EQ(route["nodes"], Json::parse(R"(["D", "P1", "P2", "X", "D"])"));
  EXPECT_EQ(route["stops"], 3);
  EXPECT_EQ(route["times"].size(), 6u);  // one entry per position
  ASSERT_EQ(route["legs"].size(), 4u);
  // Folded from the legs to indices 2 and 4: amount -2 - 3.5, service 5 + 4, waiting 2 + 1, and
  // the load left after the second. Arrival 28 and travel 5 are those of the first; departure is
  // 20 + 3.
  EXPECT_EQ(route["legs"][2], Json::parse(R"({"from": "P2", "to": "X", "value": 1000.0, "amount": -5.5, "load": 0.0,
      "departure": 23.0, "service": 9.0, "travel": 5.0, "arrival": 28.0, "waiting": 3.0})"));
  EXPECT_EQ(route["legs"][3]["from"], "X");
  EXPECT_EQ(route["load"], 5.5);
  EXPECT_EQ(route["maxLoad"], 5.5);
  EXPECT_DOUBLE_EQ(route["utilization"].get<double>(), 5.5 / 6);
  // The rides are 30 - 10 - 2 = 18 and 34 - 20 - 3 = 11. The second request has a direct time of
  // 0, so its detour is null.
  EXPECT_EQ(out["requests"], Json::parse(R"([
      {"pickup": "P1", "delivery": "X", "amount": 2, "vehicle": "V1", "direct": 9.0, "ride": 18.0, "detour": 2.0},
      {"pickup": "P2", "delivery": "X", "amount": 3.5, "vehicle": "V1", "direct": 0.0, "ride": 11.0, "detour": null}])"));
  EXPECT_EQ(out["summary"]["longestRide"], 18.0);
  EXPECT_EQ(out["summary"]["maxDetour"], 2.0);

  // Now neither request has a direct time above 0: the rides stay, but no detour is left to take a
  // maximum of.
  m.T[1][2] = 0;
  const Json undirected = mapVrpResults(m, answer);
  EXPECT_EQ(undirected["summary"]["longestRide"], 18.0);
  EXPECT_FALSE(undirected["summary"].contains("maxDetour"));
}

TEST(VrpResults, aRequestNamesTheVehicleThatServesIt) {
  // P is the pickup of the first request and the delivery of the second; the
  // first route carries the second request, so it holds P too.
  VrpMapping m = mappingOf({"D", "P", "X", "Q", "P"}, {0, 1, -1, 1, -1}, {5, 5});
  m.pairs = {{1, 2}, {3, 4}};
  m.pdp = true;
  const Json schedule = Json::parse("[[0, 1, 2, 3], [0, 1, 2, 3]]");
  const Json out = mapVrpResults(m, {{"objVal", 0},
                                     {"routes", {{0, 3, 4, 0}, {0, 1, 2, 0}}},
                                     {"routeTimes", schedule},
                                     {"routeServiceTimes", Json::parse("[[0, 0, 0, 0], [0, 0, 0, 0]]")}});
  ASSERT_EQ(out["requests"].size(), 2u);
  // Requests come out in route order, then in pair order, so the second pair is first here.
  EXPECT_EQ(out["requests"][0]["pickup"], "Q");
  EXPECT_EQ(out["requests"][0]["vehicle"], "V1");
  EXPECT_EQ(out["requests"][1]["pickup"], "P");
  EXPECT_EQ(out["requests"][1]["vehicle"], "V2");
}

TEST(VrpResults, utilizationNeedsACapacity) {
  // A capacity of 0 and a missing one both give a null utilization. Their sum is 0 too, so the
  // summary leaves the key out, while the loads still add up to 3 + 3.
  VrpMapping m = mappingOf({"D", "A"}, {0, 3}, {0, nullptr});
  const Json out = mapVrpResults(m, {{"objVal", 2000}, {"routes", {{0, 1, 0}, {0, 1, 0}}}});
  EXPECT_TRUE(out["routes"][0]["utilization"].is_null());
  EXPECT_TRUE(out["routes"][1]["utilization"].is_null());
  EXPECT_FALSE(out["summary"].contains("utilization"));
  EXPECT_EQ(out["summary"]["totalLoad"], 6);
}

}  // namespace
}  // namespace carvantaCore
