// The shared operations of the flow kinds: the flow network, the flow ends,
// node options, cost rates, node results and cost totals.
#include <algorithm>
#include <set>
#include <utility>

#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"
#include "carvantaCore/solver/scenarioFlows.h"

namespace carvantaCore {

using base::Json;

namespace {

// Caps the number of names in one error text, however many nodes are at fault.
constexpr std::size_t kListedLabels = 5;

// The edge's own boolean wins over that of the network. If neither is a boolean, the edge runs
// both ways.
bool undirected(const base::Record& edge, const base::Record& net) {
  const Json& own = edge["directed"];
  const Json& effective = own.is_boolean() ? own : net["directed"];
  return !(effective.is_boolean() && effective.get<bool>());
}

bool hasRole(const base::Record& node, const std::string& role) {
  const Json& roles = node["roles"];
  return roles.is_array() && std::find(roles.begin(), roles.end(), Json(role)) != roles.end();
}

// The role of an end: the parameter roles' entry under key, else defaultRole.
std::string endRole(const Json& par, const char* key, const char* defaultRole) {
  // With roles {sources: depot}, the key sources gives depot, while destinations keeps its
  // default. A null entry counts as not set.
  auto roles = par.find("roles");
  if (roles == par.end() || !roles->is_object()) return defaultRole;
  auto entry = roles->find(key);
  if (entry == roles->end() || entry->is_null()) return defaultRole;
  return entry->is_string() ? entry->get<std::string>() : base::textOf(*entry);
}

bool isZeroOrNone(const Json& v) { return v.is_null() || (v.is_number() && v.get<double>() == 0); }

}  // namespace

// Lets one threshold test serve plain flows and rows per commodity or mode: 5 gives 5, [3, null,
// 2] gives 5, and other kinds of value give 0.
double flowTotal(const Json& entry) {
  if (entry.is_number()) return entry.get<double>();
  double total = 0;
  if (entry.is_array())
    for (const Json& v : entry)
      if (v.is_number()) total += v.get<double>();
  return total;
}

FlowNetwork ScenarioSolver::network_(const std::string& type) {
  const Json& id = (*problem)["network"];
  if (!id.is_string() || id.get_ref<const std::string&>().empty())
    throw ScenarioException(failurePrefix() + type + " needs a network");
  const base::Record& net = network_();
  const auto edges = net.records("edges");
  std::set<std::string> ids;  // std::string orders character by character
  for (const base::Record* edge : edges) {
    ids.insert((*edge)["from_"].get<std::string>());
    ids.insert((*edge)["to"].get<std::string>());
  }
  FlowNetwork network;
  // The sorted ids fix the positions: edges B-C and A-B give A 0, B 1 and C 2, in whatever order
  // the edges come. A node that no edge touches is not part of the network.
  for (const std::string& nodeId : ids) {
    // The position is taken before the node is appended, while the size is still the index it will
    // get.
    network.pos.emplace(nodeId, network.nodes.size());
    network.nodes.push_back(&node_(Json(nodeId), "node of the network"));
  }
  // Comes before the matrix, whose size grows with the square of the number of nodes.
  checkNodeLimit(network.nodes.size());
  // Named members, not a structured binding: the lambda below reads them.
  const auto matrices = rawMatrix_(network.nodes, network.nodes);
  const auto& d = matrices.first;
  const auto& t = matrices.second;
  auto arc = [&](const base::Record* edge, const std::string& from, const std::string& to) {
    const std::size_t i = network.pos.at(from), j = network.pos.at(to);
    network.arcs.push_back(FlowArc{edge, from, to, d[i][j].get<double>(), t[i][j].get<double>()});
  };
  // An undirected edge gives two neighbouring arcs, forward first, that share one record. This
  // order is also that of the arc columns in the items and of the flows in the answers, which are
  // matched by position.
  for (const base::Record* edge : edges) {
    const std::string from = (*edge)["from_"].get<std::string>(), to = (*edge)["to"].get<std::string>();
    arc(edge, from, to);
    if (undirected(*edge, net)) arc(edge, to, from);
  }
  return network;
}

// Sources are checked before destinations, so when both are at fault the text is about the
// sources. A node with both roles lands in both lists.
std::pair<ScenarioSolver::NodeList, ScenarioSolver::NodeList> ScenarioSolver::flowEnds_(const NodeList& list,
                                                                                        bool perCommodity) const {
  struct End {
    const char* key;
    const char* defaultRole;
    const char* single;
    const char* perCommodity;
  };
  static const End ends[] = {{"sources", "supplier", "supply", "supplies"},
                             {"destinations", "customer", "demand", "demands"}};
  NodeList found[2];
  for (int e = 0; e < 2; ++e) {
    const End& end = ends[e];
    const std::string role = endRole(par, end.key, end.defaultRole);
    for (const Node* node : list)
      if (hasRole(*node, role)) found[e].push_back(node);
    if (found[e].empty()) throw ScenarioException(failurePrefix() + "no node with role " + role + " in the network");
    if (perCommodity) {
      std::string labels;
      std::size_t listed = 0;
      for (const Node* node : found[e]) {
        const Json& quantities = (*node)[end.perCommodity];
        // An empty map counts as no quantities, but a map that holds just a 0 passes.
        if (!quantities.is_null() && !quantities.empty()) continue;
        // listed goes on counting after the last name shown and so also decides on the throw
        // below. Seven nodes at fault give five names.
        if (listed++ < kListedLabels) labels += (labels.empty() ? "" : ", ") + nodeLabel(*node);
      }
      if (listed) throw ScenarioException(failurePrefix() + end.perCommodity + " per commodity missing at " + labels);
    } else {
      required_(found[e], end.single, end.single);
    }
  }
  return {std::move(found[0]), std::move(found[1])};
}

// Each column has an entry per node, but one in which no node sets anything becomes null: minCap
// values null, 5, 0 give [0, 5, 0], while null, 0, 0 give null.
Json ScenarioSolver::nodeOptions_(const NodeList& list) const {
  Json minCaps = Json::array(), maxCaps = Json::array(), shortage = Json::array();
  bool anyMin = false, anyMax = false, anyShortage = false;
  for (const Node* node : list) {
    const Json& minCap = (*node)["minCap"];
    minCaps.push_back(isZeroOrNone(minCap) ? Json(0) : minCap);
    anyMin = anyMin || !isZeroOrNone(minCap);
    const Json& maxCap = (*node)["maxCap"];
    maxCaps.push_back(unlimited(maxCap) ? Json(nullptr) : maxCap);
    anyMax = anyMax || !unlimited(maxCap);
    const Json& cost = (*node)["shortageCost"];
    shortage.push_back(isZeroOrNone(cost) ? Json(0) : cost);
    anyShortage = anyShortage || !isZeroOrNone(cost);
  }
  const Json balance = par.contains("balance") ? par["balance"] : Json("auto");
  Json options = {{"nodeMinCaps", anyMin ? minCaps : Json(nullptr)},
                  {"nodeMaxCaps", anyMax ? maxCaps : Json(nullptr)},
                  {"balance", balance}};
  // Without balance auto, shortage costs on the nodes have no effect. The key is then absent
  // rather than null, which is why multistagewlp_ tests for it.
  if (balance == "auto" && anyShortage) options["shortageCosts"] = shortage;
  return options;
}

// Takes metres and seconds. Each rate is looked up on its own, at the first level with a number,
// then in opts, then as 0. With 5000 m, 1800 s, costPerKm 2 on one level and costPerHour 10 on
// another, the result is 5 * 2 + 0.5 * 10 = 15. A rate of 0 is a number and ends the search.
double ScenarioSolver::rate_(double d, double t, const std::vector<Json>& levels) const {
  auto rate = [&](const char* key) -> double {
    for (const Json& level : levels)
      if (level.is_object() && level.contains(key) && level[key].is_number()) return level[key].get<double>();
    const Json v = opts.value(key, Json(nullptr));
    return v.is_number() ? v.get<double>() : 0.0;
  };
  return d / 1000 * rate("costPerKm") + t / 3600 * rate("costPerHour");
}

// Works in two passes: the first writes the quantities above FLOW_EPS, the second adds the
// utilization to the same entries. Nodes with nothing to report get no entry.
Json ScenarioSolver::nodeResults_(const NodeList& list, const Json& r, const NodeValue& values, const Json& caps,
                                  const NodeLoad& load) {
  Json out = Json::object();
  auto listOf = [&](const char* key) -> Json {
    auto it = r.find(key);
    return it != r.end() && it->is_array() ? *it : Json::array();
  };
  static const std::pair<const char*, const char*> entries[] = {
      {"nodeFlows", "flow"}, {"unusedSupplies", "unusedSupply"}, {"unmetDemands", "unmetDemand"}};
  for (const auto& [listKey, key] : entries) {
    const Json entryList = listOf(listKey);
    for (std::size_t i = 0; i < list.size() && i < entryList.size(); ++i)
      if (flowTotal(entryList[i]) > FLOW_EPS)
        out[(*list[i])["id"].get<std::string>()][key] = values ? values(entryList[i]) : entryList[i];
  }
  const Json flows = listOf("nodeFlows");
  for (std::size_t i = 0; i < list.size() && i < flows.size(); ++i) {
    Json capacity = nullptr;
    // A caps list replaces maxCap for all nodes. A null in it means no limit and does not fall
    // back to maxCap.
    if (caps.is_array()) {
      if (i >= caps.size()) break;
      capacity = caps[i];
    } else if (!unlimited((*list[i])["maxCap"])) {
      capacity = (*list[i])["maxCap"];
    }
    const Json nodeLoad = load ? Json(load(i, flows[i])) : flows[i];
    const Json used = utilization(nodeLoad, capacity);
    // Has to come before the access below, which would create an empty entry for the node.
    if (used.empty()) continue;
    Json& entry = out[(*list[i])["id"].get<std::string>()];
    for (const auto& [key, value] : used.items()) entry[key] = value;
  }
  return out;
}

// Totals that the answer lacks are left out and not set to 0, so callers can drop an empty
// summary.
Json ScenarioSolver::summary_(const Json& r) {
  Json out = Json::object();
  for (const char* key : {"totalVarCosts", "totalFixedCosts", "totalShortageCosts"})
    if (r.is_object() && r.contains(key)) out[key] = r[key];
  return out;
}

Json flowEdgeResults(const std::vector<FlowArc>& arcs, const Json& rates, const Json& maxCaps, const Json& flows,
                     const Json& usages) {
  Json out = Json::array();
  if (!flows.is_array()) return out;
  // used is added only when the answer has usages, unlike in multistagewlp_, which writes null for
  // a gap.
  const bool withUsages = usages.is_array() && !usages.empty();
  for (std::size_t k = 0; k < arcs.size() && k < flows.size(); ++k) {
    if (!flows[k].is_number() || flows[k].get<double>() <= FLOW_EPS) continue;
    Json entry = {{"from", arcs[k].from}, {"to", arcs[k].to}, {"flow", flows[k]}, {"rate", rates[k]}};
    const Json used = utilization(flows[k], maxCaps[k]);
    for (const auto& [key, value] : used.items()) entry[key] = value;
    if (withUsages && k < usages.size()) entry["used"] = usages[k];
    out.push_back(std::move(entry));
  }
  return out;
}

// Follows the arcs in use from start: A-B with 2 and B-C with 3 give the nodes A, B, C, two legs
// and length 5. If the chain breaks off, the part walked so far is returned. With start equal to
// end the path is one node of length 0.
Json shortestPathWalk(const std::vector<FlowArc>& arcs, const Json& costs, const Json& flows, const std::string& start,
                      const std::string& end, std::size_t nrOfNodes) {
  std::unordered_map<std::string, std::pair<std::string, Json>> used;
  // The threshold absorbs rounding, so 0.9999 is in use and 0.0001 is not. The map keeps one arc
  // per node, and a later one replaces an earlier one.
  for (std::size_t k = 0; k < arcs.size() && flows.is_array() && k < flows.size(); ++k)
    if (flows[k].is_number() && flows[k].get<double>() > 0.5) used[arcs[k].from] = {arcs[k].to, costs[k]};
  Json path = Json::array({start}), legs = Json::array();
  Json length = 0;
  std::string last = start;
  // The size test ends the walk when the arcs in use form a circle, such as A-B and B-A, that
  // never reaches end.
  while (last != end && used.count(last) && path.size() <= nrOfNodes) {
    const auto& [next, value] = used.at(last);
    legs.push_back(Json{{"from", last}, {"to", next}, {"value", value}});
    length = Json(length.get<double>() + value.get<double>());
    path.push_back(next);
    last = next;
  }
  return Json{{"objVal", length},
              {"routes", Json::array({Json{{"nodes", path}, {"legs", legs}}})},
              {"summary", Json{{"pathLength", length}, {"nrOfLegs", legs.size()}}}};
}

}  // namespace carvantaCore
