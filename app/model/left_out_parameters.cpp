#include "app/model/left_out_parameters.h"

#include <algorithm>

namespace app {

namespace {

// The backend's test of a value that is set: not null, false, 0, nor an empty
// text, list or object.
bool filled(const Json& v) {
  switch (v.type()) {
    case JsonType::null: return false;
    case JsonType::boolean: return v.asBool();
    case JsonType::integer:
    case JsonType::real: return v.asNumber() != 0;
    case JsonType::text: return !v.asString().empty();
    case JsonType::array: return !v.asArray().empty();
    case JsonType::object: return !v.asObject().empty();
  }
  return true;
}

// The node role that fills a role list: the one the parameter "roles" names for
// it, else the list's own.
std::string roleOf(const JsonObject& parameters, std::string_view list, std::string fallback) {
  const Json roles = parameters.get("roles");
  if (!roles.isObject()) return fallback;
  const Json named = roles.asObject().get(list);
  return named.isString() ? named.asString() : fallback;
}

// The depot of a vrp or pdp as the backend picks it: the parameter, else the
// first vehicle's, else the one active node with the role "depot".
Json depotOf(const JsonObject& parameters, const Scenario& scenario, const std::vector<Node>& active) {
  if (filled(parameters.get("depot"))) return parameters.get("depot");
  const Json vehicles = scenario.data().get("vehicles");
  if (vehicles.isArray() && !vehicles.asArray().empty() && vehicles.asArray()[0].isObject()) {
    const Json depot = vehicles.asArray()[0].asObject().get("depot");
    if (filled(depot)) return depot;
  }
  std::vector<const Node*> depots;
  for (const Node& n : active)
    if (n.hasRole("depot")) depots.push_back(&n);
  return depots.size() == 1 ? Json(depots.front()->id()) : Json();
}

// Whether a vrp or pdp without "useTimeWindows" uses the windows of its stops:
// some customer (vrp), or some pickup or the delivery node it names (pdp), has
// one in the problem's data variant. The depot's own window does not count.
bool stopsHaveWindows(const Scenario& scenario, const Problem& problem, const JsonObject& parameters) {
  const VariantId variant = problem.variant();
  const Scenario inVariant(scenario.data(), [variant] { return variant; });
  std::vector<Node> active;
  for (Node& n : inVariant.nodes())
    if (n.active()) active.push_back(std::move(n));
  const Json depot = depotOf(parameters, scenario, active);
  const auto windowed = [](const Node& n) { return filled(n["timeWindow"]); };
  const bool pdp = problem.type() == "pdp";
  const std::string role =
      pdp ? roleOf(parameters, "sources", "pickup") : roleOf(parameters, "destinations", "customer");
  for (const Node& n : active) {
    if (!n.hasRole(role) || deepEquals(Json(n.id()), depot)) continue;
    if (windowed(n)) return true;
    if (!pdp) continue;
    const Json to = n.data().get("deliveryTo");
    if (!to.isString()) continue;
    const auto delivery =
        std::find_if(active.begin(), active.end(), [&](const Node& d) { return d.id() == to.asString(); });
    if (delivery != active.end() && windowed(*delivery)) return true;
  }
  return false;
}

// The tour that a tsp without "tourType" makes: the start is "startNode" when
// the key is there (also when null), else the first active node; the end is
// "endNode" when the key is there, else the start. Nothing when there is no
// end node, whose tour is the round trip the app reads already.
std::optional<std::string> tourOf(const Scenario& scenario, const JsonObject& parameters) {
  if (!parameters.contains("endNode")) return std::nullopt;
  Json start;
  if (parameters.contains("startNode")) {
    start = parameters.get("startNode");
  } else {
    const std::vector<Node> nodes = Scenario(scenario.data()).nodes();
    const auto first = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.active(); });
    if (first == nodes.end()) return std::nullopt;  // the backend refuses a tsp without nodes
    start = first->id();
  }
  const Json end = parameters.get("endNode");
  if (!start.isNull() && !end.isNull()) return deepEquals(start, end) ? "round" : "path";
  if (!start.isNull()) return "open";
  return end.isNull() ? "free" : "openStart";
}

}  // namespace

void writeLeftOutParameters(const Scenario& scenario) {
  for (const Problem& problem : scenario.problems()) {
    const Json* stored = problem.data().find("parameters");
    const JsonObject parameters = stored && stored->isObject() ? stored->asObject() : JsonObject();
    const std::string type = problem.type();
    if ((type == "vrp" || type == "pdp") && !parameters.contains("useTimeWindows")) {
      problem.parameters().set("useTimeWindows", stopsHaveWindows(scenario, problem, parameters));
    } else if ((type == "contpmedian" || type == "contpcentre") && !parameters.contains("isCapacitated")) {
      if (!parameters.get("capacities").isNull()) problem.parameters().set("isCapacitated", true);
    } else if (type == "tsp" && !parameters.contains("tourType")) {
      if (const auto tour = tourOf(scenario, parameters)) problem.parameters().set("tourType", *tour);
    }
  }
}

}  // namespace app
