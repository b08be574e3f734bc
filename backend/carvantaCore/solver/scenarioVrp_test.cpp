/*
 * Checks how vrp and pdp problems become one item for the solver and how its answer is mapped back
 * to the scenario. The two builders give small scenarios in km and hours; a test changes the
 * document, loads it, then asks prepare for the item or failure for the text of the refusal.
 * Loading comes first, since both work on the scenario last loaded, and an answer can be finished
 * once its problem is prepared. The helpers for fleets, fixed cost and ride limits are also called
 * directly with small hand-made input. Items are in metres and seconds, so 1 km appears as 1000
 * and 1 h as 3600.
 */
#include "carvantaCore/solver/scenarioVrp.h"

#include <gtest/gtest.h>

#include "carvantaCore/solver/routingTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::node;

// A depot and customers 1 km apart on a line, in km and h.
Json vrpScenario(Json vehicles = {{{"id", "T"}, {"name", "Truck"}, {"capacity", 10}, {"count", 2}}},
                 Json parameters = Json::object(), std::string type = "vrp") {
  // The total demand is 10, and C1's service time of 0.25 h is 900 s in the item. C2 has an empty
  // name on purpose: messages then show its id alone, where C1 appears as "One (C1)".
  return {{"units", {{"distance", "km"}, {"time", "h"}}},
          {"nodes",
           {node("D", "Depot", 0, 0, {{"roles", {"depot"}}}),
            node("C1", "One", 0, 1, {{"roles", {"customer"}}, {"demand", 4}, {"serviceTime", 0.25}}),
            node("C2", "", 0, 2, {{"roles", {"customer"}}, {"demand", 6}})}},
          {"vehicles", vehicles},
          {"problems", {{{"name", "V"}, {"type", type}, {"parameters", parameters}}}}};
}

// A depot, pickups P1 and P2 that both deliver to X, and a delivery node Y that no pickup names.
Json pdpScenario(Json parameters = Json::object()) {
  // The van has no count, so the fleet is automatic and gets one van per request. Both amounts
  // together are 5.5, below its capacity of 6. Z is inactive and must count neither as a delivery
  // node nor in the warning about unused ones; the network is there to raise the warning that it
  // is ignored.
  return {{"units", {{"distance", "km"}, {"time", "h"}}},
          {"nodes",
           {node("D", "Depot", 0, 0, {{"roles", {"depot"}}}),
            node("P1", "Market", 0, 1, {{"roles", {"pickup"}}, {"amount", 2}, {"deliveryTo", "X"}}),
            node("X", "Shop", 0, 2, {{"roles", {"delivery"}}}),
            node("P2", "Farm", 1, 1, {{"roles", {"pickup"}}, {"amount", 3.5}, {"deliveryTo", "X"}}),
            node("Y", "", 1, 2, {{"roles", {"delivery"}}}),
            node("Z", "Store", 2, 2, {{"roles", {"delivery"}}, {"active", false}})}},
          {"networks", {{"roads", {{"edges", {{{"from", "D"}, {"to", "X"}}}}}}}},
          {"vehicles", {{{"id", "van"}, {"capacity", 6}}}},
          {"problems", {{{"name", "P"}, {"type", "pdp"}, {"network", "roads"}, {"parameters", parameters}}}}};
}

// In the tables of the tests an empty message stands for a preparation that succeeds, as failure
// then returns an empty text.
class Vrp : public testing::RoutingTest {};

// The times follow from the distances at 0.1 s per metre, so 2000 m take 200 s. The limits are
// converted too: maxDist 100 km is 100000 m and maxTime 8 h is 28800 s. A null fixedStart arrives
// as false.
TEST_F(Vrp, itemInWholeMetresAndSeconds) {
  load(vrpScenario({{{"id", "T"}, {"name", "Truck"}, {"capacity", 10}, {"count", 2}}},
                   {{"maxDist", 100}, {"maxTime", 8}, {"fixedStart", nullptr}}));
  // The whole item is compared, so an extra field fails the test as well: trucks with a count
  // bring no vehicleFixedCost, and nodes without windows bring no timeWindows.
  EXPECT_EQ(prepare("V"), Json::parse(R"({"type": "vrp",
      "distances": [[0, 1000, 2000], [1000, 0, 1000], [2000, 1000, 0]],
      "demands": [0, 4, 6], "capacities": [10.0, 10.0], "depot": 0, "fixedStart": false,
      "times": [[0, 100, 200], [100, 0, 100], [200, 100, 0]], "serviceTimes": [0, 900, 0],
      "maxTime": 28800, "maxDist": 100000})"));
  // The value is reported in the scenario's unit although the item is in metres.
  EXPECT_EQ(solver->finish({{"status", "cancelled"}, {"message", "cancelled"}})["valueUnit"], "km");
}

// The order of choice is the parameter, then the depot of the first vehicle, then the single node
// with the depot role. Two such nodes with nothing to choose between them are refused, and so is a
// parameter that names an inactive node, with no falling back to D.
TEST_F(Vrp, depotFromParameterFirstVehicleOrTheOneDepotNode) {
  const Json truck = {{"id", "T"}, {"capacity", 10}};
  struct Case {
    Json vehicles, parameters, extraNode;
    Json depotPoint;  // the first point of the matrix request
    std::string message;
  } cases[] = {
      {Json::array(), {{"capacities", {10}}}, nullptr, {0, 0}, ""},
      {{truck},
       Json::object(),
       node("E", "East", 5, 5, {{"roles", {"depot"}}}),
       nullptr,
       "problem V: no depot - parameter depot or one node with role depot"},
      {{Json{{"id", "T"}, {"capacity", 10}, {"depot", "E"}}, Json{{"id", "U"}, {"capacity", 10}, {"depot", "D"}}},
       Json::object(),
       node("E", "East", 5, 5, {{"roles", {"depot"}}}),
       {5, 5},
       ""},
      {{Json{{"id", "T"}, {"capacity", 10}, {"depot", "E"}}},
       {{"depot", "D"}},
       node("E", "East", 5, 5, {{"roles", {"depot"}}}),
       {0, 0},
       ""},
      {{truck},
       {{"depot", "E"}},
       node("E", "East", 5, 5, {{"active", false}}),
       nullptr,
       "problem V: unknown or inactive depot E"},
  };
  for (const Case& c : cases) {
    Json document = vrpScenario(c.vehicles, c.parameters);
    if (!c.extraNode.is_null()) document["nodes"].push_back(c.extraNode);
    // Requests pile up in the backend over the cases; without clearing, at(0) would still be the
    // request of the first case.
    backend.payloads.clear();
    load(document);
    EXPECT_EQ(failure("V"), c.message) << c.vehicles.dump() << c.parameters.dump();
    if (c.message.empty()) {
      // The depot stands at index 0 of the node list, so the first coordinate of the request tells
      // which node was chosen.
      EXPECT_EQ(backend.payloads.at(0)["coordinates"][0], c.depotPoint);
    }
  }
}

// A demand of 0 is a given value and passes, while null and "M" both count as missing. The depot
// keeps its single place at index 0 with demand 0 even when it also has the customer role.
TEST_F(Vrp, customersNeedADemandAndTheDepotIsNoCustomer) {
  Json document = vrpScenario();
  document["nodes"][0]["roles"] = {"depot", "customer"};
  document["nodes"][1]["demand"] = 0;
  load(document);
  EXPECT_EQ(prepare("V")["demands"], Json::parse("[0, 0, 6]"));

  for (const Json& missing : {Json("M"), Json(nullptr)}) {
    document["nodes"][1]["demand"] = missing;
    document["nodes"][2]["demand"] = missing;
    load(document);
    EXPECT_EQ(failure("V"), "problem V: demand missing at One (C1), C2");
  }

  // With no other customer left the depot's own role still prevents the refusal, and the item
  // holds the depot alone. Taking that role away brings the refusal.
  document["nodes"][1]["roles"] = {"supplier"};
  document["nodes"][2]["roles"] = {"supplier"};
  load(document);
  EXPECT_EQ(prepare("V")["demands"], Json::parse("[0]"));  // the depot was the only customer
  document["nodes"][0]["roles"] = {"depot"};
  load(document);
  EXPECT_EQ(failure("V"), "problem V: no active nodes with role customer");
}

// The node list is D, P1, X, P2, X: each pickup is followed by its own entry for the delivery
// node, with the negated amount. Positions 2 and 4 are both X and therefore share place number 2.
TEST_F(Vrp, pickupsAndTheirDeliveryNodesBecomePairs) {
  load(pdpScenario({{"maxRideTime", 1}}));
  const Json item = prepare("P");
  EXPECT_EQ(item["type"], "vrp");
  EXPECT_EQ(item["demands"], Json::parse("[0, 2, -2, 3.5, -3.5]"));  // as given: the item scales them
  EXPECT_EQ(item["pickupsDeliveries"], Json::parse("[[1, 2], [3, 4]]"));
  EXPECT_EQ(item["maxRideTimes"], Json::parse("[3600, 3600]"));
  EXPECT_EQ(item["locations"], Json::parse("[0, 1, 2, 3, 2]"));
  EXPECT_EQ(item["capacities"].size(), 2u);  // one van per request
  EXPECT_TRUE(item.contains("vehicleFixedCost"));
  // Every node is sent once; the delivery node shared by both pickups stands twice in the item.
  EXPECT_EQ(backend.payloads.at(0)["coordinates"].size(), 4u);
  // The repeated index 2 gives X two rows of the matrix from one point sent.
  EXPECT_EQ(backend.payloads.at(0)["sources"], Json::parse("[0, 1, 2, 3, 2]"));

  // Warnings are kept in the document even when there is no solution. Y is listed as it is active
  // and named by no pickup; the inactive Z is left out.
  const Json doc = solver->finish({{"status", "noSolution"}, {"message", "No solution has been found"}});
  EXPECT_EQ(doc["warnings"], Json::parse(R"(["delivery nodes without a pickup: Y",
      "vrp uses the complete matrix of the OSM servers, the network is ignored"])"));
  EXPECT_EQ(doc["warningCodes"], Json::parse(R"([{"code": "deliveriesWithoutPickup", "nodes": "Y"},
      {"code": "networkIgnored"}])"));
}

// The order of the checks shows here. P1 as its own delivery node is first refused for its role;
// the refusal for delivering to itself is reached once P1 has the delivery role too, and the same
// holds for the depot.
TEST_F(Vrp, refusesPickupsWithoutAProperDeliveryNode) {
  struct Case {
    const char* field;
    Json value;
    std::string message;
  } cases[] = {
      {"deliveryTo", nullptr, "problem P: Market has no delivery node (deliveryTo)"},
      {"deliveryTo", "P1", "problem P: Market, the delivery node of Market, has not the role delivery"},
      {"deliveryTo", "Z", "problem P: unknown or inactive delivery node of Market Z"},
      {"amount", nullptr, "problem P: amount missing at Market (P1)"},
  };
  for (const Case& c : cases) {
    Json document = pdpScenario();
    document["nodes"][1][c.field] = c.value;
    load(document);
    EXPECT_EQ(failure("P"), c.message) << c.field << c.value;
  }
  Json document = pdpScenario();
  document["nodes"][1]["deliveryTo"] = "P1";
  document["nodes"][1]["roles"] = {"pickup", "delivery"};
  load(document);
  EXPECT_EQ(failure("P"), "problem P: Market is delivered to itself or the depot");
  document = pdpScenario();
  document["nodes"][1]["deliveryTo"] = "D";
  document["nodes"][0]["roles"] = {"depot", "delivery"};
  load(document);
  EXPECT_EQ(failure("P"), "problem P: Market is delivered to itself or the depot");
  // The parameter roles replaces the role expected of delivery nodes, so X with the role delivery
  // no longer qualifies.
  document = pdpScenario({{"roles", {{"destinations", "customer"}}}});
  load(document);
  EXPECT_EQ(failure("P"), "problem P: Shop, the delivery node of Market, has not the role customer");
}

// The lists of a fleet run in parallel, one entry per single vehicle: indices 0 to 2 are the
// trucks, 3 is the van and 4 to 10 are the seven bikes. A type with count 0 adds no entry, and a
// type without a name is labelled by its id.
TEST_F(Vrp, vehiclesOfEveryTypeWithTheirLabels) {
  const Json types = Json::parse(R"([{"id": "t", "name": "Truck", "capacity": 10, "count": 3},
      {"id": "van", "capacity": 4, "count": 1}, {"id": "none", "capacity": 99, "count": 0},
      {"id": "bike", "capacity": 1}])");
  load({{"nodes", {node("D", "", 0, 0)}}, {"vehicles", types}});
  const std::vector<const base::Record*> vehicles = scenario->record().records("vehicles");
  const Fleet fleet = vehicleFleet(vehicles, 7);
  EXPECT_EQ(fleet.vehicleIds, (std::vector<std::string>{"Truck1", "Truck2", "Truck3", "van", "bike1", "bike2", "bike3",
                                                        "bike4", "bike5", "bike6", "bike7"}));
  EXPECT_EQ(fleet.capacities[3], 4.0);
  EXPECT_TRUE(fleet.automatic);
  // The flag of a type is its own: the trucks have a count and stay false although the fleet as a
  // whole is automatic.
  EXPECT_FALSE(fleet.vehicleTypes[0].automatic);
  EXPECT_TRUE(fleet.vehicleTypes[4].automatic);
  EXPECT_EQ(vehicleFleet({vehicles[3]}, 0).vehicleIds, std::vector<std::string>{"bike"});  // at least one

  const Fleet given = givenFleet(Json::array({10, 20}));
  EXPECT_EQ(given.vehicleIds, (std::vector<std::string>{"V1", "V2"}));
  EXPECT_FALSE(given.vehicleTypes[0].automatic);
}

TEST_F(Vrp, anAutomaticFleetPaysAFixedCostPerVehicle) {
  load(vrpScenario({{{"id", "T"}, {"capacity", 10}}}));
  const Json item = prepare("V");
  EXPECT_EQ(item["capacities"], Json::parse("[10.0, 10.0]"));  // one per customer
  // The longest distances out of D, C1 and C2 are 2000, 1000 and 2000; twice their sum plus one is
  // 10001.
  EXPECT_EQ(item["vehicleFixedCost"], 2 * (2000 + 1000 + 2000) + 1);
  // Halves are rounded to the even neighbour, 2.5 to 2 and 3.5 to 4, which gives 13. Rounding
  // halves up would give 15.
  EXPECT_EQ(automaticFleetCost({{0, 2.5}, {3.5, 0}}), 2 * (2 + 4) + 1);

  // The parameter capacities takes the place of the scenario's vehicles, so the type without a
  // count no longer makes the fleet automatic and the fixed cost goes.
  load(vrpScenario({{{"id", "T"}, {"capacity", 10}}}, {{"capacities", {10, 20}}}));
  const Json given = prepare("V");
  EXPECT_EQ(given["capacities"], Json::parse("[10, 20]"));
  EXPECT_FALSE(given.contains("vehicleFixedCost"));
}

TEST_F(Vrp, refusesMissingOrTooSmallVehicles) {
  const std::pair<Json, std::string> cases[] = {
      {vrpScenario(Json::array()), "problem V: no vehicles"},
      {vrpScenario(Json::array(), {{"capacities", Json::array()}}), "problem V: no vehicles"},
      {vrpScenario(Json::array(), {{"capacities", nullptr}}), "problem V: no vehicles"},
      {vrpScenario(Json::array(), {{"capacities", {5, 5.5}}}),
       "problem V: the demand 6 of C2 is larger than the largest vehicle (5.5)"},
      {vrpScenario(Json::array(), {{"capacities", {6}}}), ""},      // a demand equal to the capacity fits
      {vrpScenario(Json::array(), {{"capacities", {"big"}}}), ""},  // for the item's validation to refuse
  };
  for (const auto& [document, message] : cases) {
    load(document);
    EXPECT_EQ(failure("V"), message) << document["problems"].dump();
  }
  Json pdp = pdpScenario();
  // P1's amount of 2 still fits into 3, so the refusal names P2 by its name Farm.
  pdp["vehicles"][0]["capacity"] = 3;
  load(pdp);
  EXPECT_EQ(failure("P"), "problem P: the amount 3.5 of Farm is larger than the largest vehicle (3)");
}

// The depot's window applies even with useTimeWindows false, which switches off those of the
// customers: 2 h to 20 h becomes 7200 to 72000. An open start is 0 and an open end is 1000000000.
TEST_F(Vrp, timeWindowsInSeconds) {
  struct Case {
    Json depotWindow, parameters;
    Json windows;  // null: no timeWindows in the item
  } cases[] = {
      {nullptr, Json::object(), nullptr},
      {{2, 20}, {{"useTimeWindows", false}}, {{7200, 72000}, {0, 1000000000}, {0, 1000000000}}},
      {nullptr, {{"useTimeWindows", true}}, {{0, 1000000000}, {28800, 1000000000}, {0, 36000}}},
  };
  for (const Case& c : cases) {
    Json document = vrpScenario();
    document["nodes"][0]["timeWindow"] = c.depotWindow;
    document["problems"][0]["parameters"] = c.parameters;
    // The first case must stay without customer windows, since one of them is enough to put
    // timeWindows into the item.
    if (!c.windows.is_null()) {
      document["nodes"][1]["timeWindow"] = {8, nullptr};
      document["nodes"][2]["timeWindow"] = {nullptr, 10};
    }
    load(document);
    const Json item = prepare("V");
    if (c.windows.is_null()) {
      EXPECT_FALSE(item.contains("timeWindows"));
    } else {
      EXPECT_EQ(item["timeWindows"], c.windows) << c.parameters.dump();
    }
  }
  // A customer's window alone turns them on.
  Json document = vrpScenario();
  document["nodes"][2]["timeWindow"] = {1, 2};
  load(document);
  EXPECT_EQ(prepare("V")["timeWindows"], Json::parse("[[0, 1000000000], [0, 1000000000], [3600, 7200]]"));
}

TEST_F(Vrp, rideLimitsHandlingTimesAndPlaces) {
  const std::vector<std::vector<double>> T = {{0, 0, 0}, {0, 0, 1200}, {0, 0, 0}};
  const std::vector<std::pair<std::size_t, std::size_t>> pairs = {{1, 2}, {2, 2}};
  // For the pair 1 to 2 the detour limit 2 x 1200 = 2400 s is stricter than 1 h. The pair 2 to 2
  // has a direct time of 0, so its limit is 0 and not absent.
  EXPECT_EQ(rideLimits(pairs, 1, 2, T, 3600), Json::parse("[2400, 0]"));
  EXPECT_EQ(rideLimits(pairs, 1, nullptr, T, 3600), Json::parse("[3600, 3600]"));
  EXPECT_EQ(rideLimits(pairs, nullptr, 2.5, T, 3600), Json::parse("[3000, 0]"));

  Json document = pdpScenario();
  // 0.1 h per unit is 360 s: dropping 2 units takes 720 s and dropping 3.5 takes 1260 s. The two
  // entries of X differ because each uses the amount of its own pickup.
  document["nodes"][2]["serviceTimePerUnit"] = 0.1;  // at X, per unit of the amount dropped
  load(document);
  EXPECT_EQ(prepare("P")["handlingTimes"], Json::parse("[0, 0, 720, 0, 1260]"));
  EXPECT_FALSE(prepare("P").contains("maxRideTimes"));
}

// The truck has no count, so two customers give Truck1 and Truck2. The summary leaves nrOfVehicles
// null for this automatic fleet and gives 2 for the given capacities. The objective 4000 m is
// reported as 4.0 km, while native keeps the answer unchanged.
TEST_F(Vrp, routesTakeTheLabelsOfTheVehiclesUsed) {
  const Json answer = {{"objVal", 4000},
                       {"solvingTime", 0.1},
                       {"routes", {{0, 1, 0}, {0, 2, 0}}},
                       {"routeLoads", {{4}, {6}}},
                       {"routeDistances", {{2000}, {4000}}}};
  struct Case {
    Json parameters;
    Json labels, nrOfVehicles;
  } cases[] = {
      {Json::object(), {"Truck1", "Truck2"}, nullptr},
      // Vehicles of the parameter capacities are of no scenario type, automatic or not.
      {{{"capacities", {10, 20}}}, {"V1", "V2"}, 2},
  };
  for (const Case& c : cases) {
    load(vrpScenario({{{"id", "T"}, {"name", "Truck"}, {"capacity", 10}}}, c.parameters));
    prepare("V");
    const Json results = finish(answer)["results"];
    EXPECT_EQ(results["objVal"], 4.0);
    EXPECT_EQ(results["routes"][0]["vehicle"], c.labels[0]);
    EXPECT_EQ(results["routes"][1]["vehicle"], c.labels[1]);
    EXPECT_EQ(results["summary"]["nrOfVehicles"], c.nrOfVehicles);
    EXPECT_EQ(results["native"], answer);
  }
}

}  // namespace
}  // namespace carvantaCore
