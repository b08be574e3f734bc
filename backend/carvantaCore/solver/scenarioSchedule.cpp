/*
 * Turns a routing answer into route records, request records and a summary, with distances divided
 * by dm and times by tm. A first pass over the routes builds a record per vehicle that moves and
 * notes its label by vehicle position. A second pass matches pickup and delivery pairs to routes
 * and reads those labels. The summary is added up from the finished records and requests, so the
 * three steps must run in this order.
 */
#include "carvantaCore/solver/scenarioSchedule.h"

#include <algorithm>
#include <map>

#include "carvantaCore/solver/routingValues.h"

namespace carvantaCore {

using base::Json;

namespace {

// The list of an answer's results under `key`, null when it is absent or empty.
const Json* scheduleList(const Json& r, const char* key) {
  auto it = r.find(key);
  if (it == r.end() || !it->is_array() || it->empty()) return nullptr;
  return &*it;
}

Json scaled(const Json& values, double factor) {
  Json out = Json::array();
  for (const Json& v : values) out.push_back(quotient(v, factor));
  return out;
}

// Guards reads of optional schedule members: an absent, non-array or empty list counts as not
// there.
bool hasList(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_array() && !it->empty();
}

// The label of the vehicle at position k of the answer's routes.
class RouteLabels {
 public:
  explicit RouteLabels(const VrpMapping& m) : m_(m) {}
  // Each call for an automatic vehicle uses up a number, so the caller asks once per used route,
  // in route order, and keeps the result.
  std::string of(std::size_t k) {
    if (k < m_.vehicleTypes.size() && m_.vehicleTypes[k].automatic) {
      const std::string& base = m_.vehicleTypes[k].label;
      return base + std::to_string(++counters_[base]);
    }
    // Also reached for positions past the end of vehicleTypes; a position without an id makes at()
    // throw.
    return m_.vehicleIds.at(k);
  }

 private:
  // A reference, so the mapping must outlive this object.
  const VrpMapping& m_;
  // Counted per label, not per type entry: two automatic types named Van share a counter and yield
  // Van1 and Van2.
  std::map<std::string, int> counters_;
};

// Adds a leg to the route's legs; in a pdp problem a leg that stays at the node
// the last leg led to is folded into that leg.
void appendLeg(Json& legs, Json leg, bool pdp) {
  if (pdp && !legs.empty()) {
    Json& last = legs.back();
    // Compares node ids, not model indices, so two deliveries with different indices at one place
    // fold as well.
    if (leg["from"] == leg["to"] && leg["to"] == last["to"]) {
      last["amount"] = addNumbers(last["amount"], leg["amount"]);
      // The load is a running total, so the later one replaces the earlier, while amounts add up.
      // Arrival, departure and travel stay those of the first leg to the place.
      last["load"] = leg["load"];
      for (const char* key : {"service", "waiting"})
        if (leg.contains(key)) last[key] = addNumbers(last.contains(key) ? last[key] : Json(0), leg[key]);
      return;
    }
  }
  legs.push_back(std::move(leg));
}

}  // namespace

Json mapVrpResults(const VrpMapping& m, const Json& r) {
  const Json& routes = r.at("routes");
  const bool withSchedule = scheduleList(r, "routeTimes") != nullptr;
  RouteLabels labels(m);

  Json records = Json::array();
  std::vector<std::string> routeLabel(routes.size());  // per vehicle position; empty for an unused one
  for (std::size_t k = 0; k < routes.size(); ++k) {
    const Json& route = routes[k];
    // A route of depot and depot has no stops: it gets no record and uses up no label number.
    // Records can therefore be fewer than vehicles, and the answer's lists must be read with k,
    // not with a record index.
    if (route.size() <= 2) continue;
    std::vector<std::size_t> at;
    for (const Json& i : route) at.push_back(i.get<std::size_t>());

    Json rec = Json::object();
    routeLabel[k] = labels.of(k);
    rec["vehicle"] = routeLabel[k];
    Json nodeIds = Json::array();
    Json load = 0;
    double distance = 0;
    for (std::size_t j = 0; j < at.size(); ++j) {
      nodeIds.push_back(m.nodeIds.at(at[j]));
      const Json& demand = m.demands.at(at[j]);
      // Deliveries of a pdp are negative and skipped: demands 2, 3.5, -2, -3.5 give a load of 5.5,
      // not 0.
      if (numberOf(demand) >= 0) load = addNumbers(load, demand);  // what is picked up or delivered
      if (j + 1 < at.size()) distance += m.D.at(at[j]).at(at[j + 1]);
    }
    rec["nodes"] = nodeIds;
    rec["load"] = load;
    rec["distance"] = distance / m.dm;

    if (withSchedule) {
      const std::pair<const char*, const char*> lists[] = {{"routeArrivals", "arrivals"},
                                                           {"routeTimes", "times"},
                                                           {"routeWaitingTimes", "waitingTimes"},
                                                           {"routeServiceTimes", "serviceTimes"},
                                                           {"routeTravelTimes", "travelTimes"}};
      for (const auto& [from, to] : lists)
        if (const Json* list = scheduleList(r, from)) rec[to] = scaled(list->at(k), m.tm);
      rec["travelTime"] = sumOf(rec.value("travelTimes", Json::array()));
      rec["waitingTime"] = sumOf(rec.value("waitingTimes", Json::array()));
      rec["serviceTime"] = sumOf(rec.value("serviceTimes", Json::array()));
      // Present because withSchedule means that routeTimes was copied above. If this vehicle's own
      // list is empty, size() - 1 wraps to a huge index and at() throws.
      const Json& times = rec["times"];
      rec["duration"] = numberOf(times.at(times.size() - 1)) - numberOf(times.at(0));
    }

    Json legs = Json::array();
    Json running = 0;
    const bool timed = hasList(rec, "times") && hasList(rec, "serviceTimes");
    for (std::size_t j = 0; j + 1 < at.size(); ++j) {
      const std::size_t a = at[j], b = at[j + 1];
      Json leg = Json::object();
      leg["from"] = m.nodeIds.at(a);
      leg["to"] = m.nodeIds.at(b);
      leg["value"] = m.D.at(a).at(b) / m.dm;
      // Index 0 is the depot, so a leg back to it carries no amount, whatever demands holds there.
      leg["amount"] = b == 0 ? Json(0) : m.demands.at(b);
      if (m.pdp) {
        // The load after the stop at the leg's end: amounts 2, 3.5, -2, -3.5 run through 2, 5.5,
        // 3.5, 0.
        running = addNumbers(running, leg["amount"]);
        leg["load"] = running;
      }
      if (timed) {
        // The schedule has one entry per route position, and leg j runs from position j to j + 1.
        // It departs when the service at j ends: a start of 0.75 plus a service of 0.25 gives 1.0.
        leg["departure"] = numberOf(rec["times"].at(j)) + numberOf(rec["serviceTimes"].at(j));
        leg["service"] = rec["serviceTimes"].at(j + 1);
      }
      if (hasList(rec, "travelTimes")) leg["travel"] = rec["travelTimes"].at(j + 1);
      if (hasList(rec, "arrivals")) leg["arrival"] = rec["arrivals"].at(j + 1);
      if (hasList(rec, "waitingTimes")) leg["waiting"] = rec["waitingTimes"].at(j + 1);
      appendLeg(legs, std::move(leg), m.pdp);
    }
    rec["legs"] = legs;

    // Stops are counted at distinct places in a row: consecutive repeats go.
    Json shortened = Json::array();
    for (std::size_t j = 0; j < nodeIds.size(); ++j)
      if (j == 0 || nodeIds[j] != nodeIds[j - 1]) shortened.push_back(nodeIds[j]);
    // Replaces the full list stored above. The schedule lists keep an entry per position, so they
    // can be longer than nodes.
    rec["nodes"] = shortened;

    const Json capacity = k < m.capacities.size() ? m.capacities[k] : Json(nullptr);
    rec["capacity"] = capacity;
    if (m.pdp) {
      std::vector<Json> loads{Json(0)};
      for (const Json& leg : legs) loads.push_back(leg["load"]);
      rec["maxLoad"] = maxOf(loads, 0);
    }
    // In a pdp problem deliveries free space again, so the peak load is set against the capacity,
    // not the sum of pickups.
    const Json& used = rec.contains("maxLoad") ? rec["maxLoad"] : rec["load"];
    rec["utilization"] =
        isNumber(capacity) && numberOf(capacity) != 0 ? Json(numberOf(used) / numberOf(capacity)) : Json(nullptr);
    // Takes off the depot at both ends: D, P1, P2, X, D has 3 stops.
    rec["stops"] = static_cast<std::int64_t>(shortened.size()) - 2;
    if (hasList(rec, "times")) {
      rec["start"] = rec["times"].front();
      rec["end"] = rec["times"].back();
    }
    records.push_back(std::move(rec));
  }

  // A request is served by the route that holds both its pickup and its delivery.
  Json requests = Json::array();
  const Json* startLists = scheduleList(r, "routeTimes");
  for (std::size_t k = 0; k < routes.size(); ++k) {
    const Json empty = Json::array();
    const Json& starts = startLists ? startLists->at(k) : empty;
    // Without routeTimes this skips each route, so no requests are reported.
    if (starts.empty()) continue;
    std::vector<std::size_t> at;
    for (const Json& i : routes[k]) at.push_back(i.get<std::size_t>());
    for (const auto& [p, d] : m.pairs) {
      // Searches by model index: a place that is the pickup of one request and the delivery of
      // another has two indices and is not mixed up.
      auto i = std::find(at.begin(), at.end(), p);
      auto j = std::find(at.begin(), at.end(), d);
      if (i == at.end() || j == at.end()) continue;
      const std::size_t pi = i - at.begin(), dj = j - at.begin();
      const double direct = m.T.at(p).at(d) / m.tm;
      // Start at the delivery less start at the pickup less the pickup's service, still in
      // seconds: 30 - 10 - 2 = 18. With a direct time of 9 the detour is 2.
      const double ride = (numberOf(starts.at(dj)) - numberOf(starts.at(pi)) - m.services.at(p)) / m.tm;
      Json req = Json::object();
      req["pickup"] = m.nodeIds.at(p);
      req["delivery"] = m.nodeIds.at(d);
      req["amount"] = m.demands.at(p);
      req["vehicle"] = routeLabel[k].empty() ? Json(nullptr) : Json(routeLabel[k]);
      req["direct"] = direct;
      req["ride"] = ride;
      req["detour"] = direct > 0 ? Json(ride / direct) : Json(nullptr);
      requests.push_back(std::move(req));
    }
  }

  Json summary = Json::object();
  // Taken from the objective value, so it can differ from the sum of the route distances: 4501 m
  // becomes 4.501 beside a route of 4.5.
  summary["totalDistance"] = quotient(r.at("objVal"), m.dm);
  summary["nrOfRoutes"] = records.size();
  summary["nrOfVehicles"] = m.fixed ? Json(nullptr) : Json(m.capacities.is_array() ? m.capacities.size() : 0);
  std::vector<Json> distances, durations;
  Json totalLoad = 0, used = 0, capacity = 0;
  for (const Json& rec : records) {
    totalLoad = addNumbers(totalLoad, rec["load"]);
    distances.push_back(rec["distance"]);
    if (rec.contains("duration")) durations.push_back(rec["duration"]);
    used = addNumbers(used, rec.contains("maxLoad") ? rec["maxLoad"] : rec["load"]);
    if (isNumber(rec["capacity"])) capacity = addNumbers(capacity, rec["capacity"]);
  }
  summary["totalLoad"] = totalLoad;
  summary["longestRoute"] = maxOf(distances, 0);
  // The first record speaks for the rest, as withSchedule is the same for the whole answer.
  if (!records.empty() && records.front().contains("duration")) {
    summary["longestDuration"] = maxOf(durations, 0);
    const std::pair<const char*, const char*> totals[] = {{"totalTravelTime", "travelTime"},
                                                          {"totalWaitingTime", "waitingTime"},
                                                          {"totalServiceTime", "serviceTime"},
                                                          {"totalDuration", "duration"}};
    for (const auto& [total, key] : totals) {
      Json sum = 0;
      for (const Json& rec : records)
        if (rec.contains(key)) sum = addNumbers(sum, rec[key]);
      summary[total] = sum;
    }
  }
  if (numberOf(capacity) != 0) summary["utilization"] = numberOf(used) / numberOf(capacity);
  if (!requests.empty()) {
    std::vector<Json> rides, detours;
    for (const Json& req : requests) {
      rides.push_back(req["ride"]);
      // Requests with a direct time of 0 have no detour and must stay out of the maximum.
      if (!req["detour"].is_null()) detours.push_back(req["detour"]);
    }
    summary["longestRide"] = maxOf(rides, 0);
    if (!detours.empty()) summary["maxDetour"] = maxOf(detours, 0);
  }

  Json out = Json::object();
  out["objVal"] = quotient(r.at("objVal"), m.dm);
  out["routes"] = std::move(records);
  out["summary"] = std::move(summary);
  if (!requests.empty()) out["requests"] = std::move(requests);
  return out;
}

}  // namespace carvantaCore
