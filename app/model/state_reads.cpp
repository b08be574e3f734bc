#include "app/model/state_reads.h"

#include "app/model/solution_analysis.h"

namespace app::reads {

const ModuleSpec* spec(AppState& state) { return state.spec(); }

JsonObject parameters(AppState& state) {
  const auto p = state.problem();
  if (!p) return JsonObject();
  const Json* params = p->data().find("parameters");
  return params && params->isObject() ? params->asObject() : JsonObject();
}

std::vector<std::string> problemRoles(AppState& state) { return state.problemRoles(); }

std::vector<std::string> assignableRoles(AppState& state) { return state.assignableRoles(); }

std::optional<Network> network(AppState& state) { return state.network(); }

std::vector<Node> shownNodes(AppState& state) { return state.filteredNodes(); }

std::string nameOf(AppState& state, const std::string& id) { return state.nameOf(id); }

Names::Names(AppState& state) : state_(state) {
  for (const Node& n : state.scenario().nodes()) names_.emplace(n.id(), n.name());
}

std::string Names::operator()(const std::string& id) const {
  const auto n = names_.find(id);
  return n != names_.end() ? n->second : nameOf(state_, id);
}

std::string timeUnit(AppState& state) {
  const Json* units = state.scenario().data().find("units");
  if (units && units->isObject()) {
    const Json* time = units->asObject().find("time");
    if (time && time->isString()) return time->asString();
  }
  return "min";
}

Clock clock(AppState& state) { return Clock(timeUnit(state)); }

bool decimalComma(const AppState& state) {
  return state.strings().number(1.5).find(',') != std::string::npos;
}

}  // namespace app::reads

namespace app::reads {


JsonObject solutionParameters(AppState& state) { return state.solutionParameters(); }

bool objectiveWeighted(AppState& state) { return state.objectiveWeighted(); }

std::pair<std::string, std::string> rateLabels(AppState& state) { return state.rateLabels(); }

std::vector<std::pair<std::string, GeoPoint>> foundLocations(AppState& state) { return state.foundLocations(); }

std::vector<std::pair<std::string, bool>> openNodes(AppState& state) { return state.openNodes(); }

std::vector<std::string> routeNames(AppState& state) { return state.routeNames(); }

std::vector<JsonObject> connections(const std::optional<JsonObject>& results) {
  return SolutionAnalysis::connectionsOf(results);
}

std::string via(AppState& state, const JsonObject& record) { return state.via(record); }

std::string timeWindowText(AppState& state, const std::string& nodeId) {
  const auto node = state.scenario().node(nodeId);
  if (!node) return "";
  for (const auto& [field, text] : state.nodeData(*node))
    if (field->kind == FieldKind::timeWindow) return text;
  return "";
}

}  // namespace app::reads
