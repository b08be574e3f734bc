#pragma once
// The scenario side of vrp and pdp problems: vehicles from one depot serve the
// customers (vrp) or carry every pickup's amount to its delivery node on the
// same route (pdp, sent as a vrp item with pickup-and-delivery pairs).
//
// ScenarioSolver::vrp_ and ScenarioSolver::pdp_ (defined in scenarioVrp.cpp)
// build the item in whole metres and seconds: the node list (the depot at index
// 0, then the customers, or every pickup followed by its delivery node), the
// rounded matrices, the demands as given, the vehicles with their capacities and the
// fixed cost of an automatic fleet, service and handling times, places, time
// windows and route and ride limits. The results mapper is mapVrpResults
// (scenarioSchedule.h).
//
// The pieces below are the parts of it that need no solver.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/record.h"
#include "carvantaCore/solver/scenarioSchedule.h"

namespace carvantaCore {

// The end of an open time window, in seconds.
inline constexpr std::int64_t OPEN_WINDOW_END = 1000000000;

// The single vehicles of the scenario's vehicle types: `count` of each, or, for
// a type without a count, one per request (at least one). Types named Truck
// with count 3 give Truck1, Truck2, Truck3; a single vehicle keeps the bare label.
struct Fleet {
  base::Json capacities = base::Json::array();
  std::vector<std::string> vehicleIds;
  std::vector<VehicleType> vehicleTypes;
  bool automatic = false;  // some type has no count
};
Fleet vehicleFleet(const std::vector<const base::Record*>& vehicles, std::size_t requests);

// A fleet of more single vehicles than this is refused unless the problem has as many requests:
// a vehicle without a request stays unused, and each one costs the solver memory and time.
inline constexpr std::int64_t MAX_FLEET = 1000;

// Refuses, with a ScenarioException naming the vehicle, a type whose `count` takes the fleet past
// what the problem can use: more than MAX_FLEET single vehicles and more than one per request.
void checkVehicleCounts(const std::vector<const base::Record*>& vehicles, std::size_t requests,
                        const std::string& prefix);

// Refuses, with a ScenarioException naming the node or vehicle, a demand (pdp: amount) or a
// capacity that is NaN or infinite: no load can be compared with it.
void checkFiniteLoads(const std::vector<const base::Record*>& customers, const char* field,
                      const std::vector<const base::Record*>& vehicles, const base::Json& capacities,
                      bool capacitiesGiven, const std::string& prefix);

// Refuses, with a ScenarioException naming the node or parameter, a time or limit that is read and
// NaN: a service time, a service time per unit, either end of the time window of the depot (the
// first node) and, with `customerWindows`, of the others, maxTime, maxDist and, with `rides`,
// maxRideTime and maxDetour. No whole number of seconds or metres stands for it.
void checkTimesAreNumbers(const std::vector<const base::Record*>& nodes, bool customerWindows,
                          const base::Json& parameters, bool rides, const std::string& prefix);

// The fleet of the parameter `capacities`: vehicles V1, V2, ... of given numbers.
Fleet givenFleet(const base::Json& capacities);

// Refuses, with a ScenarioException, a demand (or pdp amount) above the largest capacity.
void checkCapacities(const base::Json& demands, const base::Json& capacities,
                     const std::vector<const base::Record*>& nodes, bool pdp, const std::string& prefix);

// The fixed cost of every used vehicle of an automatic fleet: more than twice
// the sum of the longest rounded distance out of every node, so that a vehicle
// less always pays.
std::int64_t automaticFleetCost(const std::vector<std::vector<double>>& D);

// The longest ride of every request in seconds: the stricter of maxRideTime x ts
// and maxDetour x the direct travel time (seconds). Null limits are not applied.
base::Json rideLimits(const std::vector<std::pair<std::size_t, std::size_t>>& pairs, const base::Json& maxRideTime,
                      const base::Json& maxDetour, const std::vector<std::vector<double>>& T, int ts);

// The place number of every position: positions of one scenario node share it.
base::Json placeNumbers(const std::vector<const base::Record*>& nodes);

// [earliest, latest] in seconds of a node's time window when `use` is set and
// the node has one, else [0, OPEN_WINDOW_END]; an open end (null or Infinity) is OPEN_WINDOW_END.
base::Json timeWindowOf(const base::Record& node, bool use, int ts);

}  // namespace carvantaCore
