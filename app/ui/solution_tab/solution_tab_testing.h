#pragma once
// Test support for the solution tab: a state over a hand-made scenario with a
// stored solution of the chosen problem, route results in the shapes the
// backend writes, and the texts of a table's rows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/app_state_logic_testing.h"
#include "app/base/json_text.h"
#include "app/model/solution_fixtures.h"
#include "app/ui/solution_tab/solution_rows.h"

namespace app::testing {

using Texts = std::vector<std::string>;

// Stores a solution of the chosen problem that fits the scenario as it is now.
inline void storeSolution(AppState& state, std::string_view results, std::string_view extra = "") {
  const JsonObject document = readJson(std::string(R"({"format": "carvantaSolution", "status": "solution")") +
                                       std::string(extra) + R"(, "results": )" + std::string(results) + "}")
                                  .asObject();
  const auto [edges, nodes] = state.structure();
  state.solutions[*state.problemName] = SolutionState{document, state.editCount, edges, nodes};
}

inline std::vector<Texts> textsOf(const SolutionTable& table) {
  std::vector<Texts> out;
  for (std::size_t i = 0; i < table.size(); ++i) out.push_back(table.row(i).texts());
  return out;
}

// The rows whose flag is set, by position (the header is row 0).
inline std::vector<int> selectedRows(const SolutionTable& table) {
  std::vector<int> out;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table.row(i).selected) out.push_back(static_cast<int>(i));
  return out;
}

// A depot, three named customers, a pickup and its delivery, and two vans.
inline const char* kRouteNodes = R"([
    {"id": "D", "name": "Depot", "coordinates": [52.52, 13.40], "roles": ["depot"]},
    {"id": "C1", "name": "Mitte", "coordinates": [52.55, 13.35], "roles": ["customer"], "demand": 3},
    {"id": "C2", "name": "Pankow", "coordinates": [52.50, 13.45], "roles": ["customer"], "demand": 4},
    {"id": "C3", "coordinates": [52.48, 13.30], "roles": ["customer"], "demand": 2},
    {"id": "P1", "name": "Mill", "coordinates": [52.51, 13.36], "roles": ["pickup"], "amount": 2, "deliveryTo": "Q1"},
    {"id": "Q1", "name": "Bakery", "coordinates": [52.54, 13.44], "roles": ["delivery"]}])";
inline const char* kRouteRest = R"(, "vehicles": [{"id": "v1", "capacity": 40, "depot": "D"},
    {"id": "v2", "capacity": 60, "depot": "D"}],
  "problems": [{"name": "Tour", "type": "tsp", "parameters": {"startNode": "D"}}, {"name": "Routes", "type": "vrp"},
    {"name": "Pickups", "type": "pdp"}])";

// A round trip without capacity: plain legs.
inline const char* kTsp = R"({"objVal": 7.5,
  "routes": [{"nodes": ["D", "C1", "C2", "D"], "distance": 7.5, "legs": [
    {"from": "D", "to": "C1", "value": 2.5}, {"from": "C1", "to": "C2", "value": 1.5, "path": ["C1", "C3", "D", "C2"]},
    {"from": "C2", "to": "D", "value": 3.5}]}],
  "summary": {"totalDistance": 7.5, "nrOfLegs": 3}})";

// One capacitated tour with amounts delivered.
inline const char* kVrpOne = R"({"objVal": 7.5,
  "routes": [{"nodes": ["D", "C1", "C2", "D"], "capacity": 40, "load": 7, "utilization": 0.175, "stops": 2,
    "distance": 7.5, "vehicle": "v1", "legs": [
    {"from": "D", "to": "C1", "value": 2.5, "amount": 3}, {"from": "C1", "to": "C2", "value": 1.5, "amount": 4},
    {"from": "C2", "to": "D", "value": 3.5, "amount": 0}]}],
  "summary": {"totalDistance": 7.5, "nrOfRoutes": 1, "totalLoad": 7, "longestRoute": 7.5}})";

// Two capacitated tours (loads 30 and 50 of 40 and 60).
inline const char* kVrpTwo = R"({"objVal": 12,
  "routes": [
    {"nodes": ["D", "C1", "D"], "capacity": 40, "load": 30, "utilization": 0.75, "stops": 1, "distance": 5,
     "vehicle": "v1", "legs": [{"from": "D", "to": "C1", "value": 2.5, "amount": 30},
                               {"from": "C1", "to": "D", "value": 2.5, "amount": 0}]},
    {"nodes": ["D", "C2", "C3", "D"], "capacity": 60, "load": 50, "utilization": 0.8333, "stops": 2, "distance": 7,
     "vehicle": "v2", "legs": [{"from": "D", "to": "C2", "value": 2, "amount": 20},
                               {"from": "C2", "to": "C3", "value": 3, "amount": 30},
                               {"from": "C3", "to": "D", "value": 2, "amount": 0}]}],
  "summary": {"totalDistance": 12, "nrOfRoutes": 2, "totalLoad": 80, "longestRoute": 7}})";

// A timed pickup-and-delivery tour: loads after each leg, arrival, waiting and
// the ride of its one request.
inline const char* kPdp = R"({"objVal": 31,
  "routes": [{"nodes": ["D", "P1", "Q1", "D"], "capacity": 40, "load": 2, "maxLoad": 2, "utilization": 0.05,
    "stops": 2, "distance": 31, "duration": 1080, "start": 465, "end": 1545, "vehicle": "v1", "legs": [
    {"from": "D", "to": "P1", "value": 10, "amount": 3, "load": 3, "departure": 465, "travel": 15, "arrival": 480,
     "waiting": 15, "service": 0.6},
    {"from": "P1", "to": "Q1", "value": 12, "amount": -2.5, "load": 0.5, "departure": 496, "travel": 1004,
     "arrival": 1500, "waiting": 0.4, "service": 5},
    {"from": "Q1", "to": "D", "value": 9, "amount": 0, "load": 0.5, "departure": 1505, "travel": 40, "arrival": 1545}]}],
  "requests": [
    {"pickup": "P1", "delivery": "Q1", "vehicle": "v1", "amount": 2, "direct": 20, "ride": 30, "detour": 1.5},
    {"pickup": "P1", "delivery": "Q1", "vehicle": "v1", "amount": 1, "direct": 0, "ride": 0},
    {"pickup": "P1", "delivery": "Q1"}],
  "summary": {"totalDistance": 31, "nrOfRoutes": 1, "longestRide": 30, "maxDetour": 1.5}})";

class SolutionModelTest : public ::testing::Test, public LogicHarness {
 protected:
  AppState& routes(const char* problem, std::string_view results, std::string_view extra = "") {
    AppState& s = open(doc(kRouteNodes, kRouteRest), std::string(problem));
    storeSolution(s, results, extra);
    return s;
  }
};

}  // namespace app::testing
