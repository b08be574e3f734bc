// How the stored solution of the chosen problem reads: its kind and units, the
// locations it opens or finds, the customers it serves, flow splits and rates,
// and its analysis per node.
#include "app/app_state_logic.h"
#include "app/model/clock.h"

namespace app {

using namespace logic;

namespace {

// A missing key and a value of another type both give an empty object, so calls can be nested
// along a path without a check at each step.
JsonObject objectIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isObject() ? v->asObject() : JsonObject();
}

// The unit the solution states for its values; none without a solution or when the entry is not a
// string.
std::optional<std::string> valueUnitOf(const SolutionState* s) {
  if (!s) return std::nullopt;
  const Json u = s->solution.get("valueUnit");
  return u.isString() ? std::optional<std::string>(u.asString()) : std::nullopt;
}

// The name of a commodity or mode record with that id, else the id.
std::string partName(const JsonArray& first, const JsonArray& second, const std::string& id) {
  // The first list wins when both hold the id. Ids are compared as text, and entries that are no
  // objects are passed over.
  for (const JsonArray* list : {&first, &second})
    for (const Json& r : *list)
      if (r.isObject() && textOf(r.asObject().get("id")) == id) return Scenario::recordName(r.asObject());
  // No record has this id, for example because it was deleted after the solve; the id itself is
  // still readable.
  return id;
}

}  // namespace

// True when a solution is stored for the chosen problem but shown() does not offer it. problem()
// is tested first, as problemName is dereferenced next.
bool AppState::solutionHidden() { return problem() && solutions.contains(*problemName) && !shown(); }

// Prefers the parameters saved with the solution, so that it is read with the values it was solved
// with even if the problem has been edited since. Without them the present parameters of the
// problem are used, and without a problem an empty object.
JsonObject AppState::solutionParameters() {
  if (const SolutionState* s = shown()) {
    const JsonObject params = objectIn(objectIn(s->solution, "problem"), "parameters");
    // Tests for the key and not for an empty object: parameters saved as empty are an answer too
    // and must not be replaced by the present ones.
    if (objectIn(s->solution, "problem").contains("parameters")) return params;
  }
  if (auto p = problem()) return parametersOf(*p);
  return JsonObject();
}

// The key alone decides, so a result with an empty list of routes is still a route solution.
bool AppState::isRoute() {
  const SolutionState* s = shown();
  return s && objectIn(s->solution, "results").contains("routes");
}

bool AppState::isTransport() const {
  const ModuleSpec* m = views().spec;
  return m && (m->id == "tpp" || (m->group == ModuleGroup::network && m->id != "shortestpath"));
}

bool AppState::valuesAreTimes() {
  const auto unit = valueUnitOf(shown());
  return unit && isTimeUnit(*unit);
}

// Read from the presence of totalContribution in the summary; its value, even 0, plays no part.
bool AppState::ratesAreContributions() {
  const SolutionState* s = shown();
  return s && objectIn(objectIn(s->solution, "results"), "summary").contains("totalContribution");
}

// The labels of the rate and of its total. Both come from the same test, so a contribution rate is
// never paired with the label for costs.
std::pair<std::string, std::string> AppState::rateLabels() {
  if (ratesAreContributions()) return {strings_.call("result.contributionRate"), strings_.call("ui.sol.contribution")};
  return {strings_.call("result.rate"), strings_.call("ui.sol.costs")};
}

// Tells whether demand or cost factors weigh the objective. The module's parameters are asked
// first; for the two median modules, one active customer with a cost factor other than 1 is
// enough. A factor of 2 gives true, while 1 or a missing factor does not.
bool AppState::objectiveWeighted() {
  const ModuleSpec* m = spec();
  if (!m) return false;
  // isDemandWeighted can throw on a parameter of the wrong type. The exception ends here, so the
  // test of the cost factors below still takes place.
  try {
    if (isDemandWeighted(*m, solutionParameters())) return true;
  } catch (const JsonTypeError&) {
    // A flag that is no truth value weighs nothing.
  }
  if (m->id != "pmedian" && m->id != "contpmedian") return false;
  for (const Node& n : views().nodes) {
    if (!n.active() || !n.hasRole("customer")) continue;
    const Json f = n["costFactor"];
    if (f.isNumber() && f.asNumber() != 1) return true;
  }
  return false;
}

std::vector<JsonObject> AppState::solutionParts() const {
  std::vector<JsonObject> out;
  const ModuleSpec* m = views().spec;
  if (!m || (!m->usesCommodities && !m->usesModes)) return out;
  // Commodities go first: a module that uses both gets its parts from them and not from the modes.
  for (const Json& r : recordsOf(scenario_, m->usesCommodities ? "commodities" : "modes"))
    if (r.isObject()) out.push_back(r.asObject());
  return out;
}

// The places a solution has come up with itself: entries under results.nodes whose id no scenario
// node has. Entries without exactly two numeric coordinates are left out, so callers can use each
// position as it is.
std::vector<std::pair<std::string, GeoPoint>> AppState::foundLocations() {
  std::vector<std::pair<std::string, GeoPoint>> out;
  const SolutionState* s = shown();
  if (!s) return out;
  const ViewCache& v = views();
  for (const auto& [id, entry] : objectIn(objectIn(s->solution, "results"), "nodes")) {
    if (!entry.isObject() || v.nodeIndex().contains(id)) continue;
    const Json c = entry.asObject().get("coordinates");
    if (!c.isArray() || c.asArray().size() != 2) continue;
    const JsonArray pos = c.asArray();
    if (!pos[0].isNumber() || !pos[1].isNumber()) continue;
    out.emplace_back(id, GeoPoint{pos[0].asNumber(), pos[1].asNumber()});
  }
  return out;
}

// Lists the entries that say something about being open. An entry without "open" is left out,
// while one with any value other than the number 1 is listed as closed: 0 and also the JSON value
// true give false.
std::vector<std::pair<std::string, bool>> AppState::openNodes() {
  std::vector<std::pair<std::string, bool>> out;
  const SolutionState* s = shown();
  if (!s) return out;
  for (const auto& [id, entry] : objectIn(objectIn(s->solution, "results"), "nodes")) {
    if (!entry.isObject() || !entry.asObject().contains("open")) continue;
    const Json open = entry.asObject().get("open");
    out.emplace_back(id, open.isNumber() && open.asNumber() == 1);
  }
  return out;
}

// Tells whether the shown solution serves a customer; none if the question does not apply to the
// node or the solution. The first call works out a code for every node: 0 for a node without the
// demand role, 1 for one not served, 2 for one served. With customers C1 and C2, supplier S1 and
// an assignment to C1 only, C1 gives true, C2 false and S1 none.
std::optional<bool> AppState::customerServed(const std::string& id) {
  const auto a = answers();
  const ViewCache& v = views();
  if (!a->served) {
    // Set to an empty list before the conditions are tested. If they fail, the empty list stays as
    // the remembered answer "does not apply" and they are not tested again for each node.
    a->served.emplace();
    const SolutionState* s = shown();
    const Json* results = s ? s->solution.find("results") : nullptr;
    if (v.spec && v.spec->group == ModuleGroup::location && !v.spec->roles.empty() && results && results->isObject() &&
        results->asObject().contains("assignments")) {
      // The served ids are built once per results map (its identity, not its
      // address) and solution part.
      const JsonObject map = results->asObject();
      // The part belongs to the key because connectionsOf picks connections by it: the same
      // results give other served ids for another commodity. Both halves of the key are renewed
      // together with the set.
      if (!servedResults_ || !servedResults_->sameAs(map) || servedPart_ != solutionPart) {
        servedNodes_.clear();
        for (const JsonObject& c : SolutionAnalysis::connectionsOf(map, solutionPart))
          servedNodes_.insert(textOf(c.get("to")));
        servedResults_ = map;
        servedPart_ = solutionPart;
      }
      a->served->reserve(v.nodes.size());
      for (const Node& n : v.nodes)
        a->served->push_back(!n.hasRole(v.demandRole) ? 0 : servedNodes_.contains(n.id()) ? 2 : 1);
    }
  }
  if (a->served->empty()) return std::nullopt;
  const auto found = v.nodeIndex().find(id);
  // Guards the access below: an unknown id, or an index beyond the list of codes, gives no answer.
  if (found == v.nodeIndex().end() || found->second >= a->served->size()) return std::nullopt;
  const signed char served = (*a->served)[found->second];
  return served == 0 ? std::nullopt : std::optional<bool>(served == 2);
}

// Follows the order of the scenario's nodes, and drops network ids that belong to no node.
std::vector<std::string> AppState::networkNodeIds() const {
  std::vector<std::string> out;
  const ViewCache& v = views();
  if (v.networkIds.empty()) return out;
  for (const Node& n : v.nodes)
    if (v.networkIds.contains(n.id())) out.push_back(n.id());
  return out;
}

// The analysis is kept with the other answers, so analyse() runs only when they do not hold one
// yet.
std::optional<SolutionAnalysis> AppState::analysis() {
  const auto a = answers();
  if (!a->analysis) a->analysis = analyse();
  return *a->analysis;
}

// Chooses between two kinds of analysis by the group of the module. Without a shown solution the
// results are none, and the analysis is still asked for with the scenario and parameters.
std::optional<SolutionAnalysis> AppState::analyse() {
  const ViewCache& v = views();
  const SolutionState* s = shown();
  const std::optional<JsonObject> results = s ? s->results() : std::nullopt;
  if (v.spec && v.spec->group == ModuleGroup::location) {
    // Found locations have no record in the scenario, so each gets a node made up here, with the
    // role of a candidate. These nodes are handed to the analysis and never added to the scenario.
    std::map<std::string, Node> found;
    for (const auto& [id, position] : foundLocations()) {
      JsonObject record;
      record.set("id", id);
      record.set("name", nameOf(id));
      JsonArray coordinates;
      coordinates.push(position.lat);
      coordinates.push(position.lon);
      record.set("coordinates", coordinates);
      JsonArray roles;
      roles.push("candidate");
      record.set("roles", roles);
      // A named empty variant: GCC 12 at -O2 misreads a temporary one here as used
      // uninitialised.
      const VariantId noVariant;
      found.emplace(id, Node(record, noVariant));
    }
    return SolutionAnalysis::ofLocations(scenario_, v.spec, v.parameters, results, found);
  }
  // The nodes are limited to those of the network only if the module requires one; otherwise an
  // empty list is passed. The chosen part counts only if the module uses commodities, so a chosen
  // mode is not taken for a commodity.
  const bool required = v.spec && v.spec->networkUse == NetworkUse::required;
  const bool commodities = v.spec && v.spec->usesCommodities;
  return SolutionAnalysis::of(scenario_, v.spec, v.parameters, results,
                              required ? networkNodeIds() : std::vector<std::string>(),
                              commodities ? solutionPart : std::nullopt);
}

// Writes the amounts of a record per commodity and per mode as one line, each with its name,
// parted by dots. Amounts that are not numbers appear as their text.
std::string AppState::split(const JsonObject& record) const {
  const JsonArray commodities = recordsOf(scenario_, "commodities"), modes = recordsOf(scenario_, "modes");
  // Each map is looked up in its own list, with an empty second one, so a mode that shares its id
  // with a commodity does not get the commodity's name.
  const auto part = [&](std::string_view key, const JsonArray& names) {
    std::string out;
    for (const auto& [id, amount] : objectIn(record, key)) {
      if (!out.empty()) out += " · ";
      out += partName(names, JsonArray(), id) + " " +
             (amount.isNumber() ? strings_.number(amount.asNumber(), 2) : textOf(amount));
    }
    return out;
  };
  const std::string a = part("flows", commodities), b = part("modes", modes);
  // If either half is empty, joining them plainly avoids a separator with nothing beside it; if
  // both are, the result is empty.
  if (a.empty() || b.empty()) return a + b;
  return a + " · " + b;
}

// Unlike in split(), one map holds the rates of commodities and modes alike, so both lists are
// searched, commodities first. Numbers appear as times when the solution's unit is one, else with
// two fixed decimals.
std::string AppState::rates(const JsonObject& record) {
  const JsonArray commodities = recordsOf(scenario_, "commodities"), modes = recordsOf(scenario_, "modes");
  const bool times = valuesAreTimes();
  std::string out;
  for (const auto& [id, rate] : objectIn(record, "rates")) {
    if (!out.empty()) out += " · ";
    std::string value;
    if (rate.isNumber())
      value = times ? valueText(rate.asNumber()) : strings_.fixed(rate.asNumber(), 2);
    else
      value = textOf(rate);
    out += partName(commodities, modes, id) + " " + value;
  }
  return out;
}

// Wide is no flag of its own but follows from the split ratio; a ratio of exactly 0.31 still
// counts.
bool AppState::wideData() const { return splitRatio <= 0.31; }

}  // namespace app
