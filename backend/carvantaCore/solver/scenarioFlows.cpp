// Min-cost flow, max flow and shortest path problems of a scenario.
#include "carvantaCore/solver/scenarioFlows.h"

#include <tuple>
#include <unordered_set>
#include <utility>

#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

// One added arc of max flow between roles: (from index, to index, capacity).
struct EndArc {
  // Positions in the network's node list. The two values just past its end, n and n + 1, stand for
  // the added source and sink.
  std::size_t from;
  std::size_t to;
  // The node's raw supply or demand. It is kept as it was entered, because the results must still
  // tell a finite number from an unlimited value.
  Json capacity;
};

}  // namespace

ScenarioSolver::Preparation ScenarioSolver::mincostflow_() { return flows_("mincostflow"); }
ScenarioSolver::Preparation ScenarioSolver::maxflow_() { return flows_("maxflow"); }

// Builds parallel lists: entry k of each one belongs to net.arcs[k]. The results read the solver's
// flows by the same position, so no arc may be skipped or reordered here.
ScenarioSolver::ArcColumns ScenarioSolver::arcColumns(const FlowNetwork& net, const std::string& kind) const {
  ArcColumns columns;
  for (const FlowArc& arc : net.arcs) {
    const base::Record& edge = *arc.edge;
    columns.edges.push_back(Json::array({net.pos.at(arc.from), net.pos.at(arc.to)}));
    columns.costs.push_back(value_(kind, arc.distance, arc.duration));
    columns.minCaps.push_back(edge["minFlow"]);
    // An edge without a capacity becomes "M" in this column, while a number such as 4 stays as it
    // is.
    columns.maxCaps.push_back(flowCapacity(edge["capacity"]));
    // A missing fixed cost counts as 0, so that the column keeps one entry per arc.
    columns.fixedCosts.push_back(edge["fixedCost"].is_null() ? Json(0) : edge["fixedCost"]);
  }
  return columns;
}

ScenarioSolver::Preparation ScenarioSolver::flows_(const std::string& type) {
  FlowNetwork net = network_(type);
  const std::string kind = kind_();
  const ArcColumns columns = arcColumns(net, kind);
  const Json &edges = columns.edges, &costs = columns.costs, &minCaps = columns.minCaps, &maxCaps = columns.maxCaps,
             &fixedCosts = columns.fixedCosts;
  const Json options = nodeOptions_(net.nodes);
  const Json common = common_();
  Json item;
  std::vector<EndArc> ends;
  // With the roles setting, suppliers and customers feed an added source and sink. Otherwise max
  // flow runs between two nodes that the parameters name.
  const bool roles = type == "maxflow" && par.value("endpoints", Json(nullptr)) == "roles";
  const std::size_t n = net.nodes.size();

  if (type == "mincostflow") {
    flowEnds_(net.nodes);
    Json supplies = Json::array(), demands = Json::array();
    // One entry per network node in net.nodes order, the order the arc indexes refer to. Nodes
    // that neither supply nor demand still need their entry.
    for (const Node* node : net.nodes) {
      supplies.push_back(flowQuantity((*node)["supply"]));
      demands.push_back(flowQuantity((*node)["demand"]));
    }
    item = {{"type", "mincostflow"}, {"edges", edges},     {"costs", costs},    {"supplies", supplies},
            {"demands", demands},    {"minCaps", minCaps}, {"maxCaps", maxCaps}};
    // Copies just the options that exist, so a scenario without node minimums gets no nodeMinCaps
    // key at all.
    for (const auto& [key, value] : options.items()) item[key] = value;
    item["maxSolvingTime"] = common["maxSolvingTime"];
    item["mipGap"] = common["mipGap"];
    if (truthy(par.value("useFixedCosts", Json(false)))) item["fixedCosts"] = fixedCosts;
  } else if (roles) {
    NodeList suppliers = role_("sources", "supplier"), customers = role_("destinations", "customer");
    std::string outside;
    // Role nodes that no arc of the network reaches are gathered by name, or by id if the name is
    // empty or no text, and reported in one warning. They do not stop the problem by themselves.
    for (const NodeList* list : {&suppliers, &customers})
      for (const Node* node : *list)
        if (!net.pos.count((*node)["id"].get<std::string>())) {
          const Json& name = (*node)["name"];
          const std::string shown = name.is_string() && !name.get_ref<const std::string&>().empty()
                                        ? name.get<std::string>()
                                        : (*node)["id"].get<std::string>();
          outside += (outside.empty() ? "" : ", ") + shown;
        }
    if (!outside.empty())
      warn_("notInNetwork", "maxflow: not in the network, ignored: " + outside, Json{{"nodes", outside}});
    auto inNetwork = [&](NodeList& list) {
      NodeList kept;
      for (const Node* node : list)
        if (net.pos.count((*node)["id"].get<std::string>())) kept.push_back(node);
      list = std::move(kept);
    };
    inNetwork(suppliers);
    inNetwork(customers);
    // Checked after the filtering: a side whose nodes all lie outside the network is as empty as
    // one without any nodes.
    if (suppliers.empty() || customers.empty())
      throw ScenarioException(failurePrefix() + "maxflow needs suppliers and customers in the network");
    // For example, with three nodes the source is 3 and the sink 4. A supplier at position 1 with
    // supply 5 adds {3, 1, 5}, and a customer at position 2 with demand 5 adds {2, 4, 5}.
    for (const Node* node : suppliers)
      ends.push_back({n, net.pos.at((*node)["id"].get<std::string>()), (*node)["supply"]});
    for (const Node* node : customers)
      ends.push_back({net.pos.at((*node)["id"].get<std::string>()), n + 1, (*node)["demand"]});
    Json allEdges = edges, allMax = maxCaps, allMin = minCaps;
    // The added arcs go behind the network's own, so that the flow of ends[k] is found at
    // arcs.size() + k in the answer. The result step below relies on this.
    for (const EndArc& end : ends) {
      allEdges.push_back(Json::array({end.from, end.to}));
      allMax.push_back(flowCapacity(end.capacity));
      allMin.push_back(0);
    }
    Json nodeMin = options["nodeMinCaps"], nodeMax = options["nodeMaxCaps"];
    // Per-node lists must cover the two added nodes as well: minimum 0 and no maximum. A list that
    // is null stays null.
    if (!nodeMin.is_null()) nodeMin.insert(nodeMin.end(), {Json(0), Json(0)});
    if (!nodeMax.is_null()) nodeMax.insert(nodeMax.end(), {Json(nullptr), Json(nullptr)});
    item = {{"type", "maxflow"},
            {"edges", allEdges},
            {"source", n},
            {"sink", n + 1},
            {"maxCaps", allMax},
            {"minCaps", allMin},
            {"nrOfNodes", n + 2},
            {"maxSolvingTime", common["maxSolvingTime"]},
            {"nodeMinCaps", nodeMin},
            {"nodeMaxCaps", nodeMax}};
  } else {
    // Turns a node named by a parameter into its position in the network, and fails if the node
    // has none.
    auto end = [&](const char* name) {
      const Node& node = node_(par.value(name, Json(nullptr)), name);
      auto it = net.pos.find(node["id"].get<std::string>());
      if (it == net.pos.end())
        throw ScenarioException(failurePrefix() + nodeLabel(node) + " is no node of the network");
      return it->second;
    };
    const std::size_t source = end("source");
    const std::size_t sink = end("sink");
    item = {{"type", "maxflow"},
            {"edges", edges},
            {"source", source},
            {"sink", sink},
            {"maxCaps", maxCaps},
            {"minCaps", minCaps},
            {"nrOfNodes", n},
            {"maxSolvingTime", common["maxSolvingTime"]},
            {"nodeMinCaps", options["nodeMinCaps"]},
            {"nodeMaxCaps", options["nodeMaxCaps"]}};
  }

  // The function runs after this method has returned, so it holds its own copies of the lists. The
  // nodes and edge records are still reached by pointer and must outlive it.
  auto results = [nodes = net.nodes, arcs = net.arcs, costs, maxCaps, ends, roles, n](const Json& r) {
    const Json flows = r.value("flows", Json::array());
    Json out = {{"edges", flowEdgeResults(arcs, costs, maxCaps, flows, r.value("usages", Json(nullptr)))}};
    Json nodeResults = nodeResults_(nodes, r);
    if (roles) {
      // Stops at the shorter of the two lists, so an answer with too few flows leaves the
      // remaining end nodes without these values.
      for (std::size_t k = 0; k < ends.size() && arcs.size() + k < flows.size(); ++k) {
        const EndArc& end = ends[k];
        // No network node has position n, so this start marks a supplier's arc; the others lead
        // from a customer to the sink.
        const bool sends = end.from == n;
        const Node& node = *nodes[sends ? end.to : end.from];
        const Json f = flows[arcs.size() + k];
        Json& entry = nodeResults[node["id"].get<std::string>()];
        // nodeResults_ may have left this node out, for instance when it has nothing to report.
        if (entry.is_null()) entry = Json::object();
        entry["flow"] = f;
        // An unlimited supply or demand has no remainder. With supply 5 and flow 4 the entry gets
        // unusedSupply 1; with flow 5 it gets no such key.
        if (!unlimited(end.capacity) && end.capacity.is_number()) {
          const double left = end.capacity.get<double>() - f.get<double>();
          if (left > FLOW_EPS) entry[sends ? "unusedSupply" : "unmetDemand"] = left;
        }
      }
    }
    if (!nodeResults.empty()) out["nodes"] = nodeResults;
    const Json summary = summary_(r);
    if (!summary.empty()) out["summary"] = summary;
    return out;
  };
  return {std::move(item), std::move(results)};
}

// Solves the path as a min-cost flow that sends one unit from the start to the end, then walks the
// arcs that carry it.
ScenarioSolver::Preparation ScenarioSolver::shortestpath_() {
  FlowNetwork net = network_("shortestpath");
  const std::string kind = kind_("distances");
  const Node& start = node_(par.value("startNode", Json(nullptr)), "startNode");
  const Node& end = node_(par.value("endNode", Json(nullptr)), "endNode");
  const std::string startId = start["id"].get<std::string>(), endId = end["id"].get<std::string>();
  for (const Node* node : {&start, &end})
    if (!net.pos.count((*node)["id"].get<std::string>()))
      throw ScenarioException(failurePrefix() + nodeLabel(*node) + " is no node of the network");
  if (startId == endId) throw ScenarioException(failurePrefix() + "start and end are the same node");

  // Searches from the start along the arc directions before anything goes to the solver, so that a
  // missing connection gets a message of its own.
  std::unordered_map<std::string, std::vector<std::string>> next;
  for (const FlowArc& arc : net.arcs) next[arc.from].push_back(arc.to);
  std::unordered_set<std::string> seen{startId};
  std::vector<std::string> stack{startId};
  while (!stack.empty()) {
    const std::string id = stack.back();
    stack.pop_back();
    for (const std::string& to : next[id])
      if (seen.insert(to).second) stack.push_back(to);
  }
  if (!seen.count(endId))
    throw ScenarioException(failurePrefix() + "no way from " + nodeLabel(start) + " to " + nodeLabel(end) +
                            " in the network - check the direction of the edges");

  // Unlike arcColumns, this leaves out the edges' own minFlow and capacity: a path may use every
  // arc, and none is forced to carry flow.
  Json edges = Json::array(), costs = Json::array(), minCaps = Json::array(), maxCaps = Json::array();
  for (const FlowArc& arc : net.arcs) {
    edges.push_back(Json::array({net.pos.at(arc.from), net.pos.at(arc.to)}));
    costs.push_back(value_(kind, arc.distance, arc.duration));
    minCaps.push_back(0);
    maxCaps.push_back("M");
  }
  Json supplies = Json::array(), demands = Json::array();
  // Exactly one node supplies the unit and one other takes it, since equal ids were refused above.
  for (const Node* node : net.nodes) {
    supplies.push_back((*node)["id"] == startId ? 1 : 0);
    demands.push_back((*node)["id"] == endId ? 1 : 0);
  }
  const Json common = common_();
  Json item = {{"type", "mincostflow"},     {"edges", edges},     {"costs", costs},
               {"supplies", supplies},      {"demands", demands}, {"minCaps", minCaps},
               {"maxCaps", maxCaps},        {"balance", "exact"}, {"maxSolvingTime", common["maxSolvingTime"]},
               {"mipGap", common["mipGap"]}};
  // The labels are made now and kept as text, so the message below does not need the node
  // references. The solver itself is used through this and must still exist.
  auto results = [this, arcs = net.arcs, costs, startId, endId, size = net.nodes.size(), startLabel = nodeLabel(start),
                  endLabel = nodeLabel(end)](const Json& r) {
    Json walk = shortestPathWalk(arcs, costs, r.value("flows", Json::array()), startId, endId, size);
    const Json& nodes = walk["routes"][0]["nodes"];
    // A walk that stops short of the end is no answer to the question asked.
    if (nodes.back() != endId)
      throw ScenarioException(failurePrefix() + "the solution gives no way from " + startLabel + " to " + endLabel);
    return walk;
  };
  return {std::move(item), std::move(results)};
}

}  // namespace carvantaCore
