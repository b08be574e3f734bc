#include "app/model/state_reads.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/base/json_text.h"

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

namespace {
JsonObject objectIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isObject() ? v->asObject() : JsonObject();
}
JsonArray listIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isArray() ? v->asArray() : JsonArray();
}
std::string idText(const Json& v) { return v.isString() ? v.asString() : plainText(v); }
}  // namespace

JsonObject solutionParameters(AppState& state) {
  if (const auto s = state.solution()) {
    const Json* p = s->solution.find("problem");
    if (p && p->isObject()) {
      const Json* params = p->asObject().find("parameters");
      if (params && params->isObject()) return params->asObject();
    }
  }
  return parameters(state);
}

bool objectiveWeighted(AppState& state) {
  const ModuleSpec* s = spec(state);
  if (!s) return false;
  if (isDemandWeighted(*s, solutionParameters(state))) return true;
  if (s->id != "pmedian" && s->id != "contpmedian") return false;
  for (const Node& n : state.scenario().nodes()) {
    if (!n.active()) continue;
    const auto roles = n.roles();
    if (std::find(roles.begin(), roles.end(), "customer") == roles.end()) continue;
    const Json f = n["costFactor"];
    if (f.isNumber() && f.asNumber() != 1) return true;
  }
  return false;
}

std::pair<std::string, std::string> rateLabels(AppState& state) {
  bool contributions = false;
  if (const auto s = state.solution())
    if (const auto r = s->results()) contributions = objectIn(*r, "summary").contains("totalContribution");
  const Strings& t = state.strings();
  return contributions ? std::make_pair(t.call("result.contributionRate"), t.call("ui.sol.contribution"))
                       : std::make_pair(t.call("result.rate"), t.call("ui.sol.costs"));
}

std::vector<std::pair<std::string, GeoPoint>> foundLocations(AppState& state) {
  std::vector<std::pair<std::string, GeoPoint>> out;
  const auto s = state.solution();
  const auto r = s ? s->results() : std::nullopt;
  if (!r) return out;
  for (const auto& [id, v] : objectIn(*r, "nodes")) {
    if (!v.isObject()) continue;
    const JsonArray c = listIn(v.asObject(), "coordinates");
    if (c.size() != 2 || !c[0].isNumber() || !c[1].isNumber() || state.scenario().node(id)) continue;
    out.emplace_back(id, GeoPoint{c[0].asNumber(), c[1].asNumber()});
  }
  return out;
}

std::vector<std::pair<std::string, bool>> openNodes(AppState& state) {
  std::vector<std::pair<std::string, bool>> out;
  const auto s = state.solution();
  const auto r = s ? s->results() : std::nullopt;
  if (!r) return out;
  for (const auto& [id, v] : objectIn(*r, "nodes")) {
    if (!v.isObject()) continue;
    const Json* open = v.asObject().find("open");
    if (open) out.emplace_back(id, open->isNumber() && open->asNumber() == 1);
  }
  return out;
}

std::vector<std::string> routeNames(AppState& state) {
  std::vector<std::string> out;
  const auto s = state.solution();
  const auto r = s ? s->results() : std::nullopt;
  if (!r) return out;
  int i = 0;
  for (const Json& route : listIn(*r, "routes")) {
    JsonObject args;
    args.set("n", ++i);
    std::string name = state.strings().call("ui.sol.tour", args);
    if (route.isObject()) {
      const Json* vehicle = route.asObject().find("vehicle");
      if (vehicle && !vehicle->isNull()) name += " \xC2\xB7 " + idText(*vehicle);
    }
    out.push_back(name);
  }
  return out;
}

std::vector<JsonObject> connections(const std::optional<JsonObject>& results) {
  std::vector<JsonObject> out;
  if (!results) return out;
  const Json* routes = results->find("routes");
  if (routes && routes->isArray()) {
    std::map<std::string, long long> count;
    for (const Json& e : listIn(*results, "edges")) {
      if (!e.isObject()) continue;
      const JsonObject edge = e.asObject();
      const Json u = edge.get("usages");
      if (!u.isNumber()) continue;
      const std::string a = idText(edge.get("from")), b = idText(edge.get("to"));
      const long long n = static_cast<long long>(u.asNumber());
      for (const std::string& key : {a + "|" + b, b + "|" + a}) count[key] = std::max(count[key], n);
    }
    std::map<std::string, long long> passes;
    int r = 0;
    for (const Json& route : routes->asArray()) {
      if (!route.isObject()) {
        ++r;
        continue;
      }
      const JsonObject ro = route.asObject();
      int k = 0;
      for (const Json& leg : listIn(ro, "legs")) {
        if (!leg.isObject()) continue;
        JsonObject copy;
        for (const auto& [key, value] : leg.asObject()) copy.set(key, value);
        copy.set("leg", ++k);
        copy.set("route", r);
        const Json vehicle = ro.get("vehicle");
        if (!vehicle.isNull()) copy.set("vehicle", vehicle);
        const std::string a = idText(copy.get("from")), b = idText(copy.get("to"));
        const auto c = count.find(a + "|" + b);
        if (c != count.end() && c->second > 1) {
          copy.set("passes", static_cast<std::int64_t>(c->second));
          copy.set("pass", static_cast<std::int64_t>(++passes[std::min(a, b) + "|" + std::max(a, b)]));
        }
        out.push_back(copy);
      }
      ++r;
    }
    return out;
  }
  const Json* list = results->find("assignments");
  if (!list) list = results->find("edges");
  if (list && list->isArray())
    for (const Json& e : list->asArray())
      if (e.isObject()) out.push_back(e.asObject());
  return out;
}

std::string via(AppState& state, const JsonObject& record) {
  const JsonArray path = listIn(record, "path");
  if (path.size() < 3) return "";
  std::string names;
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    const std::string id = idText(path[i]);
    const auto n = state.scenario().node(id);
    names += (names.empty() ? "" : ", ") + (n ? n->name() : id);
  }
  JsonObject args;
  args.set("nodes", names);
  return state.strings().call("ui.sol.via", args);
}

std::string timeWindowText(AppState& state, const std::string& nodeId) {
  const ModuleSpec* s = spec(state);
  const auto node = state.scenario().node(nodeId);
  if (!s || !node) return "";
  const JsonObject params = parameters(state);
  const auto roles = node->roles();
  std::set<std::string> seen;
  for (const RoleSpec* r : s->activeRoles(params)) {
    if (std::find(roles.begin(), roles.end(), s->nodeRole(*r, params)) == roles.end()) continue;
    for (const FieldSpec& f : r->fields) {
      if (f.kind == FieldKind::boolean || (f.switchKey && !isOn(params, *f.switchKey)) ||
          (f.condition && f.condition(params) == false))
        continue;
      if (!seen.insert(f.key).second) continue;
      if (f.kind != FieldKind::timeWindow) continue;
      Json v = (*node)[f.key];
      if (v.isNull()) v = f.defaultValue;
      if (!v.isArray()) continue;
      const JsonArray a = v.asArray();
      const Clock c = clock(state);
      const auto at = [&](std::size_t i) -> std::optional<double> {
        if (i < a.size() && a[i].isNumber()) return a[i].asNumber();
        return std::nullopt;
      };
      return c.format(at(0)) + " \xE2\x80\x93 " + c.format(at(1));
    }
  }
  return "";
}

}  // namespace app::reads
