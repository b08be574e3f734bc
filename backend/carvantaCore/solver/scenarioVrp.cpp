/*
 * Prepares vrp and pdp problems as one kind of solver item, together with a mapper for the answer.
 * vrp_ picks the depot and the customers, gets the raw distances and times, checks loads, times
 * and vehicle counts, and then builds the fleet, the item and the mapping. All per-node data
 * shares one order: position 0 is the depot, customers follow, and in pdp each pickup stands
 * directly before its delivery. The checks come before the conversion to whole metres and seconds,
 * so that their messages can name the node or vehicle with the value as it was given.
 */
#include "carvantaCore/solver/scenarioVrp.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>

#include "carvantaCore/scenario/scenarioDocument.h"
#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

using base::memberOrNull;

bool hasRole(const base::Record& node, const std::string& role) {
  for (const Json& r : node["roles"])
    if (r == role) return true;
  return false;
}

// Each entry has to be a number: get throws on text, so a matrix with a marker for a missing way
// cannot pass through here.
std::vector<std::vector<double>> numbers(const Json& rows) {
  std::vector<std::vector<double>> out;
  for (const Json& row : rows) {
    std::vector<double>& line = out.emplace_back();
    for (const Json& v : row) line.push_back(v.get<double>());
  }
  return out;
}

// value x factor rounded, for a number; anything else unchanged, for the item's validation to refuse.
Json scaledParameter(const Json& value, double factor) {
  // A maxTime of 90 with the factor 60 becomes 5400, for example.
  return isNumber(value) ? Json(roundEven(numberOf(value) * factor)) : value;
}

}  // namespace

// A null count makes the fleet automatic: that type gets one vehicle per request. Each vehicle has
// one entry in all three lists, so index k means the same vehicle in each. A type Van with count 2
// gives Van1 and Van2, with count 1 plain Van, and with count 0 or less nothing. The loop trusts
// the count, so checkVehicleCounts has to run first.
Fleet vehicleFleet(const std::vector<const base::Record*>& vehicles, std::size_t requests) {
  Fleet fleet;
  for (const base::Record* v : vehicles)
    if ((*v)["count"].is_null()) fleet.automatic = true;
  for (const base::Record* v : vehicles) {
    const Json& given = (*v)["count"];
    // At least one vehicle, so that a problem without requests still has a fleet.
    const std::int64_t count =
        given.is_null() ? std::max<std::int64_t>(1, static_cast<std::int64_t>(requests)) : given.get<std::int64_t>();
    const std::string label = nodeName(*v);  // a vehicle is named like a node: its name, else its id
    for (std::int64_t k = 1; k <= count; ++k) {
      fleet.capacities.push_back((*v)["capacity"]);
      fleet.vehicleIds.push_back(count == 1 ? label : label + std::to_string(k));
      fleet.vehicleTypes.push_back({label, given.is_null()});
    }
  }
  return fleet;
}

// Counts as vehicleFleet does, but without building anything, so an absurd count is refused before
// memory is spent on it.
void checkVehicleCounts(const std::vector<const base::Record*>& vehicles, std::size_t requests,
                        const std::string& prefix) {
  const std::int64_t usable = std::max<std::int64_t>(MAX_FLEET, static_cast<std::int64_t>(requests));
  auto refuse = [&](const std::string& count, const base::Record& v) {
    throw ScenarioException(prefix + "the count " + count + " of vehicle " + nodeName(v) +
                            " makes more vehicles than the problem can use (at most " + std::to_string(MAX_FLEET) +
                            ", or one per request: " + std::to_string(requests) + ")");
  };
  std::int64_t total = 0;
  for (const base::Record* v : vehicles) {
    const Json& given = (*v)["count"];
    // Read as a signed number, such a count would turn negative and slip through the test for zero
    // or less below.
    if (given.is_number_unsigned() && given.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      refuse(base::textOf(given), *v);
    const std::int64_t count =
        given.is_null() ? std::max<std::int64_t>(1, static_cast<std::int64_t>(requests)) : given.get<std::int64_t>();
    // Such a type makes no vehicle in vehicleFleet; adding a negative count here would make room
    // for too many of another type.
    if (count <= 0) continue;
    // total never exceeds usable, so the difference is not negative. With 100 usable and 70
    // counted, 30 more pass and 31 are refused.
    if (count > usable - total) refuse(std::to_string(count), *v);  // no sum that could overflow
    total += count;
  }
}

// Refuses infinite and nan loads while node and vehicle are still known by name. Given capacities
// replace those of the vehicles, so just the set that will be used is tested.
void checkFiniteLoads(const std::vector<const base::Record*>& customers, const char* field,
                      const std::vector<const base::Record*>& vehicles, const Json& capacities, bool capacitiesGiven,
                      const std::string& prefix) {
  // A value that is no number passes here, since this check is about infinity and nan alone.
  auto finite = [](const Json& v) { return !isNumber(v) || std::isfinite(numberOf(v)); };
  for (const base::Record* n : customers)
    if (!finite((*n)[field]))
      throw ScenarioException(prefix + "the " + field + " of " + nodeLabel(*n) + " is " + base::textOf((*n)[field]) +
                              " - a finite number expected");
  if (capacitiesGiven) {
    if (!capacities.is_array()) return;  // the item's validation refuses it
    for (std::size_t k = 0; k < capacities.size(); ++k)
      if (!finite(capacities[k]))
        throw ScenarioException(prefix + "the capacity of vehicle V" + std::to_string(k + 1) +
                                " (parameter capacities) is " + base::textOf(capacities[k]) +
                                " - a finite number expected");
    return;
  }
  for (const base::Record* v : vehicles)
    if (!finite((*v)["capacity"]))
      throw ScenarioException(prefix + "the capacity of vehicle " + nodeLabel(*v) + " is " +
                              base::textOf((*v)["capacity"]) + " - a finite number expected");
}

// Stops nan before it reaches the rounding; nan also compares false with everything, so later
// limit tests would not catch it. Infinity is not refused here, because timeWindowOf reads an
// infinite end as an open one.
void checkTimesAreNumbers(const std::vector<const base::Record*>& nodes, bool customerWindows, const Json& parameters,
                          bool rides, const std::string& prefix) {
  auto isNan = [](const Json& v) { return isNumber(v) && std::isnan(numberOf(v)); };
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const base::Record& n = *nodes[i];
    for (const char* field : {"serviceTime", "serviceTimePerUnit"})
      if (isNan(n[field]))
        throw ScenarioException(prefix + "the " + field + " of " + nodeLabel(n) + " is nan - a number expected");
    const Json& window = n["timeWindow"];  // entries after the second are not read
    // Position 0 is the depot, whose window is read even when those of the customers are switched
    // off.
    if ((i == 0 || customerWindows) && window.is_array() &&
        ((window.size() > 0 && isNan(window[0])) || (window.size() > 1 && isNan(window[1]))))
      throw ScenarioException(prefix + "the time window of " + nodeLabel(n) + " is " + base::textOf(window) +
                              " - numbers expected");
  }
  std::vector<const char*> limits = {"maxTime", "maxDist"};
  // Ride limits are read just for problems with pairs, so a nan in them is ignored otherwise.
  if (rides) limits.insert(limits.end(), {"maxRideTime", "maxDetour"});
  for (const char* name : limits)
    if (isNan(memberOrNull(parameters, name)))
      throw ScenarioException(prefix + "parameter " + name + " is nan - a number expected");
}

// The capacities are taken over as they are, even when they are no array; there are then no
// vehicle labels, and the value is left to the later checks.
Fleet givenFleet(const Json& capacities) {
  Fleet fleet;
  fleet.capacities = capacities;
  const std::size_t n = capacities.is_array() ? capacities.size() : 0;
  for (std::size_t k = 1; k <= n; ++k) {
    // These vehicles are of no scenario type: each keeps its own label.
    fleet.vehicleIds.push_back("V" + std::to_string(k));
    fleet.vehicleTypes.push_back({fleet.vehicleIds.back(), false});
  }
  return fleet;
}

// A stop has to fit into one vehicle, so each demand is compared with the largest capacity.
// demands and nodes share their positions; the loop starts at 1 because 0 is the depot.
void checkCapacities(const Json& demands, const Json& capacities, const std::vector<const base::Record*>& nodes,
                     bool pdp, const std::string& prefix) {
  std::optional<double> largest;
  // The first number found is compared with itself, which sets the start value without assuming
  // that capacities are positive. Entries that are no numbers are skipped.
  for (const Json& c : capacities)
    if (isNumber(c)) largest = std::max(largest.value_or(numberOf(c)), numberOf(c));
  if (!largest) return;  // capacities that are no numbers: the item's validation refuses them
  for (std::size_t i = 1; i < demands.size(); ++i) {
    const double demand = numberOf(demands[i]);
    if (demand > *largest)
      throw ScenarioException(prefix + "the " + (pdp ? "amount" : "demand") + " " + generalNumber(demand) + " of " +
                              nodeName(*nodes.at(i)) + " is larger than the largest vehicle (" +
                              generalNumber(*largest) + ")");
  }
}

// Adds up the longest rounded way out of each node and returns twice that sum plus one. With
// symmetric distances and one visit per customer, no plan can be longer than twice the sum, so one
// vehicle less outweighs any detour. For the rows 0, 3 and 3, 0 the sum is 6 and the cost 13,
// while the tour there and back is 6.
std::int64_t automaticFleetCost(const std::vector<std::vector<double>>& D) {
  std::int64_t sum = 0;
  for (const auto& row : D) {
    std::int64_t longest = 0;
    for (std::size_t j = 0; j < row.size(); ++j)
      longest = j == 0 ? roundEven(row[j]) : std::max(longest, roundEven(row[j]));
    sum += longest;
  }
  return 2 * sum + 1;
}

// Gives one limit in seconds per pair, the smaller of the two where both are set. With 30 minutes
// as maxRideTime, 1.5 as maxDetour and a direct way of 1000 seconds, the limits are 1800 and 1500,
// and 1500 is kept. At least one of them must not be null, or limit is empty when it is read at
// the end.
Json rideLimits(const std::vector<std::pair<std::size_t, std::size_t>>& pairs, const Json& maxRideTime,
                const Json& maxDetour, const std::vector<std::vector<double>>& T, int ts) {
  Json limits = Json::array();
  for (const auto& [p, d] : pairs) {
    // A limit that is no number goes on unchanged, for the item's validation to refuse.
    if (!maxRideTime.is_null() && !isNumber(maxRideTime)) {
      limits.push_back(maxRideTime);
      continue;
    }
    if (!maxDetour.is_null() && !isNumber(maxDetour)) {
      limits.push_back(maxDetour);
      continue;
    }
    std::optional<double> limit;
    if (!maxRideTime.is_null()) limit = numberOf(maxRideTime) * ts;
    if (!maxDetour.is_null()) {
      // maxDetour is a factor on the direct travel time, which is already in seconds, so ts is not
      // applied.
      const double byDetour = numberOf(maxDetour) * T.at(p).at(d);
      limit = limit ? std::min(*limit, byDetour) : byDetour;
    }
    limits.push_back(roundEven(*limit));
  }
  return limits;
}

// Numbers the nodes by first appearance, so that positions of the same node can be recognised. A
// depot D and the pickups A and B, both delivered to C, stand as D, A, C, B, C and give 0, 1, 2,
// 3, 2.
Json placeNumbers(const std::vector<const base::Record*>& nodes) {
  std::unordered_map<std::string, std::int64_t> places;
  Json out = Json::array();
  for (const base::Record* node : nodes) {
    const std::string id = (*node)["id"].get<std::string>();
    // emplace leaves an existing entry alone and returns it; the size is taken before the
    // insertion, so a new id gets the next free number.
    auto it = places.emplace(id, static_cast<std::int64_t>(places.size())).first;
    out.push_back(it->second);
  }
  return out;
}

// Returns the window in whole seconds: 8 to 10 with ts 3600 becomes 28800 to 36000. With use
// false, or without a window of its own, the node is open from 0 to OPEN_WINDOW_END.
Json timeWindowOf(const base::Record& node, bool use, int ts) {
  const Json& own = node["timeWindow"];
  // Entries after the second are not read; a missing entry counts as open.
  const Json window = use && truthy(own) ? own : Json::array({0, nullptr});
  const Json first = window.size() > 0 ? window[0] : Json(nullptr);
  const Json second = window.size() > 1 ? window[1] : Json(nullptr);
  const std::int64_t earliest = roundEven((first.is_null() ? 0.0 : numberOf(first)) * ts);
  // Infinity as the end is an open end too, not a huge number that a later sum would overflow.
  const bool open = second.is_null() || (isNumber(second) && numberOf(second) == HUGE_VAL);
  const std::int64_t latest = open ? OPEN_WINDOW_END : roundEven(numberOf(second) * ts);
  return Json::array({earliest, latest});
}

// A pdp problem is prepared as a vrp item with the pickup-and-delivery pairs.
ScenarioSolver::Preparation ScenarioSolver::pdp_() { return vrp_(); }

// The order of the steps matters: the depot has to be known before it can be kept out of the
// customers, the list has to be complete before the matrix is fetched, and the checks have to pass
// before values are scaled and rounded.
ScenarioSolver::Preparation ScenarioSolver::vrp_() {
  const bool pdp = (*problem)["type"] == "pdp";
  const std::string prefix = failurePrefix();

  // The depot: the parameter, else the first vehicle's, else the one depot node.
  NodeList depots;
  // These nodes decide just when neither the parameter nor the first vehicle names a depot, and
  // then there must be exactly one: two depot nodes are refused as well as none.
  for (const Node* n : nodes.list())
    if (hasRole(*n, "depot")) depots.push_back(n);
  const base::Record* firstVehicle = nullptr;
  const std::vector<const base::Record*> vehicles = s->record().records("vehicles");
  if (!vehicles.empty()) firstVehicle = vehicles.front();
  Json depotId = nullptr;
  if (truthy(memberOrNull(par, "depot")))
    depotId = par["depot"];
  else if (firstVehicle && truthy((*firstVehicle)["depot"]))
    depotId = (*firstVehicle)["depot"];
  else if (depots.size() == 1)
    depotId = (*depots.front())["id"];
  if (depotId.is_null()) throw ScenarioException(prefix + "no depot - parameter depot or one node with role depot");
  const Node& depot = node_(depotId, "depot");
  const Json& depotKey = depot["id"];

  NodeList customers;
  // The leading 0 belongs to the depot and keeps demands in step with list, where the depot is put
  // in front of the customers.
  Json demands = Json::array({0});
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  if (!pdp) {
    for (const Node* n : role_("destinations", "customer"))
      if ((*n)["id"] != depotKey) customers.push_back(n);
    required_(customers, "demand", "demand");
    for (const Node* n : customers) demands.push_back((*n)["demand"]);
  } else {
    NodeList pickups;
    for (const Node* n : role_("sources", "pickup"))
      if ((*n)["id"] != depotKey) pickups.push_back(n);
    required_(pickups, "amount", "amount");
    // The parameter roles can name another role for destinations; the delivery nodes are then
    // tested against that one.
    const Json roles = memberOrNull(par, "roles");
    const Json named = memberOrNull(roles, "destinations");
    const std::string deliveryRole = named.is_null()     ? "delivery"
                                     : named.is_string() ? named.get<std::string>()
                                                         : base::textOf(named);
    std::set<std::string> served;
    for (const Node* p : pickups) {
      const Json& to = (*p)["deliveryTo"];
      if (!truthy(to)) throw ScenarioException(prefix + nodeName(*p) + " has no delivery node (deliveryTo)");
      const Node& d = node_(to, "delivery node of " + nodeName(*p));
      if (!hasRole(d, deliveryRole))
        throw ScenarioException(prefix + nodeName(d) + ", the delivery node of " + nodeName(*p) +
                                ", has not the role " + deliveryRole);
      if (d["id"] == depotKey || d["id"] == (*p)["id"])
        throw ScenarioException(prefix + nodeName(*p) + " is delivered to itself or the depot");
      // Several pickups may share a delivery node. It is then added once per pickup, so that each
      // pair has its own two positions.
      customers.push_back(p);
      customers.push_back(&d);
      demands.push_back((*p)["amount"]);
      demands.push_back(negated((*p)["amount"]));
      // Positions in list are one higher than in customers because of the depot. After both pushes
      // the size is therefore the delivery's position: the first pair is 1 and 2, the second 3 and
      // 4.
      pairs.emplace_back(customers.size() - 1, customers.size());
      served.insert(to.get<std::string>());
    }
    // A delivery node that no pickup names is left out of the problem, with a warning instead of a
    // failure.
    std::string idle;
    for (const Node* n : nodes.list())
      if (hasRole(*n, deliveryRole) && !served.count((*n)["id"].get<std::string>()))
        idle += (idle.empty() ? "" : ", ") + nodeName(*n);
    if (!idle.empty())
      warn_("deliveriesWithoutPickup", "delivery nodes without a pickup: " + idle, Json{{"nodes", idle}});
  }

  NodeList list{&depot};
  list.insert(list.end(), customers.begin(), customers.end());

  const Json& networkName = (*problem)["network"];
  if (networkName.is_string() && !networkName.get<std::string>().empty())
    warn_("networkIgnored", "vrp uses the complete matrix of the OSM servers, the network is ignored");

  // Tested before the matrix is fetched. It counts positions, so a delivery node shared by two
  // pickups counts twice.
  checkNodeLimit(list.size());
  const auto [rawD, rawT] = rawMatrix_(list, list);
  const std::vector<std::vector<double>> D = numbers(rawD), T = numbers(rawT);

  const base::Record& units = s->record().record("units");
  const int ts = secondsPer(units["time"]);
  const int dm = metresPer(units["distance"]);
  bool useTW = false;
  // A given parameter decides, even when it is false. Without it, one customer with a window is
  // enough to switch the windows on for all.
  if (par.contains("useTimeWindows")) {
    useTW = truthy(par["useTimeWindows"]);
  } else {
    for (const Node* n : customers) useTW = useTW || truthy((*n)["timeWindow"]);
  }

  // Presence counts, not the value: a capacities parameter of null still replaces the vehicles and
  // ends in the failure "no vehicles" below.
  const bool capacitiesGiven = par.contains("capacities");
  NodeList loaded;  // the nodes whose demand or amount is read: pdp reads the pickups' only
  for (std::size_t i = 0; i < customers.size(); i += pdp ? 2 : 1) loaded.push_back(customers[i]);
  checkFiniteLoads(loaded, pdp ? "amount" : "demand", vehicles, memberOrNull(par, "capacities"), capacitiesGiven,
                   prefix);
  checkTimesAreNumbers(list, useTW, par, !pairs.empty(), prefix);
  // A request is one customer, or in pdp a pickup with its delivery. This has to stay before
  // vehicleFleet, which creates an entry for each vehicle counted.
  checkVehicleCounts(vehicles, customers.size() / (pdp ? 2 : 1), prefix);
  Fleet fleet = vehicleFleet(vehicles, customers.size() / (pdp ? 2 : 1));
  // Remembered here because givenFleet may replace the fleet on the next line.
  const bool automatic = fleet.automatic;
  if (capacitiesGiven) fleet = givenFleet(par["capacities"]);
  if (fleet.capacities.is_null() || (fleet.capacities.is_array() && fleet.capacities.empty()))
    throw ScenarioException(prefix + "no vehicles");
  if (fleet.capacities.is_array()) checkCapacities(demands, fleet.capacities, list, pdp, prefix);

  // The cost per vehicle is set just when the fleet size is left to the solver; otherwise it stays
  // null.
  const Json fixed = automatic && !capacitiesGiven ? Json(automaticFleetCost(D)) : Json(nullptr);

  Json item = Json::object();
  item["type"] = "vrp";
  item["distances"] = roundedRows(D);
  // Demands go as given: the vrp item counts loads with decimals exactly.
  item["demands"] = demands;
  item["capacities"] = fleet.capacities;
  item["depot"] = 0;
  item["maxSolvingTime"] = memberOrNull(par, "maxSolvingTime");
  item["vehicleFixedCost"] = fixed;
  item["fixedStart"] = truthy(memberOrNull(par, "fixedStart"));
  if (!pairs.empty()) {
    Json pairList = Json::array();
    for (const auto& [p, d] : pairs) pairList.push_back({p, d});
    item["pickupsDeliveries"] = std::move(pairList);
    const Json maxRide = memberOrNull(par, "maxRideTime"), detour = memberOrNull(par, "maxDetour");
    // The condition also keeps the precondition of rideLimits that one of the limits is set.
    if (!maxRide.is_null() || !detour.is_null()) item["maxRideTimes"] = rideLimits(pairs, maxRide, detour, T, ts);
  }
  item["times"] = roundedRows(T);
  Json serviceTimes = Json::array();
  std::vector<double> services;  // stop plus handling time per position, seconds
  bool perUnit = false;
  for (const Node* n : list) {
    const std::int64_t stop = roundEven(numberOf((*n)["serviceTime"]) * ts);
    serviceTimes.push_back(stop);
    services.push_back(static_cast<double>(stop));
    perUnit = perUnit || numberOf((*n)["serviceTimePerUnit"]) != 0;
  }
  item["serviceTimes"] = std::move(serviceTimes);
  if (perUnit) {
    Json handling = Json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
      // The absolute value is needed because a delivery holds the negated amount. With 0.5 minutes
      // per unit, a demand of -4 and ts 60, the handling time is 120 seconds.
      handling.push_back(roundEven(numberOf((*list[i])["serviceTimePerUnit"]) * std::fabs(numberOf(demands[i])) * ts));
      // Adds the rounded seconds, so that the mapper works with the same service times as the
      // item.
      services[i] += static_cast<double>(handling.back().get<std::int64_t>());
    }
    item["handlingTimes"] = std::move(handling);
  }
  if (pdp) item["locations"] = placeNumbers(list);
  // A window at the depot alone is enough to write the list; the customers then get open windows.
  if (useTW || truthy(depot["timeWindow"])) {
    Json windows = Json::array();
    for (std::size_t i = 0; i < list.size(); ++i) windows.push_back(timeWindowOf(*list[i], i == 0 || useTW, ts));
    item["timeWindows"] = std::move(windows);
  }
  const Json maxTime = memberOrNull(par, "maxTime"), maxDist = memberOrNull(par, "maxDist");
  if (!maxTime.is_null()) item["maxTime"] = scaledParameter(maxTime, ts);
  if (!maxDist.is_null()) item["maxDist"] = scaledParameter(maxDist, dm);

  valueUnit = units["distance"];

  VrpMapping mapping;
  for (const Node* n : list) mapping.nodeIds.push_back((*n)["id"].get<std::string>());
  // The mapper gets the matrices unrounded, whereas the item holds them rounded.
  mapping.D = D;
  mapping.T = T;
  mapping.dm = dm;
  mapping.tm = ts;
  mapping.demands = std::move(demands);
  mapping.capacities = fleet.capacities;
  mapping.vehicleIds = std::move(fleet.vehicleIds);
  mapping.vehicleTypes = std::move(fleet.vehicleTypes);
  mapping.fixed = !fixed.is_null();
  mapping.pairs = std::move(pairs);
  mapping.services = std::move(services);
  mapping.pdp = pdp;
  // The mapper owns its mapping by value, so it can be called after this method and its local
  // lists are gone.
  return {std::move(item), [mapping = std::move(mapping)](const Json& r) { return mapVrpResults(mapping, r); }};
}

}  // namespace carvantaCore
