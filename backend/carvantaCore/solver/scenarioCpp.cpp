/*
 * Turns a scenario's network into a Chinese-postman item and the model's Euler tour back into
 * routes, edge usages and a summary. The distinct end nodes of the edges, sorted by id, get
 * positions from 0, and edges, matrix, connection check and answer all use these positions.
 * Preparation fetches the matrix, weighs the edges, checks that each node can be reached from the
 * start and left back to it, and returns the item together with a mapper. The mapper holds its own
 * copy of ids, edges, types and weights, in the same edge order as the item.
 */
#include "carvantaCore/solver/scenarioCpp.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/jobs/handlerTable.h"
#include "carvantaCore/scenario/scenarioDocument.h"
#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

using Position = std::int64_t;
using Graph = std::unordered_map<Position, std::set<Position>>;

// Searches depth-first with an explicit stack, so long chains do not deepen the call stack. A node
// is marked when first seen and so is stacked once, which also ends cycles; the origin counts as
// reached.
std::set<Position> reach(const Graph& graph, Position from) {
  std::set<Position> seen{from};
  std::vector<Position> stack{from};
  while (!stack.empty()) {
    const Position p = stack.back();
    stack.pop_back();
    auto it = graph.find(p);
    // A node without outgoing arcs has no entry in the graph.
    if (it == graph.end()) continue;
    for (Position next : it->second)
      if (seen.insert(next).second) stack.push_back(next);
  }
  return seen;
}

}  // namespace

// The set removes duplicates and sorts. The order matters: it fixes the positions and makes the
// first id the default start.
std::vector<std::string> cppNodeIds(const base::Record& net) {
  std::set<std::string> ids;  // std::string orders by bytes: the code points of UTF-8 text
  for (const base::Record* edge : net.records("edges")) {
    ids.insert((*edge)["from_"].get<std::string>());
    ids.insert((*edge)["to"].get<std::string>());
  }
  return {ids.begin(), ids.end()};
}

// The edge's own flag wins when it is a boolean, otherwise the network's flag holds. Directed
// gives 0 and undirected 1, the code that the checks for reverse arcs below rely on.
int edgeTypeCode(const base::Record& edge, const base::Record& net) {
  const Json& own = edge["directed"];
  const bool directed = own.is_boolean() ? own.get<bool>() : net["directed"].get<bool>();
  return directed ? 0 : 1;
}

// Two searches from the start are enough: if each node can be reached from it and can lead back to
// it, any node reaches any other by way of the start. The second search follows the arcs
// backwards. With directed edges 0 to 1 and 1 to 2 and start 0, all nodes are reached but 1 has no
// way back, so 1 is reported.
void checkCppConnected(const std::vector<std::pair<Position, Position>>& edges, const std::vector<int>& types,
                       Position start, const std::vector<std::string>& labels, const std::string& prefix) {
  Graph succ, pred;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto [i, j] = edges[e];
    std::vector<std::pair<Position, Position>> arcs{{i, j}};
    if (types[e] == 1) arcs.emplace_back(j, i);
    for (const auto& [a, b] : arcs) {
      succ[a].insert(b);
      pred[b].insert(a);
    }
  }
  const std::set<Position> there = reach(succ, start);
  const std::set<Position> back = reach(pred, start);
  // Stops at the first node in position order that fails, and names the missing outward way before
  // a missing way back.
  for (Position k = 0; k < static_cast<Position>(labels.size()); ++k) {
    const bool reached = there.count(k) > 0;
    if (reached && back.count(k) > 0) continue;
    const std::string way = reached ? "from " + labels[k] + " back to the start " + labels[start]
                                    : "from the start " + labels[start] + " to " + labels[k];
    throw ScenarioException(prefix + "no way " + way + " - check the direction of the edges");
  }
}

Json mapCppResults(const CppMapping& m, const Json& r) {
  Json tour = Json::array();
  // An answer position outside the node list throws here instead of reading past the end.
  for (const Json& p : r.at("eulerTour")) tour.push_back(m.ids.at(p.get<std::size_t>()));

  // The smallest weight of the edges that lead from one node to another.
  std::map<std::pair<std::string, std::string>, double> smallest;
  for (std::size_t e = 0; e < m.edges.size(); ++e) {
    const auto [i, j] = m.edges[e];
    std::vector<std::pair<Position, Position>> arcs{{i, j}};
    if (m.types[e] == 1) arcs.emplace_back(j, i);
    for (const auto& [a, b] : arcs) {
      // Parallel edges share one entry: weights 5 and 3 from A to B leave 3 as the value of that
      // leg.
      auto [it, fresh] = smallest.emplace(std::make_pair(m.ids[a], m.ids[b]), m.weights[e]);
      if (!fresh) it->second = std::min(it->second, m.weights[e]);
    }
  }

  Json legs = Json::array();
  Json tourLength = 0;
  // Written as k + 1 < size because size - 1 would wrap around for an empty tour. A tour of one
  // node has no legs.
  for (std::size_t k = 0; k + 1 < tour.size(); ++k) {
    auto it = smallest.find({tour[k].get<std::string>(), tour[k + 1].get<std::string>()});
    const Json value = it == smallest.end() ? Json(0) : Json(it->second);
    legs.push_back({{"from", tour[k]}, {"to", tour[k + 1]}, {"value", value}});
    tourLength = addNumbers(tourLength, value);
  }

  Json edgesLength = 0;
  for (double w : m.weights) edgesLength = addNumbers(edgesLength, w);

  const Json& usages = r.at("edgeUsages");
  Json edgeRecords = Json::array();
  for (std::size_t e = 0; e < m.edgeEnds.size() && e < usages.size() && e < m.weights.size(); ++e)
    edgeRecords.push_back(
        {{"from", m.edgeEnds[e].first}, {"to", m.edgeEnds[e].second}, {"usages", usages[e]}, {"value", m.weights[e]}});
  std::int64_t repeats = 0;
  // The first pass over an edge is no repeat: usages 3, 1 and 0 add 2, 0 and 0.
  for (const Json& u : usages) repeats += std::max<std::int64_t>(u.get<std::int64_t>() - 1, 0);

  Json out = Json::object();
  out["objVal"] = tourLength;
  out["routes"] = Json::array({Json{{"nodes", tour}, {"legs", legs}}});
  out["edges"] = std::move(edgeRecords);
  // The extra length is what the tour adds to one pass over each edge: tour 12 and edges 10 give
  // 2.
  out["summary"] = {{"tourLength", tourLength},
                    {"edgesLength", edgesLength},
                    {"extraLength", addNumbers(tourLength, negated(edgesLength))},
                    {"nrOfEdges", m.edgeEnds.size()},
                    {"nrOfRepeats", repeats}};
  return out;
}

ScenarioSolver::Preparation ScenarioSolver::cpp_() {
  const std::string prefix = failurePrefix();
  const Json& networkName = (*problem)["network"];
  if (!networkName.is_string() || networkName.get<std::string>().empty())
    throw ScenarioException(prefix + "cpp needs a network");
  const base::Record& net = network_();
  const std::string kind = kind_("distances");

  const std::vector<std::string> ids = cppNodeIds(net);
  NodeList list;
  std::unordered_map<std::string, Position> pos;
  std::vector<std::string> labels;
  for (const std::string& id : ids) {
    list.push_back(&node_(id, "node of the network"));
    // The ids are distinct, so the size before insertion is the next free position and matches the
    // index in ids, list and labels.
    pos.emplace(id, static_cast<Position>(pos.size()));
    labels.push_back(nodeName(*list.back()));
  }
  // Checked before the matrix is requested, so a network over the limit costs no matrix
  // computation.
  checkNodeLimit(list.size());
  const auto [D, T] = rawMatrix_(list, list);

  CppMapping mapping;
  mapping.ids = ids;
  Json edges = Json::array(), weights = Json::array(), types = Json::array();
  for (const base::Record* edge : net.records("edges")) {
    const std::string from = (*edge)["from_"].get<std::string>(), to = (*edge)["to"].get<std::string>();
    const Position i = pos.at(from), j = pos.at(to);
    // The weight comes from the matrix between the edge's end nodes, as distance or time according
    // to kind.
    const double weight = value_(kind, D.at(i).at(j).get<double>(), T.at(i).at(j).get<double>());
    const int type = edgeTypeCode(*edge, net);
    edges.push_back({i, j});
    weights.push_back(weight);
    types.push_back(type);
    mapping.edgeEnds.emplace_back(from, to);
    mapping.edges.emplace_back(i, j);
    mapping.weights.push_back(weight);
    mapping.types.push_back(type);
  }

  // The default, the smallest id, applies only when startNode is absent; a given null goes on to
  // the node lookup.
  const Json start = par.contains("startNode") ? par["startNode"] : (ids.empty() ? Json(nullptr) : Json(ids.front()));
  const Node& startNode = node_(start, "startNode");
  const std::string startId = startNode["id"].get<std::string>();
  // A node can exist in the scenario without touching an edge of this network, and then it has no
  // position.
  if (!pos.count(startId))
    throw ScenarioException(prefix + "start " + nodeName(startNode) + " is no node of the network");
  checkCppConnected(mapping.edges, mapping.types, pos.at(startId), labels, prefix);

  Json item = Json::object();
  item["type"] = "cpp";
  item["edges"] = std::move(edges);
  item["edgeWeights"] = std::move(weights);
  item["edgeTypes"] = std::move(types);
  item["startNode"] = pos.at(startId);
  const Json common = common_();
  for (const auto& [name, value] : common.items()) item[name] = value;

  // Checked last, so mistakes in the problem itself are reported even where the handler table has
  // no cpp model.
  if (HANDLERS().factory("cpp") == nullptr)
    throw CarvCoreException(prefix + "cpp problems cannot be solved yet - this build has no Chinese-postman model",
                            501);
  // The mapping moves into the mapper, which therefore stays usable after this method has
  // returned.
  return {std::move(item), [mapping = std::move(mapping)](const Json& r) { return mapCppResults(mapping, r); }};
}

}  // namespace carvantaCore
