// The checks of a problem's data before it is sent to the backend. Each finding
// is a translated sentence and blocks solving; there is no warning level.
#include <cmath>
#include <limits>
#include <set>

#include "app/app_state_logic.h"

namespace app {

using namespace logic;

namespace {

// Up to five names, then "and n more".
std::string names(const Strings& strings, const std::vector<Node>& nodes) {
  // With seven nodes this yields the first five names and then ", " plus the sentence for n = 2.
  // The comma is added here, so the translated text must not start with one.
  std::string out;
  for (std::size_t i = 0; i < nodes.size() && i < 5; ++i) out += (i ? ", " : "") + nodes[i].name();
  if (nodes.size() > 5) {
    JsonObject args;
    args.set("n", static_cast<std::int64_t>(nodes.size() - 5));
    out += ", " + strings.call("ui.check.more", args);
  }
  return out;
}

// Saves a local object for findings whose sentence has a single placeholder; sentences with two
// placeholders build their arguments in place.
JsonObject arg(std::string_view key, Json value) {
  JsonObject args;
  args.set(key, std::move(value));
  return args;
}

}  // namespace

// Runs the checks on the first call and keeps the list in the object answers() returns; later
// calls copy it from there. The list is therefore only as fresh as that object, which has to be
// renewed whenever data, variant or covering radius change.
std::vector<std::string> AppState::nodeProblems() {
  const auto a = answers();
  if (!a->nodeProblems) a->nodeProblems = checkNodes();
  return *a->nodeProblems;
}

// Each check appends its findings to one list and none of them stops the others, so one cause can
// show up in several sentences. The order of the checks is the order the user reads, and the tests
// compare the whole list.
std::vector<std::string> AppState::checkNodes() {
  std::vector<std::string> out;
  const auto problem = this->problem();
  const ViewCache& v = views();
  const ModuleSpec* spec = v.spec;
  // No problem, or a type without a module, gives no findings. Everything below dereferences both
  // pointers without testing again.
  if (!problem || !spec) return out;
  const JsonObject& P = v.parameters;
  const std::string type = problem->type();
  const auto& nodes = v.nodes;
  const auto add = [&](std::string_view key, const JsonObject& args = JsonObject()) {
    out.push_back(strings_.call(key, args));
  };
  // Inactive nodes are dropped here, so the checks built on this lambda count only nodes that take
  // part.
  const auto activeOf = [&](const std::string& role) {
    std::vector<Node> list;
    for (const Node& n : nodes)
      if (n.active() && n.hasRole(role)) list.push_back(n);
    return list;
  };
  // Empty only for a module without roles. The location checks dereference the result directly,
  // which holds because they do so only when discrete is true, and that requires a first role.
  const auto firstRole = [&]() -> std::optional<std::string> {
    if (spec->roles.empty()) return std::nullopt;
    return spec->nodeRole(spec->roles.front(), P);
  };
  // May be null when there is no network, so checks 7 and 9 test it before reading edges.
  const auto net = network();

  // 1-3: the records the module needs.
  if (spec->usesCommodities && recordsOf(scenario_, "commodities").empty()) add("ui.commodities.none");
  if (spec->usesModes && recordsOf(scenario_, "modes").empty()) add("ui.modes.none");
  if (spec->usesVehicles) {
    const JsonArray vehicles = recordsOf(scenario_, "vehicles");
    if (vehicles.empty()) add("ui.vehicles.none");
    // 4: every vehicle needs a numeric capacity ("M" is none).
    std::string without;
    for (const Json& vehicle : vehicles) {
      // Text such as "M" and a missing field both fail the number test. A capacity of 0 is a
      // number and passes.
      if (!vehicle.isObject() || vehicle.asObject().get("capacity").isNumber()) continue;
      without += (without.empty() ? "" : ", ") + Scenario::recordName(vehicle.asObject());
    }
    if (!without.empty()) add("ui.check.vehicleCapacity", arg("vehicles", without));
    // 5: one active depot, all of them named.
    const auto depots = activeOf("depot");
    // Having no depot at all is not reported here; a role without nodes is the business of check
    // 17.
    if (depots.size() > 1) {
      std::string all;
      for (const Node& d : depots) all += (all.empty() ? "" : ", ") + d.name();
      add("ui.check.oneDepot", arg("nodes", all));
    }
  }

  // 6: a node of the problem that lets nothing through.
  const bool withMaxCap = std::any_of(spec->extraNodeFields.begin(), spec->extraNodeFields.end(),
                                      [](const FieldSpec& f) { return f.key == "maxCap"; });
  if (withMaxCap) {
    std::vector<Node> closed;
    for (const Node& n : nodes) {
      // A closed node that carries none of the problem's roles is ignored, even if the network
      // contains it.
      if (!n.active() || !hasAny(n, v.problemRoles)) continue;
      const Json cap = n["maxCap"];
      if (cap.isNumber() && cap.asNumber() == 0) closed.push_back(n);
    }
    if (!closed.empty()) add("ui.check.zeroThroughput", arg("nodes", names(strings_, closed)));
  }

  // 7: a required network without edges.
  if (spec->networkUse == NetworkUse::required && net && net->edges().empty()) add("ui.check.noEdges");

  // 8: a tour needs two nodes.
  std::vector<Node> active;
  for (const Node& n : nodes)
    if (n.active()) active.push_back(n);
  if (spec->usesAllNodes && active.size() < 2) add("ui.check.twoNodes");

  // 9: a tour driven on the network's edges needs two neighbours at every node.
  const bool networkMode = std::any_of(spec->networkParameters.begin(), spec->networkParameters.end(),
                                       [](const FieldSpec& f) { return f.key == "networkMode"; });
  // Read from the problem's own record and not from the parameters in P, so a networkMode among
  // the parameters does not switch this check on.
  const Json ownMode = problem->data().get("networkMode");
  const Json tourValue = P.get("tourType");
  // An unset tour type is checked as a round tour, the stricter case, since no node is then
  // exempt.
  const std::string tour = tourValue.isNull() ? "round" : textOf(tourValue);
  if (networkMode && net && ownMode.isString() && ownMode.asString() == "edges" &&
      (tour == "round" || tour == "path")) {
    std::set<std::string> activeIds;
    for (const Node& n : active) activeIds.insert(n.id());
    std::unordered_map<std::string, std::set<std::string>> neighbours;
    for (const Edge& e : net->edges()) {
      const std::string a = textOf(e.data().get("from")), b = textOf(e.data().get("to"));
      // Loops and edges that end at an inactive node give nobody a neighbour.
      if (a == b || !activeIds.contains(a) || !activeIds.contains(b)) continue;
      // Edges count in both directions, and the sets keep parallel edges from counting twice: A to
      // B together with B to A is one neighbour each.
      neighbours[a].insert(b);
      neighbours[b].insert(a);
    }
    // The ends of a path are left once or entered once, so they are excused from the count. In a
    // round tour the same two parameters excuse nobody.
    std::set<std::string> exempt;
    if (tour == "path")
      for (const char* key : {"startNode", "endNode"})
        if (const Json e = P.get(key); !e.isNull()) exempt.insert(textOf(e));
    std::vector<Node> flagged;
    // The lookup creates an empty set for a node without usable edges, which gives it the size 0
    // and flags it.
    for (const Node& n : active)
      if (!exempt.contains(n.id()) && neighbours[n.id()].size() < 2) flagged.push_back(n);
    // Two active nodes can have at most one neighbour each, so the check would flag every such
    // tour; it starts at three.
    if (active.size() > 2 && !flagged.empty()) add("ui.check.oneNeighbour", arg("nodes", names(strings_, flagged)));
  }

  // 10: costs need a rate in the matrix settings in force for the problem: the
  // scenario's, with the problem's own laid over them (an explicit null there
  // clears the scenario's rate). A rate of 0 is none, as the backend reads it.
  if (const Json mode = P.get("matrixMode"); mode.isString() && mode.asString() == "costs") {
    // A missing or non-object matrix entry is treated as empty settings, so the lookups below need
    // no further tests.
    const auto settings = [](const Json* m) { return m && m->isObject() ? m->asObject() : JsonObject(); };
    const JsonObject scenarioMatrix = settings(scenario_.data().find("matrix"));
    const JsonObject ownMatrix = settings(problem->data().find("matrix"));
    const auto hasRate = [&](std::string_view key) {
      const Json* own = ownMatrix.find(key);
      const Json rate = own ? *own : scenarioMatrix.get(key);
      return rate.isNumber() && rate.asNumber() != 0;
    };
    if (!hasRate("costPerKm") && !hasRate("costPerHour")) add("ui.check.costRates");
  }

  // 11: node parameters name active nodes.
  for (const FieldSpec* f : spec->visibleParameters(P)) {
    if (f->kind != FieldKind::node) continue;
    const Json value = P.get(f->key);
    // An unset parameter is no finding here; only a value that names a node is looked up.
    if (value.isNull() || (value.isString() && value.asString().empty())) continue;
    const std::string id = textOf(value);
    auto found = v.nodeIndex().find(id);
    // An unknown id and an inactive node lead to the same sentence. The index holds positions in
    // nodes, so both must come from the same view.
    if (found == v.nodeIndex().end() || !nodes[found->second].active()) {
      JsonObject args;
      args.set("field", strings_.call(f->label()));
      args.set("node", id);
      add("ui.check.nodeParam", args);
    }
  }

  // 12: a covering radius below the one the farthest customer needs.
  if (type == "scp" && P.get("radius").isNumber())
    if (const auto min = minRadius()) {
      // minRadius() is empty until the radius is known, and the check is skipped until then. An
      // equal radius passes.
      if (P.get("radius").asNumber() < min->asNumber()) {
        const JsonObject answer = *coveringRadius();
        const Json unit = answer.get("unit");
        const Json customer = answer.get("customer");
        JsonObject args;
        args.set("min", valueText(min->asNumber(),
                                  unit.isString() ? std::optional<std::string>(unit.asString()) : std::nullopt));
        args.set("customer", customer.isNull() ? std::string() : textOf(customer));
        add("ui.check.radius", args);
      }
    }

  // 13: opening costs that are all 0 (a missing or non-numeric cost counts as 0).
  if (type == "scp" || type == "mcp") {
    // Left unset, the switch counts as on for mcp and off for scp.
    const Json use = P.get("useFixedCosts");
    const bool used = use.isNull() ? type == "mcp" : isOn(P, "useFixedCosts");
    if (used && firstRole()) {
      const auto candidates = activeOf(*firstRole());
      const bool allZero = std::all_of(candidates.begin(), candidates.end(), [](const Node& n) {
        const Json c = n["fixedCost"];
        return !c.isNumber() || c.asNumber() == 0;
      });
      // all_of is true for an empty list, so without the first test a problem with no candidates
      // would also be told its costs are 0.
      if (!candidates.empty() && allZero) add("ui.check.openingCosts");
    }
  }

  // 14, 15: capacities and the number of locations.
  const auto p = integerOf(P.get("p"));
  const bool discrete = !spec->roles.empty() && spec->roles.front().role == "candidate";
  if (spec->group == ModuleGroup::location && isOn(P, "isCapacitated")) {
    const double total = totalDemand();
    if (discrete) {
      std::vector<double> capacities;
      for (const Node& n : activeOf(*firstRole())) {
        const Json c = n["capacity"];
        // A capacity that is missing or not a number is unlimited. One such candidate among those
        // summed makes the sum infinite, which covers any demand.
        capacities.push_back(c.isNumber() ? c.asNumber() : std::numeric_limits<double>::infinity());
      }
      // Largest first, so the sum below is the most that k locations can offer. With 10, 20, 30
      // and p = 2 it is 50; a demand of 60 then fails for every choice of two.
      std::sort(capacities.begin(), capacities.end(), std::greater<>());
      // A negative p (refused by the parameter check) counts as no location.
      const std::size_t k = p ? static_cast<std::size_t>(std::max<std::int64_t>(0, *p)) : capacities.size();
      double sum = 0;
      // Stops at the number of candidates when p is larger; that excess is reported separately
      // below. Without p all candidates are summed.
      for (std::size_t i = 0; i < k && i < capacities.size(); ++i) sum += capacities[i];
      if (sum < total) {
        JsonObject args;
        args.set("sum", strings_.number(sum));
        args.set("total", strings_.number(total));
        add("ui.check.capacities", args);
      }
    } else if (const Json c = P.get("capacities"); c.isNumber()) {
      const auto min = minCapacity();
      if (min && c.asNumber() < static_cast<double>(*min)) {
        JsonObject args;
        args.set("min", strings_.number(static_cast<double>(*min)));
        args.set("total", strings_.number(total));
        add("ui.check.capacityPerLocation", args);
      }
    }
  }
  if (spec->group == ModuleGroup::location && p && discrete) {
    // Signed on purpose of the comparison: against an unsigned size, a p of -1 would turn into a
    // huge number and be reported as too many.
    const auto count = static_cast<std::int64_t>(activeOf(*firstRole()).size());
    if (count < *p) {
      JsonObject args;
      args.set("p", *p);
      args.set("n", count);
      add("ui.check.tooManyLocations", args);
    }
  }

  // 16: pickups deliver to delivery nodes.
  if (spec->id == "pdp" && spec->roles.size() >= 2) {
    // Relies on the order of the module's role list: pickups are the second role and deliveries
    // the last.
    const std::string deliveryRole = spec->nodeRole(spec->roles.back(), P);
    std::vector<Node> wrong;
    for (const Node& n : activeOf(spec->nodeRole(spec->roles[1], P))) {
      const Json to = n.data().get("deliveryTo");
      if (to.isNull()) continue;
      auto found = v.nodeIndex().find(textOf(to));
      // Only the role of the target is tested, so an inactive delivery node is accepted, while an
      // unknown id or a node of another role is not.
      if (found == v.nodeIndex().end() || !nodes[found->second].hasRole(deliveryRole)) wrong.push_back(n);
    }
    if (!wrong.empty()) add("ui.check.deliveryTo", arg("nodes", names(strings_, wrong)));
  }

  // 17: every active role has nodes and their values.
  bool first = true;
  for (const RoleSpec* r : spec->activeRoles(P)) {
    const std::string role = spec->nodeRole(*r, P);
    const auto members = activeOf(role);
    // Cleared before the possible continue, so the check for several roles belongs to the first
    // active role alone. If that role has no nodes, it is skipped altogether.
    const bool isFirst = first;
    first = false;
    if (members.empty()) {
      add("ui.check.noNodes", arg("role", strings_.call("role." + role + ".plural")));
      continue;
    }
    if (isFirst && !combinedRoles()) {
      std::vector<Node> several;
      for (const Node& n : active) {
        int count = 0;
        for (const std::string& pr : v.problemRoles) count += n.hasRole(pr) ? 1 : 0;
        if (count > 1) several.push_back(n);
      }
      if (!several.empty()) add("ui.check.multipleRoles", arg("nodes", names(strings_, several)));
    }
    for (const FieldSpec& f : r->fields) {
      if (!f.isVisible(P)) continue;
      std::vector<Node> missing, wrong;
      for (const Node& n : members) {
        Json value = n[f.key];
        // A null value is missing only if the field is required and has no default. Otherwise the
        // default stands in and is validated like an entered value, unless it is null too. Empty
        // text is not null, so it ends up as wrong rather than missing.
        if (value.isNull()) {
          if (f.required && f.defaultValue.isNull()) missing.push_back(n);
          value = f.defaultValue;
        }
        if (!value.isNull() && f.validate(value)) wrong.push_back(n);
      }
      const std::string label = strings_.call(f.label());
      // A node appears in at most one of the two lists for a field, because a missing value leaves
      // nothing to validate.
      if (!missing.empty()) {
        JsonObject args;
        args.set("field", label);
        args.set("nodes", names(strings_, missing));
        add("ui.check.missing", args);
      }
      if (!wrong.empty()) {
        JsonObject args;
        args.set("field", label);
        args.set("nodes", names(strings_, wrong));
        add("ui.check.wrong", args);
      }
    }
  }
  return out;
}

}  // namespace app
