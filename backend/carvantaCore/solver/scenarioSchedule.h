#pragma once
// The results of vrp and pdp problems in the scenario's terms: the answer's
// routes (model indices per vehicle, whole metres and seconds) become labelled
// route records with their legs and schedules, loads and utilisation, the
// pickup-and-delivery requests with ride and detour, and a summary; distances
// in the scenario's distance unit and times in its time unit, unrounded.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace carvantaCore {

// The type of one vehicle: its label, and whether the preparation chose the
// number of vehicles of the type (such vehicles are numbered in the order of
// the routes that use them).
struct VehicleType {
  std::string label;
  bool automatic = false;
};

// What the results mapper keeps of the preparation of a vrp item.
struct VrpMapping {
  std::vector<std::string> nodeIds;                        // per model index (0: the depot)
  std::vector<std::vector<double>> D;                      // metres, unrounded
  std::vector<std::vector<double>> T;                      // seconds, unrounded
  double dm = 1;                                           // metres per distance unit of the scenario
  double tm = 1;                                           // seconds per time unit of the scenario
  base::Json demands = base::Json::array();                // per model index, unrounded (pdp: - at deliveries)
  base::Json capacities = base::Json::array();             // per vehicle, as given
  std::vector<std::string> vehicleIds;                     // per vehicle
  std::vector<VehicleType> vehicleTypes;                   // per vehicle
  bool fixed = false;                                      // a fixed cost per vehicle was set
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (pickup index, delivery index)
  // Per model index, seconds: its stop time plus its handling time as the item has them. A
  // ride starts after the pickup's whole service, as the ride limit of the search counts it,
  // also where the schedule books the stop time with a later stop at the same place.
  std::vector<double> services;
  bool pdp = false;
};

// {objVal, routes, summary, requests (when there are any)} of an answer's results
// {objVal, routes, routeTimes?, routeArrivals?, routeWaitingTimes?,
// routeServiceTimes?, routeTravelTimes?}. An answer of another shape fails with
// the JSON library's error.
base::Json mapVrpResults(const VrpMapping& mapping, const base::Json& results);

}  // namespace carvantaCore
