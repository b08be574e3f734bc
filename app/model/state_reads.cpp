/*
 * Reads that fall back to an empty map, "min" or an empty text where the document has no usable
 * entry; only Names keeps data between calls.
 */
#include "app/model/state_reads.h"

namespace app::reads {

JsonObject parameters(AppState& state) {
  const auto p = state.problem();
  if (!p) return JsonObject();
  const Json* params = p->data().find("parameters");
  return params && params->isObject() ? params->asObject() : JsonObject();
}

Names::Names(AppState& state) : state_(state) {
  // A snapshot: later renames are not seen, and emplace keeps the first node of a repeated id.
  for (const Node& n : state.scenario().nodes()) names_.emplace(n.id(), n.name());
}

std::string Names::operator()(const std::string& id) const {
  const auto n = names_.find(id);
  return n != names_.end() ? n->second : state_.nameOf(id);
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

// 1.5 is too small for digit grouping, so a comma in its text can only be the decimal mark: "1,5"
// gives true.
bool decimalComma(const AppState& state) { return state.strings().number(1.5).find(',') != std::string::npos; }

std::string timeWindowText(AppState& state, const std::string& nodeId) {
  const auto node = state.scenario().node(nodeId);
  if (!node) return "";
  // Matched by kind, not key.
  for (const auto& entry : state.nodeData(*node))
    if (entry.first->kind == FieldKind::timeWindow) return entry.second;
  return "";
}

}  // namespace app::reads
