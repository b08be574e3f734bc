#include "app/model/state_reads.h"

#include <algorithm>

#include "app/modules/modules.h"
#include "app/model/scenario.h"

namespace app::reads {

const ModuleSpec* spec(AppState& state) {
  const auto p = state.problem();
  return p ? moduleFor(p->type()) : nullptr;
}

JsonObject parameters(AppState& state) {
  const auto p = state.problem();
  if (!p) return JsonObject();
  const Json* params = p->data().find("parameters");
  return params && params->isObject() ? params->asObject() : JsonObject();
}

std::vector<std::string> problemRoles(AppState& state) {
  const ModuleSpec* s = spec(state);
  if (!s) return {roleOrder.begin(), roleOrder.end()};
  return s->problemRoles(parameters(state));
}

std::vector<std::string> assignableRoles(AppState& state) {
  auto roles = problemRoles(state);
  const ModuleSpec* s = spec(state);
  if (s && s->networkUse == NetworkUse::required && !roles.empty() &&
      std::find(roles.begin(), roles.end(), "transit") == roles.end())
    roles.push_back("transit");
  return roles;
}

std::optional<Network> network(AppState& state) {
  const auto p = state.problem();
  if (!p) return std::nullopt;
  const auto name = p->network();
  return name ? state.scenario().network(*name) : std::nullopt;
}

std::vector<Node> shownNodes(AppState& state) { return state.scenario().nodes(); }

std::string nameOf(AppState& state, const std::string& id) {
  if (const auto node = state.scenario().node(id)) return node->name();
  if (const auto s = state.solution()) {
    if (const auto results = s->results()) {
      const Json* nodes = results->find("nodes");
      if (nodes && nodes->isObject()) {
        const Json* entry = nodes->asObject().find(id);
        if (entry && entry->isObject()) {
          const Json* c = entry->asObject().find("coordinates");
          if (c && c->isArray() && c->asArray().size() == 2 && c->asArray()[0].isNumber() &&
              c->asArray()[1].isNumber()) {
            std::string digits;
            for (char ch : id)
              if (ch >= '0' && ch <= '9') digits += ch;
            JsonObject args;
            args.set("n", digits);
            return state.strings().call("ui.sol.foundLocation", args);
          }
        }
      }
    }
  }
  return id;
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
