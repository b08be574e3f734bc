/*
 * Turns the results of a location problem into a table of locations, a table of assignments and a
 * note on receivers that no location serves. One pass over the results decides which optional
 * columns appear, and header and rows then follow the same decisions in the same order. Location
 * rows are built at once; assignment rows are built on request by a callback that owns its data
 * but reads names and highlights from the app state, so the state must outlive the view. A
 * separate action turns open locations into suppliers and words the outcome.
 */
#include "app/ui/solution_tab/locations_view.h"

#include <algorithm>
#include <memory>
#include <set>

#include "app/app_state.h"

namespace app {

namespace {

// A missing key and a value of another type both give an empty object, so callers can loop over
// the result without a check.
JsonObject objectIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isObject() ? v->asObject() : JsonObject();
}

// A location's "open" value, 1 when it has none.
double openOf(const JsonObject& entry) {
  // A flag that is not a number counts as 1 too.
  const Json v = entry.get("open");
  return v.isNumber() ? v.asNumber() : 1;
}

// The receivers are the last role in the module's list, resolved with the problem's parameters. An
// empty result means that no receivers can be told, and the caller then looks for no unserved
// nodes.
std::string receivingRole(AppState& state) {
  const ModuleSpec* spec = state.spec();
  const auto problem = state.problem();
  if (!spec || spec->roles.empty() || !problem) return "";
  const JsonObject parameters = problem->data().get("parameters").isObject() ? problem->parameters() : JsonObject();
  return spec->nodeRole(spec->roles.back(), parameters);
}

}  // namespace

// Without stored results the view stays empty: neither table gets even a header.
LocationsView locationsView(AppState& state) {
  LocationsView view;
  const Strings& s = state.strings();
  const auto shown = state.solution();
  const auto results = shown ? shown->results() : std::nullopt;
  if (!results) return view;
  const JsonObject nodes = objectIn(*results, "nodes");
  const Json unit = shown->solution.get("valueUnit");
  const std::string valueUnit = unit.isString() ? unit.asString() : "";
  const auto problem = state.problem();
  const std::string type = problem ? problem->type() : "";
  const bool weighted = state.objectiveWeighted();

  // One entry with a capacity or a fixed cost is enough to give the whole table that column; the
  // other rows then leave it blank. An entry that is no object is kept as an empty one, so its
  // location is still listed.
  std::vector<std::pair<std::string, JsonObject>> order;
  bool capacities = false, openingCosts = false;
  for (const auto& [id, entry] : nodes) {
    const JsonObject e = entry.isObject() ? entry.asObject() : JsonObject();
    capacities = capacities || e.contains("capacity");
    openingCosts = openingCosts || e.contains("fixedCost");
    order.emplace_back(id, e);
  }
  // Open locations come first, and the stable partition keeps the given order within both groups:
  // W1 open, W2 closed and W3 without a flag become W1, W3, W2.
  std::stable_partition(order.begin(), order.end(), [](const auto& l) { return openOf(l.second) == 1; });
  std::map<std::string, GeoPoint> found;
  for (const auto& [id, position] : state.foundLocations()) found.emplace(id, position);

  // Locations.
  std::vector<std::string> header{s.call("ui.sol.location"), s.call("ui.sol.status"), s.call("ui.sol.customers"),
                                  s.call("ui.sol.amount")};
  // The optional cells of each row below are pushed under the same conditions and in the same
  // order as these headings. Changing one side alone would shift the cells.
  if (capacities) header.insert(header.end(), {s.call("field.capacity"), s.call("ui.sol.utilization")});
  if (openingCosts) header.push_back(s.call("field.openingCost"));
  if (!found.empty()) header.push_back(s.call("ui.col.coords"));
  view.locations.rows.push_back(solutionRow(
      std::move(header), 2, [&state] { state.clearHighlights(); }, true));
  for (const auto& [id, e] : order) {
    const bool open = openOf(e) == 1;
    view.toSuppliers = view.toSuppliers || open;
    std::vector<std::string> t{state.nameOf(id), s.call(open ? "ui.sol.isOpen" : "ui.sol.isClosed")};
    // An open location without figures reads 0, whereas a closed one gets two blanks to keep the
    // columns aligned.
    if (open) {
      const Json assigned = e.get("nrOfAssigned");
      t.push_back(assigned.isNull() ? "0" : cells::plain(assigned));
      t.push_back(cells::amount(s, e.get("load"), "0"));
    } else {
      t.insert(t.end(), {"", ""});
    }
    if (capacities) {
      t.push_back(cells::amount(s, e.get("capacity")));
      t.push_back(cells::percent(s, e.get("utilization")));
    }
    if (openingCosts) {
      const auto cost = cells::numberOf(e.get("fixedCost"));
      t.push_back(cost ? s.fixed(*cost, 2) + " €" : std::string());
    }
    if (!found.empty()) {
      const auto f = found.find(id);
      t.push_back(f == found.end() ? std::string() : s.fixed(f->second.lat, 5) + " / " + s.fixed(f->second.lon, 5));
    }
    // The tap handler is called after this function has returned, when the list that id refers to
    // is gone, so it takes its own copy.
    const std::string key = id;
    view.locations.rows.push_back(solutionRow(
        std::move(t), 2, [&state, key] { state.highlightNode(key); }, false, state.highlightedNode == id));
  }
  view.adopt = !found.empty();

  // Assignments.
  const std::vector<JsonObject> list = state.connections();
  const bool shares = std::any_of(list.begin(), list.end(), [](const JsonObject& c) { return c.contains("share"); });
  const bool costs = std::any_of(list.begin(), list.end(), [](const JsonObject& c) { return c.contains("costs"); });
  // Weighted figures are no plain costs and are headed as a rating, even for type wlp or the unit
  // "costs".
  const std::string costKey = (valueUnit == "costs" || type == "wlp") && !weighted ? "ui.sol.costs" : "ui.sol.rating";
  const std::string valueKey = valueUnit == "costs"                ? "result.rate"
                               : valueUnit == state.clock().unit() ? "ui.sol.travelTime"
                                                                   : "ui.sol.value";
  // Receivers with at least one assignment, whatever amount it carries.
  std::set<std::string> served;
  for (const JsonObject& c : list) served.insert(cells::plain(c.get("to")));
  const std::string role = receivingRole(state);
  std::vector<Node> unserved;
  // Inactive nodes are passed over, so a receiver that is switched off is not reported as
  // unserved.
  if (!role.empty())
    for (const Node& n : state.scenario().nodes()) {
      const auto roles = n.roles();
      if (n.active() && std::find(roles.begin(), roles.end(), role) != roles.end() && !served.contains(n.id()))
        unserved.push_back(n);
    }
  // Types scp and mcp show the column even when everybody is served; other types only when someone
  // is not.
  const bool servedColumn = type == "scp" || type == "mcp" || !unserved.empty();

  header = {s.call("ui.sol.location"), s.call("role.customer"), s.call("ui.sol.amount")};
  if (shares) header.push_back(s.call("ui.sol.share"));
  header.push_back(s.call(valueKey));
  if (costs) header.push_back(s.call(costKey));
  if (servedColumn) header.push_back(s.call("ui.sol.served"));
  view.assignments.rows.push_back(solutionRow(
      std::move(header), 2, [&state] { state.clearHighlights(); }, true));
  // The assignments' rows are made when the table asks for them; the rows of
  // the unserved nodes follow them.
  struct UnservedRow {
    std::string id, name;
  };
  // The callback holds this block through a shared pointer, so copies of the view share one set of
  // rows and none depends on the locals of this function.
  struct Rows {
    std::vector<JsonObject> assignments;
    std::vector<UnservedRow> unserved;
  };
  auto rows = std::make_shared<Rows>();
  rows->assignments = list;
  for (const Node& n : unserved) rows->unserved.push_back({n.id(), n.name()});
  view.assignments.laterCount = static_cast<int>(rows->assignments.size() + rows->unserved.size());
  // The index leaves out the header and must be below laterCount. Assignments come first: with
  // three of them and one unserved node, 0 to 2 are assignments and 3 is the node.
  view.assignments.later = [&state, rows, shares, costs, weighted, servedColumn](int i) {
    const Strings& s = state.strings();
    const auto n = static_cast<std::size_t>(i);
    if (n >= rows->assignments.size()) {
      const UnservedRow& u = rows->unserved[n - rows->assignments.size()];
      // The blanks stand for share, value and costs. The final "no" needs no check of
      // servedColumn, because an unserved node always switches that column on.
      std::vector<std::string> t{"\u2013", u.name, "0"};
      if (shares) t.emplace_back();
      t.emplace_back();
      if (costs) t.emplace_back();
      t.push_back(s.call("ui.export.no"));
      return solutionRow(
          std::move(t), 2, [&state, id = u.id] { state.selectNode(id, true); }, false, state.selectedNode == u.id);
    }
    const JsonObject& c = rows->assignments[n];
    const std::string from = cells::plain(c.get("from")), to = cells::plain(c.get("to"));
    std::vector<std::string> t{state.nameOf(from), state.nameOf(to), cells::amount(s, c.get("flow"), "0")};
    if (shares) t.push_back(cells::percent(s, c.get("share")));
    const auto value = cells::numberOf(c.get("value"));
    t.push_back(value ? money(state, *value) : std::string());
    if (costs) {
      const auto cost = cells::numberOf(c.get("costs"));
      // Weighted costs are shown with two decimals and no unit, so 96.5 reads 96.50; others are
      // formatted as money or time by the shared helper.
      t.push_back(!cost ? std::string() : weighted ? s.fixed(*cost, 2) : money(state, *cost));
    }
    if (servedColumn) t.push_back(s.call("ui.export.yes"));
    // The row index doubles as the connection index that selectFlow gets, so the assignments must
    // keep the order of state.connections(). A highlighted node marks every assignment it starts
    // or ends.
    const bool selected = state.highlightedFlow == i ||
                          (state.highlightedNode && (*state.highlightedNode == from || *state.highlightedNode == to));
    return solutionRow(
        std::move(t), 2, [&state, i] { state.selectFlow(i); }, false, selected);
  };
  std::string names;
  for (const Node& n : unserved) names += (names.empty() ? "" : ", ") + n.name();
  if (!unserved.empty()) {
    JsonObject args;
    args.set("nodes", names);
    view.uncovered = s.call("ui.sol.uncovered", args);
  }
  return view;
}

// The scenario is changed first, since the note needs the number of locations that were really
// changed.
std::string makeSuppliers(AppState& state) {
  const int changed = state.openLocationsToSuppliers();
  JsonObject args;
  args.set("n", static_cast<std::int64_t>(changed));
  return state.strings().call("ui.sol.toSuppliersDone", args);
}

}  // namespace app
