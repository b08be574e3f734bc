// Routing problems of a scenario solved through carvantaStdio: solveScenario,
// the job's status notifications and the solution document of `result`, with
// bee-line matrices and without the matrix cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

// Builds one scenario node. The two numbers of coordinates become a JSON array in the order
// latitude, longitude, and fields is laid over the base keys one by one, so a field named id or
// name would replace the argument. With the default empty object the node has just id, name and
// coordinates.
Json node(const std::string& id, const std::string& name, double lat, double lon, Json fields = Json::object()) {
  Json n = {{"id", id}, {"name", name}, {"coordinates", {lat, lon}}};
  for (const auto& [key, value] : fields.items()) n[key] = value;
  return n;
}

// Alpha, Beta, Gamma and Delta on the equator, 0.01 degrees apart, in km and min.
Json lineScenario() {
  // On the equator the three gaps are equally long, so the length of a tour can be counted in
  // steps between neighbours. Network line is walked both ways; in oneway the edge from D leads
  // back to B, not to A, so A can be left but never reached again. Problem One way depends on that
  // to be refused, and No streets on having no network key.
  return {{"format", "carvanta"},
          {"version", 1},
          {"id", "line"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}}},
          {"nodes",
           {node("A", "Alpha", 0, 0), node("B", "Beta", 0, 0.01), node("C", "Gamma", 0, 0.02),
            node("D", "Delta", 0, 0.03)}},
          {"networks",
           {{"line",
             {{"edges", {{{"from", "A"}, {"to", "B"}}, {{"from", "B"}, {"to", "C"}}, {{"from", "C"}, {"to", "D"}}}}}},
            {"oneway",
             {{"directed", true},
              {"edges",
               {{{"from", "A"}, {"to", "B"}},
                {{"from", "B"}, {"to", "C"}},
                {{"from", "C"}, {"to", "D"}},
                {{"from", "D"}, {"to", "B"}}}}}}}},
          {"problems",
           {{{"name", "Round"}, {"type", "tsp"}},
            {{"name", "Open"}, {"type", "tsp"}, {"parameters", {{"tourType", "open"}}}},
            {{"name", "Path"},
             {"type", "tsp"},
             {"parameters", {{"tourType", "path"}, {"startNode", "B"}, {"endNode", "D"}}}},
            {{"name", "Through the line"}, {"type", "tsp"}, {"network", "line"}},
            {{"name", "One way"}, {"type", "tsp"}, {"network", "oneway"}},
            {{"name", "Streets"}, {"type", "cpp"}, {"network", "line"}},
            {{"name", "No streets"}, {"type", "cpp"}}}}};
}

// A depot and four customers of demand 4 at the corners of a small square, in km and min.
Json deliveryScenario() {
  // The shared customer is copied into c3 and c4, which differ from it by a time window alone. A
  // null bound leaves that side open: c4 may start as early as it likes but not after 60, while c3
  // must start between 30 and 90.
  const Json customer = {{"roles", {"customer"}}, {"demand", 4}, {"serviceTime", 5}};
  Json c3 = customer, c4 = customer;
  c3["timeWindow"] = {30, 90};
  c4["timeWindow"] = {nullptr, 60};
  // The numbers decide the fleet: four active demands of 4 make 16, a truck of 10 holds two
  // customers (8) but not three (12), so two routes are needed. F has a demand too, but is
  // inactive and must turn up in no route. Too small gives a vehicle of 3 for demands of 4, and
  // Nowhere asks for a role that none of the nodes has.
  return {{"id", "deliveries"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}, {"averageSpeed", 30}}},
          {"nodes",
           {node("D", "Depot", 0, 0, {{"roles", {"depot"}}}), node("C1", "North", 0.05, 0, customer),
            node("C2", "East", 0, 0.05, customer), node("C3", "South", -0.05, 0, c3), node("C4", "West", 0, -0.05, c4),
            node("F", "Far", 1, 1, {{"roles", {"customer"}}, {"demand", 4}, {"active", false}})}},
          {"vehicles", {{{"id", "truck"}, {"name", "Truck"}, {"capacity", 10}}}},
          {"problems",
           {{{"name", "Automatic"}, {"type", "vrp"}, {"parameters", {{"maxSolvingTime", 2}}}},
            {{"name", "Two vans"},
             {"type", "vrp"},
             {"parameters", {{"maxSolvingTime", 2}, {"capacities", {20, 20}}, {"useTimeWindows", true}}}},
            {{"name", "Too small"}, {"type", "vrp"}, {"parameters", {{"capacities", {3}}}}},
            {{"name", "Nowhere"}, {"type", "vrp"}, {"parameters", {{"roles", {{"destinations", "supplier"}}}}}}}}};
}

// Two pickups near the depot deliver to one shop further east; a second shop gets nothing.
Json pickupScenario() {
  // All amounts go to X, 2 and 3 against a capacity of 10, so one van can load both before it
  // delivers. No pickup names Y, which is what brings up the warning about the Kiosk. The scenario
  // sets no averageSpeed; the expected ride times are worked out with 50 km/h.
  return {
      {"id", "pickups"},
      {"units", {{"distance", "km"}, {"time", "min"}}},
      {"matrix", {{"matrixSource", "beeline"}}},
      {"nodes",
       {node("D", "Depot", 0, 0, {{"roles", {"depot"}}}),
        node("P1", "Market", 0, 0.01, {{"roles", {"pickup"}}, {"amount", 2}, {"deliveryTo", "X"}, {"serviceTime", 1}}),
        node("P2", "Farm", 0, 0.011, {{"roles", {"pickup"}}, {"amount", 3}, {"deliveryTo", "X"}, {"serviceTime", 1}}),
        node("X", "Shop", 0, 0.03, {{"roles", {"delivery"}}, {"serviceTime", 2}}),
        node("Y", "Kiosk", 0.5, 0.5, {{"roles", {"delivery"}}})}},
      {"vehicles", {{{"id", "van"}, {"name", "Van"}, {"capacity", 10}, {"count", 1}}}},
      {"problems",
       {{{"name", "Shared shop"}, {"type", "pdp"}, {"parameters", {{"maxSolvingTime", 2}, {"maxDetour", 5}}}},
        {{"name", "No depot"}, {"type", "pdp"}, {"parameters", {{"depot", nullptr}}}}}}};
}

// Adds nothing to HostTest; it gives these tests a suite name of their own.
class ScenrouteE2e : public HostTest {};

// What every solution document of these scenarios shares.
void expectDocument(const Json& answer, const Json& scenario, const std::string& problem, const Json& valueUnit) {
  // A failed ASSERT leaves this helper, not the test that called it, so the caller goes on with
  // the same answer. Here it keeps the lines below from reading a solution that is not there:
  // indexing a const Json with an absent key is undefined.
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& doc = answer["solution"];
  const std::vector<std::string> head = {"format",  "version", "created",   "scenario",   "problem", "status",
                                         "message", "units",   "valueUnit", "matrixInfo", "results"};
  // The head is compared as a prefix and in order, since further keys such as warnings may follow
  // it. The size has to be asserted first, or begin() + head.size() could run past the end of a
  // shorter list.
  std::vector<std::string> keys = keysOf(doc);
  ASSERT_GE(keys.size(), head.size()) << doc.dump();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + head.size()), head);
  EXPECT_EQ(doc["format"], "carvantaSolution");
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["scenario"]["id"], scenario["id"]);
  // Just the prefix is checked; the digest itself is not compared with anything.
  EXPECT_TRUE(doc["scenario"]["hash"].get<std::string>().starts_with("sha256:"));
  EXPECT_EQ(doc["problem"]["name"], problem);
  EXPECT_EQ(doc["status"], "solution");
  EXPECT_EQ(doc["message"], "Solution has been found");
  EXPECT_EQ(doc["units"], scenario["units"]);
  EXPECT_EQ(doc["valueUnit"], valueUnit);
  EXPECT_EQ(doc["matrixInfo"]["source"], "beeline");
  EXPECT_EQ(doc["matrixInfo"]["status"], "beeline");
  // The keys between objVal and the closing pair solvingTime, native depend on the problem type,
  // so they are left to the single tests. Here just the first key and the last two are fixed.
  const Json& results = doc["results"];
  const std::vector<std::string> resultKeys = keysOf(results);
  EXPECT_EQ(resultKeys.front(), "objVal");
  EXPECT_EQ(std::vector<std::string>(resultKeys.end() - 2, resultKeys.end()),
            (std::vector<std::string>{"solvingTime", "native"}));
  EXPECT_EQ(results["native"], answer["results"]);  // the job's results unchanged
}

// The node ids and coordinates of a scenario.
std::map<std::string, Json> pointsOf(const Json& scenario) {
  // Keyed by id for the lookups with at(), which throw on an id the scenario does not have.
  // Inactive nodes are included, and of two nodes with the same id the later one would win.
  std::map<std::string, Json> points;
  for (const Json& n : scenario["nodes"]) points[n["id"]] = n["coordinates"];
  return points;
}

TEST_F(ScenrouteE2e, TspRoundTripOpenTourAndPath) {
  const Json scenario = lineScenario();
  const auto points = pointsOf(scenario);
  // The steps follow from the positions 0, 1, 2, 3 on the line. Round goes to D and back, 3 + 3 =
  // 6; Open runs from one end to the other, 3; Path has to fetch A between B and D, and B A C D
  // takes 1 + 2 + 1 = 4, where B C A D would take 1 + 2 + 3 = 6.
  struct Case {
    std::string problem;
    std::size_t nrOfNodes, nrOfLegs;
    std::string first, last;  // empty: either end
    int steps;                // the length of the best tour in steps between neighbours
  } cases[] = {{"Round", 4, 4, "A", "A", 6}, {"Open", 4, 3, "A", "", 3}, {"Path", 4, 3, "B", "D", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const Json answer = solve(scenario, c.problem);
    expectDocument(answer, scenario, c.problem, "km");
    const Json& results = answer["solution"]["results"];
    EXPECT_EQ(keysOf(results), (std::vector<std::string>{"objVal", "routes", "summary", "solvingTime", "native"}));
    EXPECT_EQ(results["objVal"], answer["results"]["objVal"].get<double>() / 1000);  // metres in the item
    ASSERT_EQ(results["routes"].size(), 1u);
    const Json& route = results["routes"][0];
    EXPECT_EQ(keysOf(route), (std::vector<std::string>{"nodes", "legs"}));
    const Json& nodes = route["nodes"];
    const Json& legs = route["legs"];
    // Asserted, not expected, because the loop below reads nodes[i + 1] for the last leg as well.
    ASSERT_EQ(legs.size(), c.nrOfLegs);
    ASSERT_EQ(nodes.size(), c.nrOfLegs + 1);
    // The set drops the repeated start of a closed tour: Round lists five nodes, A twice, but
    // visits four.
    EXPECT_EQ(std::set<std::string>(nodes.begin(), nodes.end()).size(), c.nrOfNodes);
    EXPECT_EQ(nodes.front(), c.first);
    if (!c.last.empty()) {
      EXPECT_EQ(nodes.back(), c.last);
    }
    double longest = 0, sum = 0;
    for (std::size_t i = 0; i < legs.size(); ++i) {
      EXPECT_EQ(keysOf(legs[i]), (std::vector<std::string>{"from", "to", "value"}));
      EXPECT_EQ(legs[i]["from"], nodes[i]);
      EXPECT_EQ(legs[i]["to"], nodes[i + 1]);
      // The leg is measured again from the coordinates. greatCircle gives metres, hence the
      // division for a scenario in km.
      const double km = greatCircle(points.at(nodes[i]), points.at(nodes[i + 1])) / 1000;
      EXPECT_NEAR(legs[i]["value"].get<double>(), km, 1e-6);
      longest = std::max(longest, legs[i]["value"].get<double>());
      sum += legs[i]["value"].get<double>();
    }
    const double step = greatCircle(points.at("A"), points.at("B")) / 1000;
    // Compares with the best possible length, so a valid but longer tour fails. The tolerance can
    // be tight because the legs of the document are not rounded to whole metres.
    EXPECT_NEAR(sum, c.steps * step, 1e-6);
    // longest and objVal are compared exactly, so the summary has to repeat the very values of the
    // legs and of the objective. nrOfNodes counts places and not entries: 4 for the round trip,
    // though its start is listed twice.
    EXPECT_EQ(results["summary"],
              (Json{{"tourLength", results["objVal"]}, {"nrOfNodes", c.nrOfNodes}, {"longestLeg", longest}}));
    // Rounding to the nearest metre shifts a leg by at most 0.5 m, and the longest case has four
    // legs: 4 * 0.5 m = 2 m, which is the 0.002 km allowed.
    EXPECT_NEAR(results["objVal"].get<double>(), sum, 0.002);  // the item's legs are whole metres
    EXPECT_EQ(answer["solution"]["problem"]["type"], "tsp");
    // networkMode belongs to problems that name a network, which these three do not.
    EXPECT_FALSE(answer["solution"]["problem"].contains("networkMode"));
    EXPECT_FALSE(answer["solution"].contains("warnings"));
  }
}

// The order of the visits is left open, since several orders are equally short along the line.
// What is checked is that the ways of the legs use existing edges, fit together and add up to the
// shortest walk there and back.
TEST_F(ScenrouteE2e, TspThroughANetworkFollowsItsShortestWays) {
  const Json scenario = lineScenario();
  const Json answer = solve(scenario, "Through the line");
  expectDocument(answer, scenario, "Through the line", "km");
  const Json& problem = answer["solution"]["problem"];
  EXPECT_EQ(keysOf(problem), (std::vector<std::string>{"name", "type", "parameters", "network", "networkMode"}));
  EXPECT_EQ(problem["networkMode"], "shortestPaths");
  const Json& route = answer["solution"]["results"]["routes"][0];
  EXPECT_EQ(keysOf(route), (std::vector<std::string>{"nodes", "legs", "path"}));
  // Every leg goes along the line; the whole way joins the legs' ways.
  const std::set<std::pair<std::string, std::string>> edges = {{"A", "B"}, {"B", "A"}, {"B", "C"},
                                                               {"C", "B"}, {"C", "D"}, {"D", "C"}};
  // Rebuilds the whole way from the legs. It starts with the first node of the route, and every
  // leg then adds its path without the first entry, which is already there as the end of the leg
  // before. The tour A C D B A has the ways A B C, C D, D C B and B A, which join to A B C D C B
  // A.
  Json whole = Json::array({route["nodes"][0]});
  for (const Json& leg : route["legs"]) {
    EXPECT_EQ(keysOf(leg), (std::vector<std::string>{"from", "to", "value", "path"}));
    const Json& path = leg["path"];
    EXPECT_EQ(path.front(), leg["from"]);
    EXPECT_EQ(path.back(), leg["to"]);
    // i + 1 < size() keeps the pair inside the path and, unlike size() - 1, does not wrap for an
    // empty one. The set of edges holds both directions because the network is undirected.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) EXPECT_TRUE(edges.count({path[i], path[i + 1]})) << path.dump();
    for (std::size_t i = 1; i < path.size(); ++i) whole.push_back(path[i]);
  }
  EXPECT_EQ(route["path"], whole);
  EXPECT_EQ(route["path"].size(), 7u);  // A B C D C B A or its mirror
}

TEST_F(ScenrouteE2e, VrpWithAnAutomaticFleet) {
  const Json scenario = deliveryScenario();
  const Json answer = solve(scenario, "Automatic");
  expectDocument(answer, scenario, "Automatic", "km");
  const Json& results = answer["solution"]["results"];
  EXPECT_EQ(keysOf(results), (std::vector<std::string>{"objVal", "routes", "summary", "solvingTime", "native"}));
  // The objective of the job is in metres, that of the document in the distance unit of the
  // scenario.
  EXPECT_EQ(results["objVal"], answer["results"]["objVal"].get<double>() / 1000);
  const Json& routes = results["routes"];
  ASSERT_EQ(routes.size(), 2u);  // 16 units on trucks of 10
  // A multiset, so that a customer served by two routes shows up twice and fails the comparison
  // below; a set would hide it.
  std::multiset<std::string> served;
  double longest = 0;
  for (std::size_t k = 0; k < routes.size(); ++k) {
    const Json& r = routes[k];
    EXPECT_EQ(keysOf(r),
              (std::vector<std::string>{"vehicle", "nodes", "load", "distance", "arrivals", "times", "waitingTimes",
                                        "serviceTimes", "travelTimes", "travelTime", "waitingTime", "serviceTime",
                                        "duration", "legs", "capacity", "utilization", "stops", "start", "end"}));
    EXPECT_EQ(r["vehicle"], "Truck" + std::to_string(k + 1));  // numbered in the order of use
    EXPECT_EQ(r["nodes"].front(), "D");
    EXPECT_EQ(r["nodes"].back(), "D");
    // stops counts the customers and not the depot at either end. With a demand of 4 for each of
    // them the load must be 4 times the stops.
    EXPECT_EQ(r["load"], 4 * r["stops"].get<int>());
    EXPECT_LE(r["load"].get<int>(), 10);
    EXPECT_EQ(r["utilization"], r["load"].get<double>() / 10);
    EXPECT_EQ(r["legs"].size(), r["nodes"].size() - 1);
    // Positions 1 to size - 2 are the customers; the depot stands at both ends.
    for (std::size_t i = 1; i + 1 < r["nodes"].size(); ++i) served.insert(r["nodes"][i]);
    // The three parts are disjoint and leave no gap: a vehicle is driving, waiting or serving from
    // start to end.
    EXPECT_NEAR(r["duration"].get<double>(),
                r["travelTime"].get<double>() + r["waitingTime"].get<double>() + r["serviceTime"].get<double>(), 1e-9);
    longest = std::max(longest, r["distance"].get<double>());
    for (const Json& leg : r["legs"]) {
      EXPECT_EQ(keysOf(leg), (std::vector<std::string>{"from", "to", "value", "amount", "departure", "service",
                                                       "travel", "arrival", "waiting"}));
    }
  }
  // Each active customer exactly once, and no F, which is inactive.
  EXPECT_EQ(served, (std::multiset<std::string>{"C1", "C2", "C3", "C4"}));
  const Json& summary = results["summary"];
  EXPECT_EQ(keysOf(summary),
            (std::vector<std::string>{"totalDistance", "nrOfRoutes", "nrOfVehicles", "totalLoad", "longestRoute",
                                      "longestDuration", "totalTravelTime", "totalWaitingTime", "totalServiceTime",
                                      "totalDuration", "utilization"}));
  EXPECT_EQ(summary["nrOfRoutes"], 2);
  // Null here and a number where the fleet is given: the capacities of Two vans make it 2, the
  // count of the van in the pickup scenario makes it 1.
  EXPECT_TRUE(summary["nrOfVehicles"].is_null());  // the fleet was chosen automatically
  EXPECT_EQ(summary["totalLoad"], 16);
  EXPECT_EQ(summary["longestRoute"], longest);
  // The load is set against the capacity of the vehicles in use: 16 units on two trucks of 10 give
  // 0.8.
  EXPECT_EQ(summary["utilization"], 16.0 / 20);
}

// The capacities parameter takes the place of the scenario's truck, so the vehicles are called V1
// and V2 and hold 20. All 16 units would fit into one van, so the number of routes is not checked
// and the loop accepts one or two.
TEST_F(ScenrouteE2e, VrpWithGivenVehiclesAndTimeWindows) {
  const Json scenario = deliveryScenario();
  const Json answer = solve(scenario, "Two vans");
  expectDocument(answer, scenario, "Two vans", "km");
  const Json& results = answer["solution"]["results"];
  EXPECT_EQ(results["summary"]["nrOfVehicles"], 2);
  std::map<std::string, Json> windows;
  // Nodes without a window get an entry of null, so that windows.at() finds every node on a route
  // and the loop can skip those without limits.
  for (const Json& n : scenario["nodes"]) windows[n["id"]] = n.value("timeWindow", Json(nullptr));
  for (const Json& r : results["routes"]) {
    const std::string vehicle = r["vehicle"];
    EXPECT_TRUE(vehicle == "V1" || vehicle == "V2") << vehicle;
    EXPECT_EQ(r["capacity"], 20);
    const Json& nodes = r["nodes"];
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
      const Json& window = windows.at(nodes[i]);
      // times holds the start of the service, which may be later than the arrival when the vehicle
      // waits for a window to open. The window limits this start, not the arrival or the end of
      // the service.
      const double start = r["times"][i].get<double>();
      EXPECT_GE(start, r["arrivals"][i].get<double>() - 1e-9);
      EXPECT_EQ(r["serviceTimes"][i], 5.0);
      if (window.is_null()) continue;
      // A bound may be null by itself, as the lower one of C4 is, so both are tested apart before
      // they are read as numbers.
      if (!window[0].is_null()) {
        EXPECT_GE(start, window[0].get<double>() - 1e-9) << nodes[i];
      }
      if (!window[1].is_null()) {
        EXPECT_LE(start, window[1].get<double>() + 1e-9) << nodes[i];
      }
    }
    for (const Json& leg : r["legs"])
      EXPECT_NEAR(leg["arrival"].get<double>(), leg["departure"].get<double>() + leg["travel"].get<double>(), 1e-9);
  }
}

// Loads of every route of a solution document worked out from the scenario
// itself: the vehicle's load after every leg (pickups raise it by their amount,
// a delivery node lowers it by what is on board for it; a customer's demand
// counts from the start), which must never pass the capacity; and the route's
// load, the sum of what it delivers or picks up.
void expectLoadsWithinCapacity(const Json& scenario, const Json& routes, bool pdp) {
  // Expects a node to be either a pickup or a delivery: with pdp set, one that has deliveryTo is
  // taken as a pickup and nothing is unloaded there. Pass pdp as false for a vrp, whose nodes have
  // a demand instead.
  std::map<std::string, Json> byId;
  for (const Json& n : scenario["nodes"]) byId[n["id"]] = n;
  for (const Json& r : routes) {
    SCOPED_TRACE(r.dump());
    const double capacity = r["capacity"].get<double>();
    double load = 0, served = 0;
    // A vrp vehicle leaves the depot with everything it will deliver, so its load is highest
    // before the first leg and falls from there. A pdp vehicle starts empty.
    if (!pdp) {
      for (std::size_t i = 1; i + 1 < r["nodes"].size(); ++i) load += byId.at(r["nodes"][i])["demand"].get<double>();
      served = load;
    }
    EXPECT_LE(load, capacity + 1e-9);
    // Filled at the pickups under the id of the shop they go to, so that one stop can drop what
    // several pickups brought.
    std::map<std::string, double> onBoard;  // per delivery node
    for (const Json& leg : r["legs"]) {
      const Json& to = byId.at(leg["to"]);
      if (pdp && to.contains("deliveryTo")) {
        onBoard[to["deliveryTo"]] += to["amount"].get<double>();
        load += to["amount"].get<double>();
        served += to["amount"].get<double>();
      } else if (pdp) {
        // For the depot, or a shop with nothing on board, operator[] puts in a zero and the load
        // stays as it is. Erasing the entry matters when a shop is visited twice: on D P1 X P2 X D
        // with 2.5 each the load runs 2.5, 0, 2.5, 0, 0, and without it the second visit would
        // unload 5.
        load -= onBoard[leg["to"]];
        onBoard.erase(leg["to"]);
      } else if (leg["to"] != r["nodes"].back()) {
        // The return to the depot is left out by the condition above, as the depot has no demand
        // to subtract.
        load -= to["demand"].get<double>();
      }
      EXPECT_LE(load, capacity + 1e-9) << leg.dump();
      // A load below zero would mean that more was unloaded than had been taken on board.
      EXPECT_GE(load, -1e-9) << leg.dump();
      if (pdp) {
        // The load after a leg is compared for pdp routes alone; the legs of a vrp route carry no
        // such key.
        EXPECT_NEAR(leg["load"].get<double>(), load, 1e-9) << leg.dump();
      }
    }
    EXPECT_NEAR(r["load"].get<double>(), served, 1e-9);
  }
}

TEST_F(ScenrouteE2e, LoadsWithDecimalsNeverPassAVehiclesCapacity) {
  // Four customers of 2.5 on vans of 9: rounded one by one (2 each) they would fit one van.
  Json deliveries = deliveryScenario();
  // Four times 2.5 is 10, more than the 9 of one van, while three customers (7.5) still fit. Two
  // routes are needed, however the customers are split.
  for (Json& n : deliveries["nodes"])
    if (n.contains("demand")) n["demand"] = 2.5;
  deliveries["vehicles"] = {{{"id", "van"}, {"name", "Van"}, {"capacity", 9}, {"count", 2}}};
  // The time windows are switched off so that they cannot be the reason for the second route; it
  // has to come from the capacity.
  deliveries["problems"] = {
      {{"name", "Halves"}, {"type", "vrp"}, {"parameters", {{"maxSolvingTime", 1}, {"useTimeWindows", false}}}}};
  const Json answer = solve(deliveries, "Halves");
  expectDocument(answer, deliveries, "Halves", "km");
  const Json& results = answer["solution"]["results"];
  EXPECT_EQ(results["routes"].size(), 2u) << results.dump();
  expectLoadsWithinCapacity(deliveries, results["routes"], false);
  EXPECT_EQ(results["summary"]["totalLoad"], 10.0);
  std::multiset<std::string> served;
  for (const Json& r : results["routes"])
    for (std::size_t i = 1; i + 1 < r["nodes"].size(); ++i) served.insert(r["nodes"][i]);
  EXPECT_EQ(served, (std::multiset<std::string>{"C1", "C2", "C3", "C4"}));
  // 2.5 has an exact binary form, so the values can be compared with ==. A load scaled or rounded
  // for the solver would show here as another number.
  for (const Json& loads : answer["results"]["routeLoads"])
    for (const Json& v : loads) EXPECT_TRUE(v == 0 || v == 2.5) << loads.dump();  // the job's, in the scenario's units

  // Two pickups of 2.5 for one shop on a van of 4.9: the van cannot carry both at once.
  Json pickups = pickupScenario();
  for (Json& n : pickups["nodes"])
    if (n.contains("amount")) n["amount"] = 2.5;
  // Just below the 5 that both pickups need together and well above the 2.5 of one. Rounded up to
  // 5, the capacity would let the van take both at once.
  pickups["vehicles"][0]["capacity"] = 4.9;
  const Json carried = solve(pickups, "Shared shop");
  expectDocument(carried, pickups, "Shared shop", "km");
  const Json& pdpResults = carried["solution"]["results"];
  ASSERT_EQ(pdpResults["routes"].size(), 1u) << pdpResults.dump();
  expectLoadsWithinCapacity(pickups, pdpResults["routes"], true);
  // The order of the two trips is fixed by their length, in degrees: P1 first takes 0.01 + 0.02 +
  // 0.019 + 0.019 + 0.03 = 0.098, P2 first takes 0.011 + 0.019 + 0.02 + 0.02 + 0.03 = 0.1. The
  // shop is listed twice because these are two separate visits.
  EXPECT_EQ(pdpResults["routes"][0]["nodes"], (Json{"D", "P1", "X", "P2", "X", "D"})) << pdpResults.dump();
}

TEST_F(ScenrouteE2e, PdpWithASharedDeliveryNode) {
  const Json scenario = pickupScenario();
  const Json answer = solve(scenario, "Shared shop");
  expectDocument(answer, scenario, "Shared shop", "km");
  const Json& doc = answer["solution"];
  // The warning comes as text and as a code with its values, and both give the name of the node,
  // not its id Y.
  EXPECT_EQ(doc["warnings"], Json::array({"delivery nodes without a pickup: Kiosk"}));
  EXPECT_EQ(doc["warningCodes"], Json::parse(R"([{"code": "deliveriesWithoutPickup", "nodes": "Kiosk"}])"));
  const Json& results = doc["results"];
  EXPECT_EQ(keysOf(results),
            (std::vector<std::string>{"objVal", "routes", "summary", "requests", "solvingTime", "native"}));
  ASSERT_EQ(results["routes"].size(), 1u);
  const Json& route = results["routes"][0];
  EXPECT_EQ(route["vehicle"], "Van");
  // Both amounts are dropped at the shop in one stop: one leg, the shop once.
  EXPECT_EQ(route["nodes"], Json::parse(R"(["D", "P1", "P2", "X", "D"])"));
  // P1, P2 and the shop; the depot does not count as a stop.
  EXPECT_EQ(route["stops"], 3);
  // The item has the positions D, P1, P2, X, X, D, one drop for each request, while nodes lists
  // the shop once and has five entries. After such a merged stop, times[i] no longer belongs to
  // nodes[i].
  EXPECT_EQ(route["times"].size(), 6u);  // one entry per position of the item
  ASSERT_EQ(route["legs"].size(), 4u);
  // Legs are counted from the depot: D to P1, P1 to P2, then this one.
  const Json& drop = route["legs"][2];
  EXPECT_EQ(drop["from"], "P2");
  EXPECT_EQ(drop["to"], "X");
  // What is unloaded is negative, here the 2 of P1 and the 3 of P2 together.
  EXPECT_EQ(drop["amount"], -5.0);
  EXPECT_EQ(drop["load"], 0.0);
  // The service of a leg is that of the node it arrives at: the shop takes 2 minutes, P2 would
  // take 1.
  EXPECT_NEAR(drop["service"].get<double>(), 2.0, 1e-9);  // the stop time counted once for both requests
  EXPECT_EQ(route["load"], 5.0);
  EXPECT_EQ(route["maxLoad"], 5.0);
  EXPECT_EQ(route["utilization"], 0.5);

  const Json& requests = results["requests"];
  ASSERT_EQ(requests.size(), 2u);
  const auto points = pointsOf(scenario);
  // The requests come in the order of the pickups in the scenario, so k picks both the request and
  // its expected values.
  const std::pair<const char*, double> expected[] = {{"P1", 2.0}, {"P2", 3.0}};
  double longestRide = 0, maxDetour = 0;
  for (std::size_t k = 0; k < 2; ++k) {
    const Json& q = requests[k];
    EXPECT_EQ(keysOf(q),
              (std::vector<std::string>{"pickup", "delivery", "amount", "vehicle", "direct", "ride", "detour"}));
    EXPECT_EQ(q["pickup"], expected[k].first);
    EXPECT_EQ(q["delivery"], "X");
    EXPECT_EQ(q["amount"], expected[k].second);
    EXPECT_EQ(q["vehicle"], "Van");
    // Metres over metres per second, then seconds to minutes: 50 km/h is 50 / 3.6 m/s. From P1 to
    // X it is about 2.22 km, or 2.7 minutes.
    const double minutes = greatCircle(points.at(expected[k].first), points.at("X")) / (50 / 3.6) / 60;
    EXPECT_NEAR(q["direct"].get<double>(), minutes, 1e-6);
    EXPECT_GE(q["ride"].get<double>(), q["direct"].get<double>() - 1.0 / 60);  // whole seconds in the schedule
    // The detour is a ratio and not a difference. The load of P1 also sits through the stop of 1
    // minute at P2, so it rides about 3.7 minutes instead of 2.7, a detour near 1.4 and well under
    // the limit of 5.
    EXPECT_NEAR(q["detour"].get<double>(), q["ride"].get<double>() / q["direct"].get<double>(), 1e-12);
    longestRide = std::max(longestRide, q["ride"].get<double>());
    maxDetour = std::max(maxDetour, q["detour"].get<double>());
  }
  // The summary must repeat the largest values of the requests exactly. The two maxima are kept
  // apart because they need not come from the same request.
  EXPECT_EQ(results["summary"]["longestRide"], longestRide);
  EXPECT_EQ(results["summary"]["maxDetour"], maxDetour);
  EXPECT_EQ(results["summary"]["nrOfVehicles"], 1);
  // The item: a vrp item with the pairs, the shop at two positions of one place.
  const Json& native = answer["results"];
  EXPECT_EQ(native["routes"][0].size(), 6u);
}

TEST_F(ScenrouteE2e, ARideStartsAfterTheWholeStopAtItsPickup) {
  // The bakery takes flour from the mill and sends bread to the cafe, in m and s. Its
  // window lets only the bread be loaded before the flour is unloaded, so the schedule
  // books the bakery's stop of 120 s with the flour: the bread rides from the end of that
  // stop, within its limit of 200 s.
  const Json scenario = {{"id", "bread"},
                         {"units", {{"distance", "m"}, {"time", "s"}}},
                         {"matrix", {{"matrixSource", "beeline"}, {"averageSpeed", 36}}},
                         {"nodes",
                          {node("D", "Depot", 0, 0, {{"roles", {"depot"}}}),
                           node("A", "Mill", 0, 0.005, {{"roles", {"pickup"}}, {"amount", 4}, {"deliveryTo", "X"}}),
                           node("X", "Bakery", 0, 0.01,
                                {{"roles", {"pickup", "delivery"}},
                                 {"amount", 1},
                                 {"deliveryTo", "B"},
                                 {"serviceTime", 120},
                                 {"serviceTimePerUnit", 10},
                                 {"timeWindow", {0, 135}}}),
                           node("B", "Cafe", 0, 0.02, {{"roles", {"delivery"}}})}},
                         {"vehicles", {{{"id", "van"}, {"name", "Van"}, {"capacity", 10}, {"count", 1}}}},
                         {"problems",
                          {{{"name", "Bread"},
                            {"type", "pdp"},
                            {"parameters", {{"maxSolvingTime", 1}, {"fixedStart", true}, {"maxRideTime", 200}}}}}}};
  const Json answer = solve(scenario, "Bread");
  expectDocument(answer, scenario, "Bread", "m");
  const Json& native = answer["results"];
  // Depot, mill, bread loaded, flour unloaded, cafe, depot.
  ASSERT_EQ(native["routes"], Json::parse("[[0, 1, 3, 2, 4, 0]]")) << native.dump();
  // Indexed by the position in the route and not by the number of the node: starts[2] belongs to
  // node 3, the loading of the bread, and starts[3] to node 2, the unloading of the flour.
  const Json& starts = native["routeTimes"][0];
  EXPECT_EQ(native["routeServiceTimes"][0][2], 10);  // the bread's handling; the stop goes with the flour

  const Json& requests = answer["solution"]["results"]["requests"];
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["pickup"], "A");
  EXPECT_EQ(requests[0]["ride"], starts[3].get<double>() - starts[1].get<double>());  // the mill has no stop
  EXPECT_EQ(requests[1]["pickup"], "X");
  // From the start of loading to the start at the cafe, less the 10 s of handling and the 120 s of
  // the stop, although the stop is booked at the next position. Without taking off the 120 s the
  // wait at the bakery would count as riding.
  const double bread = starts[4].get<double>() - starts[2].get<double>() - 120 - 10;
  // Compared exactly: the starts are whole seconds and the scenario is in seconds, so no
  // conversion can blur them.
  EXPECT_EQ(requests[1]["ride"], bread);
  EXPECT_LE(bread, 200);
  EXPECT_EQ(requests[1]["detour"], bread / requests[1]["direct"].get<double>());
  EXPECT_EQ(answer["solution"]["results"]["summary"]["longestRide"], bread);
}

TEST_F(ScenrouteE2e, PreparationErrorsReachTheCaller) {
  // The entries 1 and 5 are completed by index below the table, so a new case belongs at the end
  // or those indices have to move with it. Case 5 names a problem that lineScenario does not have
  // until it is added there.
  struct Case {
    Json scenario;
    std::string problem;
    std::string message;
    int httpStatus;
  } cases[] = {
      {lineScenario(), "One way",
       "problem One way: no way to Alpha (A) from another node in the network - check the direction of its edges", 400},
      {pickupScenario(), "No depot", "problem No depot: no depot - parameter depot or one node with role depot", 400},
      {deliveryScenario(), "Too small",
       "problem Too small: the demand 4 of North is larger than the largest vehicle (3)", 400},
      {deliveryScenario(), "Nowhere", "problem Nowhere: no active nodes with role supplier", 400},
      {lineScenario(), "No streets", "problem No streets: cpp needs a network", 400},
      {lineScenario(), "Bare",
       "problem Bare: no way from Alpha (A) to another node in the network - check the direction of its edges", 400},
  };
  // The pickup scenario has two depot candidates only when its depot is not named: give it a second one.
  cases[1].scenario["nodes"].push_back(node("E", "Second depot", 0, -0.01, {{"roles", {"depot"}}}));
  // A network without edges leads nowhere; there is nothing to ask the matrix service (it once
  // answered the request of no points with "matrix: no coordinates available").
  cases[5].scenario["networks"]["bare"] = {{"edges", Json::array()}};
  // The problem refers to the network added just before, whose list of edges is empty. It differs
  // from One way in its message: there A cannot be reached, here A cannot be left.
  cases[5].scenario["problems"].push_back({{"name", "Bare"}, {"type", "tsp"}, {"network", "bare"}});
  for (const Case& c : cases) {
    // The scenarios are well formed as JSON and fail when the problem is prepared, so what comes
    // back is an error and no solution document.
    const Json error = refusal(c.scenario, c.problem);
    EXPECT_EQ(error["code"], -32000) << error.dump();
    EXPECT_EQ(error["message"], c.message);
    // Compared as a whole object, so data may hold nothing besides httpStatus.
    EXPECT_EQ(error["data"], (Json{{"httpStatus", c.httpStatus}}));
  }
}

TEST_F(ScenrouteE2e, TheExampleScenarioSolvesAndItsResultsFitTheSchema) {
  // The problems Deliveries, Pickups and Round trip are looked up by name in this example, so
  // renaming one there breaks the test. The copy is not const because one more problem is added to
  // it.
  Json scenario = base::parseJson(base::readFile(ROUTING_EXAMPLE));
  ASSERT_GE(scenario["nodes"].size(), 30u);
  // Vehicles of the largest whole capacity: the summary's sum of capacities leaves the int64
  // range (it once wrapped, and stopped the host in checked builds).
  scenario["problems"].push_back(
      {{"name", "Huge trucks"},
       {"type", "vrp"},
       {"parameters", {{"maxSolvingTime", 2}, {"maxTime", 12}, {"capacities", {INT64_MAX, INT64_MAX, 10}}}}});
  // Collected so that the schema is checked once for all answers. An ASSERT that fails in the loop
  // ends the test before that check.
  std::vector<std::pair<std::string, Json>> answers;
  for (const char* problem : {"Deliveries", "Pickups", "Round trip", "Huge trucks"}) {
    SCOPED_TRACE(problem);
    const Json answer = solve(scenario, problem);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& doc = answer["solution"];
    EXPECT_EQ(doc["status"], "solution");
    EXPECT_TRUE(doc["results"]["objVal"].is_number());
    // A round trip has no vehicles and its summary no utilization, so the range is checked where
    // the key exists.
    if (const Json& summary = doc["results"]["summary"]; summary.contains("utilization")) {
      EXPECT_GE(summary["utilization"].get<double>(), 0.0) << summary.dump();
      // Added up in 64 bits, the three capacities would wrap to -2 and then to 8, and a load
      // divided by 8 could come out above 1.
      EXPECT_LE(summary["utilization"].get<double>(), 1.0) << summary.dump();
    }
    answers.emplace_back("", answer);
  }
  EXPECT_TRUE(fitResultSchema(answers));
}

// Streets around a square with a one-way street from C to D and two parallel
// streets between B and C, in km.
Json streetScenario() {
  // A hangs on a single street and E on none, so E must not be part of the tour. The two entries
  // from B to C are alike on purpose: they are separate streets and both have to be walked. The
  // street from C to D is the one that is directed.
  return {{"id", "streets"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}}},
          {"nodes",
           {node("A", "Alpha", 0, 0), node("B", "Beta", 0, 0.01), node("C", "", 0, 0.02),
            node("D", "Delta", 0.01, 0.01), node("E", "Elsewhere", 1, 1)}},
          {"networks",
           {{"streets",
             {{"edges",
               {{{"from", "A"}, {"to", "B"}},
                {{"from", "B"}, {"to", "C"}},
                {{"from", "B"}, {"to", "C"}},
                {{"from", "C"}, {"to", "D"}, {"directed", true}},
                {{"from", "D"}, {"to", "B"}}}}}}}},
          {"problems", {{{"name", "Postman"}, {"type", "cpp"}, {"network", "streets"}}}}};
}

// The shortest tour walks the street at A twice and has to go back once between B and C, since C
// has two streets to B but a single way on to D. That makes seven steps over five streets, two of
// them repeats. The length is added up from the legs and again from the usages of the edges, and
// the two must agree.
TEST_F(ScenrouteE2e, CppOverStreetsWithAOneWayAndParallelStreets) {
  const Json scenario = streetScenario();
  const Json answer = solve(scenario, "Postman");
  expectDocument(answer, scenario, "Postman", "km");
  const Json& results = answer["solution"]["results"];
  EXPECT_EQ(keysOf(results),
            (std::vector<std::string>{"objVal", "routes", "edges", "summary", "solvingTime", "native"}));
  EXPECT_EQ(answer["solution"]["problem"]["type"], "cpp");
  const auto points = pointsOf(scenario);
  auto km = [&](const std::string& a, const std::string& b) { return greatCircle(points.at(a), points.at(b)) / 1000; };

  // The item's positions are the ids in text order: A 0, B 1, C 2, D 3; the start is A.
  const Json& native = answer["results"];
  EXPECT_EQ(keysOf(native), (std::vector<std::string>{"objVal", "solvingTime", "eulerTour", "edgeUsages"}));
  EXPECT_EQ(native["eulerTour"].front(), 0);

  ASSERT_EQ(results["routes"].size(), 1u);
  const Json& route = results["routes"][0];
  EXPECT_EQ(keysOf(route), (std::vector<std::string>{"nodes", "legs"}));
  const Json& nodes = route["nodes"];
  const Json& legs = route["legs"];
  EXPECT_EQ(nodes.front(), "A");
  EXPECT_EQ(nodes.back(), "A");
  // Asserted because the loop reads nodes[i + 1] for every leg.
  ASSERT_EQ(legs.size() + 1, nodes.size());
  double tour = 0;
  for (std::size_t i = 0; i < legs.size(); ++i) {
    EXPECT_EQ(keysOf(legs[i]), (std::vector<std::string>{"from", "to", "value"}));
    EXPECT_EQ(legs[i]["from"], nodes[i]);
    EXPECT_EQ(legs[i]["to"], nodes[i + 1]);
    // D to C is the one forbidden direction among neighbours; the other streets may be walked both
    // ways.
    EXPECT_FALSE(legs[i]["from"] == "D" && legs[i]["to"] == "C") << "against the one-way street";
    EXPECT_NEAR(legs[i]["value"].get<double>(), km(nodes[i], nodes[i + 1]), 1e-9);
    tour += legs[i]["value"].get<double>();
  }

  const Json& edges = results["edges"];
  ASSERT_EQ(edges.size(), 5u);
  // The streets in the order of the scenario, the parallel pair listed twice. Index e stands for
  // the same street here, in edges and in the edgeUsages of the item.
  const std::vector<std::pair<std::string, std::string>> ends = {
      {"A", "B"}, {"B", "C"}, {"B", "C"}, {"C", "D"}, {"D", "B"}};
  double edgesLength = 0, used = 0;
  std::int64_t repeats = 0, steps = 0;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    EXPECT_EQ(keysOf(edges[e]), (std::vector<std::string>{"from", "to", "usages", "value"}));
    EXPECT_EQ(edges[e]["from"], ends[e].first);
    EXPECT_EQ(edges[e]["to"], ends[e].second);
    EXPECT_EQ(edges[e]["usages"], native["edgeUsages"][e]);
    const std::int64_t usages = edges[e]["usages"];
    EXPECT_GE(usages, 1) << "edge " << e;  // each parallel street counts its own traversals
    EXPECT_NEAR(edges[e]["value"].get<double>(), km(ends[e].first, ends[e].second), 1e-9);
    edgesLength += edges[e]["value"].get<double>();
    // The length of the tour seen from the streets: each length times its traversals. It has to
    // equal tour, which is added up from the legs.
    used += static_cast<double>(usages) * edges[e]["value"].get<double>();
    // The first walk along a street is no repeat, so 2 usages count as 1. The type is spelled out
    // because std::max cannot deduce one from a 64-bit integer and the int 0.
    repeats += std::max<std::int64_t>(usages - 1, 0);
    steps += usages;
  }
  // Each leg walks exactly one street, so the usages add up to the number of legs.
  EXPECT_EQ(steps, static_cast<std::int64_t>(legs.size()));
  EXPECT_EQ(edges[0]["usages"], 2);  // the dead end at A is walked there and back

  const Json& summary = results["summary"];
  EXPECT_EQ(keysOf(summary),
            (std::vector<std::string>{"tourLength", "edgesLength", "extraLength", "nrOfEdges", "nrOfRepeats"}));
  EXPECT_NEAR(summary["tourLength"].get<double>(), tour, 1e-9);
  EXPECT_EQ(results["objVal"], summary["tourLength"]);
  EXPECT_NEAR(summary["edgesLength"].get<double>(), edgesLength, 1e-9);
  // What is walked beyond passing each street once: here one more time the street at A and one
  // more time a street between B and C.
  EXPECT_NEAR(summary["extraLength"].get<double>(), tour - edgesLength, 1e-9);
  EXPECT_EQ(summary["nrOfEdges"], 5);
  EXPECT_EQ(summary["nrOfRepeats"], repeats);
  // The model's own objective, kept in native, is the same length here.
  EXPECT_NEAR(native["objVal"].get<double>(), used, 1e-6);
  EXPECT_NEAR(native["objVal"].get<double>(), tour, 1e-6);
  EXPECT_TRUE(fitResultSchema({{"", answer}}));
}

}  // namespace
}  // namespace e2e
