/*
 * Turns a network's edges into table text, headings and one row of cells per edge, and finds the
 * ends for a new edge. Headings and cells are both built from a field list that the caller passes
 * in; it must be the same list in the same order, or values land under the wrong heading. For a
 * new edge, candidate ends are only proposed here, and AppState::addEdge decides on each pair.
 */
#include "app/ui/data_panel/edge_table_model.h"

#include <set>

namespace app {

std::string edgeHeaderArrow(const Network& network) {
  std::set<std::string> arrows;
  for (const Edge& e : network.edges()) arrows.insert(e.arrowIn(network));
  // With no edges, or with both "→" and "↔" among them, the set's size is not 1 and the network's
  // own direction decides.
  if (arrows.size() == 1) return *arrows.begin();
  return network.directed() ? "→" : "↔";
}

std::vector<const FieldSpec*> shownEdgeFields(const AppState& state) {
  const ModuleSpec* m = state.spec();
  return m ? m->visibleEdgeFields(state.parameters()) : std::vector<const FieldSpec*>();
}

std::vector<TableHeading> edgeHeadings(const AppState& state, const Network& network,
                                       const std::vector<const FieldSpec*>& fields) {
  const Strings& s = state.strings();
  std::vector<TableHeading> out{
      {s.call("ui.net.from") + " " + edgeHeaderArrow(network) + " " + s.call("ui.net.to"), 5, false}};
  for (const FieldSpec* f : fields) out.push_back({s.call(f->label()), 2, true});
  return out;
}

std::string endName(const AppState& state, const std::string& id) {
  const auto n = state.nodeById(id);
  return n ? n->name() : id;
}

std::vector<std::string> edgeCells(AppState& state, const Network& network, const Edge& edge,
                                   const std::vector<const FieldSpec*>& fields) {
  AppState& s = state;
  std::vector<std::string> out{endName(s, edge.from()) + " " + edge.arrowIn(network) + " " +
                               endName(s, edge.to())};
  for (const FieldSpec* f : fields) {
    auto text = state.fieldText(edge[f->key]);
    // An edge without a value for its modes reads as open to all of them; other missing values
    // leave an empty cell, so the columns stay aligned.
    if (!text) text = f->kind == FieldKind::modes ? state.strings().call("ui.modes.all") : std::string();
    out.push_back(*text);
  }
  return out;
}

std::pair<std::vector<std::string>, std::vector<std::string>> edgeCandidates(AppState& state) {
  const ModuleSpec* m = state.spec();
  const JsonObject parameters = state.parameters();
  const auto roles = m ? m->activeRoles(parameters) : std::vector<const RoleSpec*>();
  AppState& s = state;
  const std::vector<Node> nodes = s.scenario().nodes();
  std::vector<std::string> all;
  for (const Node& n : nodes) all.push_back(n.id());
  // Dereferences m, so call it only when roles is non-empty, which implies a module.
  const auto ofRole = [&](const RoleSpec& r) {
    const std::string role = m->nodeRole(r, parameters);
    std::vector<std::string> ids;
    for (const Node& n : nodes) {
      const auto rs = n.roles();
      if (std::find(rs.begin(), rs.end(), role) != rs.end()) ids.push_back(n.id());
    }
    return ids;
  };
  std::vector<std::string> from = roles.empty() ? std::vector<std::string>() : ofRole(*roles[0]);
  std::vector<std::string> to = roles.size() < 2 ? std::vector<std::string>() : ofRole(*roles[1]);
  // Nodes of the role now appear twice: with S as the only supplier and C the only customer, from
  // is S, S, C and to is C, S, C, so S to C is tried first.
  from.insert(from.end(), all.begin(), all.end());
  to.insert(to.end(), all.begin(), all.end());
  return {from, to};
}

bool addFirstFreeEdge(AppState& state) {
  const auto [from, to] = edgeCandidates(state);
  for (const std::string& a : from)
    for (const std::string& b : to)
      if (state.addEdge(a, b)) return true;
  return false;
}

}  // namespace app
