/*
 * Turns the current problem and node filter into table columns, and a node into one text per
 * column. The vector from nodeColumns has to be handed to both nodeHeadings and nodeCells, whose
 * results match by position: name first, roles only when there are no value columns, then the
 * values, coordinates last. No state is kept between calls, so columns made before a change of
 * problem or filter have to be made again.
 */
#include "app/ui/data_panel/node_table_model.h"

#include "app/modules/modules.h"

namespace app {

namespace {

// True when a per-commodity table is narrowed to one commodity. The heading and the cell both ask
// this, so a singular heading stands above a single number.
bool chosenCommodity(const AppState& state) {
  const ModuleSpec* m = state.spec();
  return m && m->usesCommodities && state.solutionPart.has_value();
}

std::string singularLabel(const AppState& state, const NodeColumn& c) {
  if (c.field && c.field->kind == FieldKind::commodities && chosenCommodity(state)) {
    if (c.field->key == "supplies") return state.strings().call("field.supply");
    if (c.field->key == "demands") return state.strings().call("field.demand");
    if (c.field->key == "capacityFactors") return state.strings().call("field.capacityFactor");
    return c.label;
  }
  return withoutUnit(c.label);
}

// The condition covers both tests before the ?: an empty role or a time window gives 3, since two
// clock times need more room, and the rest 2.
int flexOf(const NodeColumn& c) {
  return c.role.empty() || (c.field && c.field->kind == FieldKind::timeWindow) ? 3 : 2;
}

std::string roleValue(const AppState& state, const Node& node, const NodeColumn& column) {
  if (column.role.empty()) {
    const ModuleSpec* m = state.spec();
    if (!m) return {};
    for (const auto& [field, text] : state.nodeData(node)) {
      if (field->kind != FieldKind::timeWindow) continue;
      // Windows that are some role's main field have a column of their own, so the first other
      // window is shown. Fields are compared by address, not by key.
      bool main = false;
      for (const RoleSpec& r : m->roles) main = main || r.mainField() == field;
      if (!main) return text;
    }
    return {};
  }
  if (!state.playsRole(node, column.role)) return {};
  if (!column.field) return "✓";
  const FieldSpec& f = *column.field;
  if (f.derived || f.kind == FieldKind::node) return state.nodeFieldText(node, f).value_or("");
  Json value = node[f.key];
  if (value.isNull()) value = f.defaultValue;
  if (f.kind == FieldKind::commodities && chosenCommodity(state)) {
    // With "G1" chosen, {"G1": 5} shows 5; a table without a number for G1, or a value that is no
    // table, leaves the cell empty.
    const Json entry = value.isObject() ? value.asObject().get(*state.solutionPart) : Json();
    return entry.isNumber() ? state.strings().number(entry.asNumber()) : std::string();
  }
  if (f.kind == FieldKind::timeWindow && value.isArray()) {
    const JsonArray tw = value.asArray();
    // A missing or non-numeric bound becomes none instead of an access past the end: [480] gives
    // 480 and none.
    const auto side = [&](std::size_t i) {
      return i < tw.size() && tw[i].isNumber() ? std::optional<double>(tw[i].asNumber()) : std::nullopt;
    };
    const Clock clock = state.clock();
    return clock.format(side(0)) + " – " + clock.format(side(1));
  }
  return state.fieldText(value).value_or("");
}

}  // namespace

// Cuts from the first opening to the last closing parenthesis, with the blanks before it, and
// keeps what follows: "Time (h) left" gives "Time left". Labels without a pair in that order come
// back unchanged.
std::string withoutUnit(const std::string& label) {
  const auto open = label.find('(');
  const auto close = label.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return label;
  auto start = open;
  while (start > 0 && (label[start - 1] == ' ' || label[start - 1] == '\t')) --start;
  return label.substr(0, start) + label.substr(close + 1);
}

std::vector<NodeColumn> nodeColumns(const AppState& state) {
  std::vector<NodeColumn> out;
  const ModuleSpec* m = state.spec();
  if (!m) return out;
  const JsonObject parameters = state.parameters();
  const Strings& strings = state.strings();
  const auto active = m->activeRoles(parameters);
  if (!state.nodeFilter) {
    // All roles share one extra column for windows that are not their main field.
    bool extraWindow = false;
    for (const RoleSpec* r : active) {
      const FieldSpec* main = r->mainField();
      NodeColumn c{main, strings.call(main ? main->label() : "role." + r->role), m->nodeRole(*r, parameters)};
      out.push_back(c);
      // This role's window is already shown, so its further fields do not ask for the extra
      // column.
      if (main && main->kind == FieldKind::timeWindow) continue;
      for (const FieldSpec& f : r->fields)
        if (f.kind == FieldKind::timeWindow && f.isVisible(parameters)) extraWindow = true;
    }
    if (extraWindow) out.push_back({nullptr, strings.call("ui.col.timeWindow"), ""});
    return out;
  }
  for (const RoleSpec* r : active) {
    // Several active roles can map to the filtered node role; their fields then follow one
    // another.
    if (m->nodeRole(*r, parameters) != *state.nodeFilter) continue;
    for (const FieldSpec& f : r->fields)
      if (f.isVisible(parameters) && f.kind != FieldKind::boolean)
        out.push_back({&f, strings.call(f.label()), *state.nodeFilter});
  }
  return out;
}

std::vector<TableHeading> nodeHeadings(const AppState& state, const std::vector<NodeColumn>& columns) {
  const Strings& s = state.strings();
  std::vector<TableHeading> out{{s.call("ui.col.name"), 4, false}};
  if (columns.empty()) out.push_back({s.call("ui.col.roles"), 2, false});
  for (const NodeColumn& c : columns) out.push_back({singularLabel(state, c), flexOf(c), true});
  out.push_back({s.call("ui.col.coords"), 3, false});
  return out;
}

std::vector<std::string> nodeCells(const AppState& state, const Node& node, const std::vector<NodeColumn>& columns) {
  const Strings& s = state.strings();
  std::vector<std::string> out{node.name()};
  if (columns.empty()) {
    std::string roles;
    for (const std::string& r : node.roles()) roles += (roles.empty() ? "" : ", ") + s.call("role." + r);
    out.push_back(roles);
  }
  for (const NodeColumn& c : columns) out.push_back(roleValue(state, node, c));
  out.push_back(coordinatesText(s, node.position(), 4));
  return out;
}

std::string coordinatesText(const Strings& strings, GeoPoint position, int decimals) {
  return strings.fixed(position.lat, decimals) + " / " + strings.fixed(position.lon, decimals);
}

}  // namespace app
