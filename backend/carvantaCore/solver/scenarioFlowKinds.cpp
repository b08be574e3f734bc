// Multi-stage warehouse location, multi-commodity and multi-modal flow problems
// of a scenario.
#include <algorithm>
#include <utility>

#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"
#include "carvantaCore/solver/scenarioFlows.h"

namespace carvantaCore {

using base::Json;

namespace {

// A node whose roles are not a list has no role at all.
bool hasRole(const base::Record& node, const char* role) {
  const Json& roles = node["roles"];
  return roles.is_array() && std::find(roles.begin(), roles.end(), Json(role)) != roles.end();
}
// The value of key in a map, null when the map (or the key) is missing.
Json entryOf(const Json& map, const std::string& key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(key);
  return it == map.end() ? Json(nullptr) : *it;
}
// Null and other non-numbers count as 0, so gaps in an answer don't stop the sums below.
double number(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

}  // namespace

// Maps a list back to ids by position, so values must be in the order of ids. Surplus entries on
// either side are ignored and amounts up to FLOW_EPS are left out: ids A, B with values [3, 0]
// give {A: 3}.
Json perCommodityValues(const std::vector<std::string>& ids, const Json& values) {
  Json out = Json::object();
  for (std::size_t i = 0; i < ids.size() && values.is_array() && i < values.size(); ++i)
    if (values[i].is_number() && values[i].get<double>() > FLOW_EPS) out[ids[i]] = values[i];
  return out;
}

// Flows [10, 5] with rates [2, 3], factors [1, 2] and maxCap 40 give flow 15, costs 35, load 10 +
// 10 = 20 and a share of 10 / 40 = 0.25 for each commodity. The sums take in tiny flows too, while
// the maps by id list just those above FLOW_EPS.
Json multicommodityEdgeResult(const FlowArc& arc, const std::vector<std::string>& ids, const Json& flows,
                              const Json& rates, const Json& factors, const Json& maxCap) {
  double flow = 0, costs = 0, load = 0;
  Json rateMap = Json::object();
  for (std::size_t c = 0; c < flows.size(); ++c) {
    const double f = number(flows[c]);
    flow += f;
    if (c < rates.size()) costs += f * number(rates[c]);
    if (c < factors.size()) load += f * number(factors[c]);
    if (f > FLOW_EPS && c < ids.size() && c < rates.size()) rateMap[ids[c]] = rates[c];
  }
  Json entry = {{"from", arc.from}, {"to", arc.to},  {"flow", flow}, {"flows", perCommodityValues(ids, flows)},
                {"rates", rateMap}, {"costs", costs}};
  // The capacity is compared with the load, not the flow, because a commodity with factor 2 takes
  // up twice its amount.
  const Json used = utilization(Json(load), maxCap);
  // The division by maxCap below depends on this key being present only when maxCap is a number
  // other than 0.
  if (used.contains("utilization")) {
    entry["capacity"] = used["capacity"];
    entry["utilization"] = used["utilization"];
    Json shares = Json::object();
    for (std::size_t c = 0; c < flows.size() && c < ids.size() && c < factors.size(); ++c)
      if (number(flows[c]) > FLOW_EPS) shares[ids[c]] = number(flows[c]) * number(factors[c]) / maxCap.get<double>();
    entry["utilizations"] = shares;
  }
  return entry;
}

// Modes don't share one capacity as commodities do: each has its own limit, and the edge is as
// full as its fullest mode. Flows [6, 2] with capacities [12, 2] give the shares 0.5 and 1, so the
// utilization is 1.
Json multimodalEdgeResult(const FlowArc& arc, const std::vector<std::string>& ids, const Json& flows, const Json& rates,
                          const Json& maxCaps) {
  double flow = 0, costs = 0;
  Json modes = Json::object(), rateMap = Json::object(), shares = Json::object();
  bool anyShare = false;
  double largest = 0;
  for (std::size_t m = 0; m < flows.size(); ++m) {
    const double f = number(flows[m]);
    flow += f;
    const bool carries = f > FLOW_EPS && m < ids.size();
    if (carries) {
      modes[ids[m]] = flows[m];
      if (m < rates.size()) {
        rateMap[ids[m]] = rates[m];
        costs += f * number(rates[m]);
      }
    }
    // Null means no limit and gives no share. A capacity of 0, which multimodal_ sets for a mode
    // that the edge doesn't offer, would divide by zero.
    if (m < maxCaps.size() && maxCaps[m].is_number() && maxCaps[m].get<double>() > 0) {
      const double share = f / maxCaps[m].get<double>();
      largest = anyShare ? std::max(largest, share) : share;
      anyShare = true;
      if (carries) shares[ids[m]] = share;
    }
  }
  Json entry = {{"from", arc.from}, {"to", arc.to},     {"flow", flow},
                {"modes", modes},   {"rates", rateMap}, {"costs", costs}};
  // Without a limited mode both keys are left out, which tells an unlimited edge from one with
  // utilization 0.
  if (anyShare) {
    entry["utilization"] = largest;
    entry["utilizations"] = shares;
  }
  return entry;
}

// Node columns follow net.nodes and arc columns follow net.arcs. The results function reads the
// answer's lists by the same positions, so no column may skip an entry.
ScenarioSolver::Preparation ScenarioSolver::multistagewlp_() {
  FlowNetwork net = network_("multistagewlp");
  if (std::none_of(net.nodes.begin(), net.nodes.end(), [](const Node* n) { return hasRole(*n, "candidate"); }))
    throw ScenarioException(failurePrefix() + "multistagewlp needs nodes with role candidate (warehouses)");
  // Called for its checks alone; the two lists it returns are not used.
  flowEnds_(net.nodes);
  const std::string kind = kind_();
  const ArcColumns columns = arcColumns(net, kind);
  const Json &edges = columns.edges, &costs = columns.costs, &minCaps = columns.minCaps, &maxCaps = columns.maxCaps,
             &fixedCosts = columns.fixedCosts;
  const Json options = nodeOptions_(net.nodes);
  Json supplies = Json::array(), demands = Json::array(), openingCosts = Json::array(), caps = Json::array();
  bool anyCap = false;
  for (const Node* node : net.nodes) {
    const bool warehouse = hasRole(*node, "candidate");
    supplies.push_back(flowQuantity((*node)["supply"]));
    demands.push_back(flowQuantity((*node)["demand"]));
    const Json& fixed = (*node)["fixedCost"];
    // A fixedCost on a node that is no warehouse is passed as 0, so opening costs arise at
    // candidates only.
    openingCosts.push_back(warehouse && fixed.is_number() ? fixed : Json(0));
    Json cap = nullptr;
    // A warehouse goes by its capacity and falls back to maxCap, so capacity 50 with maxCap 30
    // gives 50. For other nodes capacity is ignored. Null stays where neither sets a limit.
    if (warehouse && !unlimited((*node)["capacity"]))
      cap = (*node)["capacity"];
    else if (!unlimited((*node)["maxCap"]))
      cap = (*node)["maxCap"];
    anyCap = anyCap || !cap.is_null();
    caps.push_back(cap);
  }
  const Json common = common_();
  // nodeMaxCaps comes from the caps built above and not from options, because nodeOptions_ looks
  // at maxCap alone and would miss the warehouse capacities.
  Json item = {{"type", "multistagewlp"},
               {"edges", edges},
               {"costs", costs},
               {"supplies", supplies},
               {"demands", demands},
               {"nodeFixedCosts", openingCosts},
               {"nodeMaxCaps", anyCap ? caps : Json(nullptr)},
               {"nodeMinCaps", options["nodeMinCaps"]},
               {"minCaps", minCaps},
               {"maxCaps", maxCaps},
               {"fixedCosts", fixedCosts},
               {"isSingleSource", truthy(par.value("isSingleSource", Json(false)))},
               {"balance", options["balance"]}};
  if (options.contains("shortageCosts")) item["shortageCosts"] = options["shortageCosts"];
  item["maxSolvingTime"] = common["maxSolvingTime"];
  item["mipGap"] = common["mipGap"];

  // The function outlives this call. costs and maxCaps are references into columns, but the
  // capture copies the values behind them. nodes and arcs hold pointers, so the scenario's records
  // must still exist when it runs. As it doesn't capture this, nodeResults_ and summary_ have to
  // stay static.
  auto results = [nodes = net.nodes, arcs = net.arcs, costs, maxCaps, caps](const Json& r) {
    Json out = {{"edges", Json::array()}};
    const Json flows = r.value("flows", Json::array()), usages = r.value("usages", Json::array());
    for (std::size_t k = 0; k < arcs.size() && k < flows.size(); ++k) {
      if (number(flows[k]) <= FLOW_EPS) continue;
      Json entry = {{"from", arcs[k].from},
                    {"to", arcs[k].to},
                    {"flow", flows[k]},
                    {"rate", costs[k]},
                    {"used", k < usages.size() ? usages[k] : Json(nullptr)}};
      const Json used = utilization(flows[k], maxCaps[k]);
      for (const auto& [key, value] : used.items()) entry[key] = value;
      out["edges"].push_back(std::move(entry));
    }
    // Passing caps measures utilization against the limits the model got, warehouse capacities
    // included.
    Json nodeResults = nodeResults_(nodes, r, {}, caps);
    const Json open = r.value("openNodes", Json::array());
    int nrOfOpen = 0;
    for (std::size_t i = 0; i < nodes.size() && i < open.size(); ++i) {
      // Null means there is no open state to report. For other values the write below also creates
      // the entry of a node without flow, so a closed warehouse still shows up.
      if (open[i].is_null()) continue;
      nodeResults[(*nodes[i])["id"].get<std::string>()]["open"] = open[i];
      // The open state may come as a boolean or as a number, and both forms are counted.
      if (open[i] == true || (open[i].is_number() && open[i].get<double>() != 0)) ++nrOfOpen;
    }
    out["nodes"] = nodeResults;
    Json summary = summary_(r);
    summary["totalOpeningCosts"] = r.value("totalOpeningCosts", Json(nullptr));
    summary["nrOfOpen"] = nrOfOpen;
    out["summary"] = summary;
    return out;
  };
  return {std::move(item), std::move(results)};
}

// Column c of each rate, factor, supply and demand row belongs to ids[c], and the results function
// maps back to ids in the same way.
ScenarioSolver::Preparation ScenarioSolver::multicommodity_() {
  FlowNetwork net = network_("multicommodity");
  const Json selection = par.value("commodities", Json(nullptr));
  std::vector<Json> commodities;
  std::vector<std::string> ids;
  // The scenario's order counts, not that of the selection: with A, B, C in the scenario and [C,
  // A] selected, ids becomes A, C. Null selects all. A selection that is not a list matches
  // nothing and ends in the error below.
  for (const Json& commodity : s->record()["commodities"]) {
    const Json& id = commodity["id"];
    if (!selection.is_null() &&
        (!selection.is_array() || std::find(selection.begin(), selection.end(), id) == selection.end()))
      continue;
    commodities.push_back(commodity);
    ids.push_back(id.get<std::string>());
  }
  if (commodities.empty()) throw ScenarioException(failurePrefix() + "multicommodity needs commodities");
  flowEnds_(net.nodes, true);
  valueUnit = "costs";

  Json edges = Json::array(), rates = Json::array(), factors = Json::array(), minCaps = Json::array(),
       maxCaps = Json::array();
  // An undirected edge comes as two arcs with the same record, so its minFlow and capacity apply
  // to each direction separately.
  for (const FlowArc& arc : net.arcs) {
    const base::Record& edge = *arc.edge;
    edges.push_back(Json::array({net.pos.at(arc.from), net.pos.at(arc.to)}));
    Json rateRow = Json::array(), factorRow = Json::array();
    for (std::size_t c = 0; c < commodities.size(); ++c) {
      const Json own = entryOf(edge["commodities"], ids[c]);
      // rate_ uses the first level that has a number, so the edge's own entry must stand before
      // the commodity.
      rateRow.push_back(rate_(arc.distance, arc.duration, {own, commodities[c]}));
      const Json ownFactor = own.is_object() ? own.value("capacityFactor", Json(nullptr)) : Json(nullptr);
      // The edge's own factor replaces that of the commodity; the two are not multiplied.
      factorRow.push_back(ownFactor.is_number() ? ownFactor : commodities[c]["capacityFactor"]);
    }
    rates.push_back(std::move(rateRow));
    factors.push_back(std::move(factorRow));
    minCaps.push_back(edge["minFlow"]);
    maxCaps.push_back(flowCapacity(edge["capacity"]));
  }
  Json supplies = Json::array(), demands = Json::array(), nodeFactors = Json::array();
  bool ownFactors = false;
  for (const Node* node : net.nodes) {
    Json supplyRow = Json::array(), demandRow = Json::array(), factorRow = Json::array();
    const Json& nodeMap = (*node)["capacityFactors"];
    ownFactors = ownFactors || (nodeMap.is_object() && !nodeMap.empty());
    for (std::size_t c = 0; c < commodities.size(); ++c) {
      const Json s1 = entryOf((*node)["supplies"], ids[c]), d1 = entryOf((*node)["demands"], ids[c]);
      // No entry means a quantity of 0, which keeps one column per commodity in the row.
      supplyRow.push_back(s1.is_null() ? Json(0) : s1);
      demandRow.push_back(d1.is_null() ? Json(0) : d1);
      const Json f = entryOf(nodeMap, ids[c]);
      factorRow.push_back(f.is_null() ? commodities[c]["capacityFactor"] : f);
    }
    supplies.push_back(std::move(supplyRow));
    demands.push_back(std::move(demandRow));
    nodeFactors.push_back(std::move(factorRow));
  }
  // When no node has factors of its own and each commodity has factor 1, load equals flow and the
  // column is not sent. The results function then gets null and counts with 1.0. A single
  // commodity with factor 2 is enough to send it.
  const bool withNodeFactors = ownFactors || std::any_of(commodities.begin(), commodities.end(), [](const Json& c) {
                                 return c["capacityFactor"].get<double>() != 1;
                               });
  const Json options = nodeOptions_(net.nodes);
  Json item = {{"type", "multicommodity"}, {"edges", edges},     {"costs", rates},     {"supplies", supplies},
               {"demands", demands},       {"minCaps", minCaps}, {"maxCaps", maxCaps}, {"capacityFactors", factors}};
  for (const auto& [key, value] : options.items()) item[key] = value;
  item["maxSolvingTime"] = par.value("maxSolvingTime", Json(nullptr));
  item["isInteger"] = truthy(par.value("isInteger", Json(false)));
  // mipGap is left out when it has no value, whereas maxSolvingTime is sent even as null.
  if (!par.value("mipGap", Json(nullptr)).is_null()) item["mipGap"] = par["mipGap"];
  if (withNodeFactors) item["nodeCapacityFactors"] = nodeFactors;

  auto results = [nodes = net.nodes, arcs = net.arcs, ids, rates, factors, maxCaps,
                  nodeFactors = withNodeFactors ? nodeFactors : Json(nullptr)](const Json& r) {
    Json out = {{"edges", Json::array()}};
    const Json flows = r.value("flows", Json::array());
    for (std::size_t k = 0; k < arcs.size() && k < flows.size(); ++k)
      if (flowTotal(flows[k]) > FLOW_EPS)
        out["edges"].push_back(multicommodityEdgeResult(arcs[k], ids, flows[k], rates[k], factors[k], maxCaps[k]));
    auto factorsOf = [&](std::size_t k, std::size_t c) {
      return nodeFactors.is_array() ? number(nodeFactors[k][c]) : 1.0;
    };
    // Node flows [10, 5] with factors [1, 2] give a load of 20, the same weighting as on the
    // edges.
    auto load = [&](std::size_t k, const Json& v) {
      double total = 0;
      for (std::size_t c = 0; c < v.size(); ++c) total += number(v[c]) * factorsOf(k, c);
      return total;
    };
    // With null for caps, nodeResults_ takes the limit from the maxCap of each node.
    Json nodeResults = nodeResults_(
        nodes, r, [&](const Json& v) { return perCommodityValues(ids, v); }, nullptr, load);
    const Json nodeFlows = r.value("nodeFlows", Json::array());
    for (std::size_t k = 0; k < nodes.size() && k < nodeFlows.size(); ++k) {
      auto it = nodeResults.find((*nodes[k])["id"].get<std::string>());
      // Extends the entries that nodeResults_ made, so it has to run after it. A node without a
      // capacity there has nothing to divide by.
      if (it == nodeResults.end() || !it->contains("capacity")) continue;
      const double capacity = (*it)["capacity"].get<double>();
      Json shares = Json::object();
      for (std::size_t c = 0; c < nodeFlows[k].size() && c < ids.size(); ++c)
        if (number(nodeFlows[k][c]) > FLOW_EPS) shares[ids[c]] = number(nodeFlows[k][c]) * factorsOf(k, c) / capacity;
      (*it)["utilizations"] = shares;
    }
    if (!nodeResults.empty()) out["nodes"] = nodeResults;
    const Json summary = summary_(r);
    if (!summary.empty()) out["summary"] = summary;
    return out;
  };
  return {std::move(item), std::move(results)};
}

// Rates, fixed costs and limits have a column per mode, but supply and demand are single
// quantities, since the modes carry the same goods in different ways.
ScenarioSolver::Preparation ScenarioSolver::multimodal_() {
  FlowNetwork net = network_("multimodal");
  const Json modes = s->record()["modes"];
  if (modes.empty()) throw ScenarioException(failurePrefix() + "multimodal needs modes");
  flowEnds_(net.nodes);
  valueUnit = "costs";
  std::vector<std::string> ids;
  for (const Json& mode : modes) ids.push_back(mode["id"].get<std::string>());

  Json edges = Json::array(), rates = Json::array(), fixedCosts = Json::array(), minCaps = Json::array(),
       maxCaps = Json::array();
  for (const FlowArc& arc : net.arcs) {
    const Json& offered = (*arc.edge)["modes"];
    edges.push_back(Json::array({net.pos.at(arc.from), net.pos.at(arc.to)}));
    Json rateRow = Json::array(), fixedRow = Json::array(), minRow = Json::array(), maxRow = Json::array();
    for (std::size_t m = 0; m < ids.size(); ++m) {
      const Json& definition = modes[m];
      Json own = Json::object();
      // A modes map restricts the edge to the modes it lists. Without a map each mode of the
      // scenario is offered, with the values of its definition.
      if (offered.is_object()) {
        auto it = offered.find(ids[m]);
        // The null rate marks the mode as not offered, and the capacity of 0 agrees with that.
        // Each row still needs its entry, or the columns of the later modes would shift.
        if (it == offered.end()) {  // not available on this edge
          rateRow.push_back(nullptr);
          fixedRow.push_back(0);
          minRow.push_back(0);
          maxRow.push_back(0);
          continue;
        }
        // An entry that is not an object, such as null or true, offers the mode with the values of
        // its definition.
        own = it->is_object() ? *it : Json::object();
      }
      // Looks on the edge, then in the mode's definition, then takes the fallback. Null moves on
      // to the next level but 0 does not: a fixedCost of 0 on the edge overrides 100 in the
      // definition.
      auto field = [&](const char* key, Json fallback) {
        const Json a = own.value(key, Json(nullptr));
        if (!a.is_null()) return a;
        const Json b = definition.value(key, Json(nullptr));
        return b.is_null() ? fallback : b;
      };
      rateRow.push_back(rate_(arc.distance, arc.duration, {own, definition}));
      fixedRow.push_back(field("fixedCost", 0));
      minRow.push_back(field("minFlow", 0));
      const Json capacity = field("capacity", nullptr);
      // field skips only null, so any other value that counts as unlimited on the edge wins over a
      // finite capacity of the mode.
      maxRow.push_back(unlimited(capacity) ? Json(nullptr) : capacity);
    }
    rates.push_back(std::move(rateRow));
    fixedCosts.push_back(std::move(fixedRow));
    minCaps.push_back(std::move(minRow));
    maxCaps.push_back(std::move(maxRow));
  }
  Json supplies = Json::array(), demands = Json::array();
  for (const Node* node : net.nodes) {
    supplies.push_back(flowQuantity((*node)["supply"]));
    demands.push_back(flowQuantity((*node)["demand"]));
  }
  const Json options = nodeOptions_(net.nodes);
  const Json common = common_();
  Json item = {{"type", "multimodal"}, {"edges", edges},           {"costs", rates},     {"supplies", supplies},
               {"demands", demands},   {"fixedCosts", fixedCosts}, {"minCaps", minCaps}, {"maxCaps", maxCaps}};
  for (const auto& [key, value] : options.items()) item[key] = value;
  item["maxSolvingTime"] = common["maxSolvingTime"];
  item["mipGap"] = common["mipGap"];

  auto results = [nodes = net.nodes, arcs = net.arcs, ids, rates, maxCaps](const Json& r) {
    Json out = {{"edges", Json::array()}};
    const Json flows = r.value("flows", Json::array());
    for (std::size_t k = 0; k < arcs.size() && k < flows.size(); ++k)
      if (flowTotal(flows[k]) > FLOW_EPS)
        out["edges"].push_back(multimodalEdgeResult(arcs[k], ids, flows[k], rates[k], maxCaps[k]));
    // Nodes are not split by mode: the flow is reported as the answer has it, and utilization is
    // measured against maxCap.
    const Json nodeResults = nodeResults_(nodes, r);
    if (!nodeResults.empty()) out["nodes"] = nodeResults;
    const Json summary = summary_(r);
    if (!summary.empty()) out["summary"] = summary;
    return out;
  };
  return {std::move(item), std::move(results)};
}

}  // namespace carvantaCore
