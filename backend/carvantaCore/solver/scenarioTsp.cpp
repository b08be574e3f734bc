/*
 * Turns a tour problem of a scenario into a tsp item and translates the model's route back into
 * node ids, legs and lengths. tsp_ settles the two ends of the tour, fetches the value matrix,
 * refuses networks in which a node cannot be reached or left, and builds the item. The model works
 * with positions and scaled whole numbers, the scenario with ids and its own units. A TspMapping
 * bridges the two: it keeps ids, names and unscaled values in the order of the active nodes, and
 * the returned callback hands it to mapTspResults.
 */
#include "carvantaCore/solver/scenarioTsp.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "carvantaCore/scenario/scenarioDocument.h"
#include "carvantaCore/solver/routingValues.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

// The type is tested first because get_ref throws for a value that is no string, and most matrix
// entries are numbers.
bool isM(const Json& v) { return v.is_string() && v.get_ref<const std::string&>() == "M"; }

// True for a key that holds null as well, so that tspTourEnds can tell an explicit null from a
// parameter that was left out.
bool has(const Json& object, const char* key) { return object.is_object() && object.contains(key); }

// An edge of the network may be used both ways.
bool undirected(const base::Record& edge, const base::Record& net) {
  // The edge's own flag wins; without one the network's decides, which has to be a boolean for get
  // to work.
  const Json& own = edge["directed"];
  if (own.is_boolean()) return !own.get<bool>();
  return !net["directed"].get<bool>();
}

}  // namespace

// Null for an end means that the model may choose it. For start A and end B the types give: round
// A to A, open A to any, openStart any to B, free any to any, path A to B. Without a type the
// parameters count as given, and with no endNode that is a round trip.
TourEnds tspTourEnds(const Json& par, const Json& firstId, const std::string& prefix) {
  TourEnds ends;
  if (has(par, "startNode")) {
    ends.start = par["startNode"];
  } else {
    // The default start is the first active node; a scenario without one has no tour.
    if (firstId.is_null()) throw ScenarioException(prefix + "no active nodes");
    ends.start = firstId;
  }
  ends.end = has(par, "endNode") ? par["endNode"] : ends.start;
  // Stricter than has: an endNode of null is no end for the types that need one.
  const bool endGiven = has(par, "endNode") && !par["endNode"].is_null();

  const Json tourType = has(par, "tourType") ? par["tourType"] : Json(nullptr);
  if (tourType == "round") {
    ends.end = ends.start;
  } else if (tourType == "open") {
    ends.end = nullptr;
  } else if (tourType == "openStart") {
    // Without this check the end would be the start copied in above, and the tour would finish at
    // a node nobody asked for.
    if (!endGiven) throw ScenarioException(prefix + "tourType openStart needs the parameter endNode");
    ends.start = nullptr;
  } else if (tourType == "free") {
    ends.start = nullptr;
    ends.end = nullptr;
  } else if (tourType == "path") {
    if (!endGiven) throw ScenarioException(prefix + "tourType path needs the parameter endNode");
    if (ends.end == ends.start) throw ScenarioException(prefix + "tourType path needs an endNode other than startNode");
  } else if (!tourType.is_null()) {
    // Any other word would silently solve a round trip.
    throw ScenarioException(prefix + "wrong tourType " + base::textOf(tourType) +
                            " - round, open, openStart, free or path expected");
  }
  return ends;
}

// The factor that makes whole numbers of the values; kinds other than distances and times keep two
// decimals, so 12.34 becomes 1234. mapTspResults divides by the same factor.
int tspScale(const std::string& kind, const std::string& distanceUnit, const std::string& timeUnit) {
  if (kind == "distances") return metresPer(distanceUnit);
  if (kind == "times") return secondsPer(timeUnit);
  return 100;
}

Json tspDistances(const Json& values, int scale) {
  Json rows = Json::array();
  for (const Json& row : values) {
    Json line = Json::array();
    // The model takes numbers only, so a missing connection becomes the NO_WAY value;
    // mapTspResults finds such legs again by the M in the unscaled matrix.
    for (const Json& v : row) line.push_back(isM(v) ? NO_WAY : roundEven(numberOf(v) * scale));
    rows.push_back(std::move(line));
  }
  return rows;
}

// Catches what would make a tour impossible at a single node and names that node. Passing is
// necessary but not sufficient: a network in separate parts can still pass, and mapTspResults then
// refuses the route. Rows and columns of values must be in the order of nodes.
void checkReachable(const std::vector<const base::Record*>& nodes, const Json& values, const Json& start,
                    const Json& end, bool overEdges, const std::string& prefix) {
  const std::size_t n = nodes.size();
  for (std::size_t k = 0; k < n; ++k) {
    const base::Record& node = *nodes[k];
    const Json id = node["id"];
    bool hasOut = false, hasIn = false;
    std::size_t neighbours = 0;
    for (std::size_t j = 0; j < n; ++j) {
      // The way from a node to itself must not count as a way out or in.
      if (j == k) continue;
      const bool out = !isM(values[k][j]);
      const bool in = !isM(values[j][k]);
      hasOut = hasOut || out;
      hasIn = hasIn || in;
      if (out || in) ++neighbours;
    }
    // The last node need not be left and the first need not be reached. On a path from A to B, A
    // needs a way out, B a way in and the others both. In a round trip start equals end, so every
    // node needs both; with a free end any node may be the last.
    const bool needsOut = !(end.is_null() || (end != start && id == end));
    const bool needsIn = !(start.is_null() || (id == start && (end.is_null() || end != start)));
    if (needsOut && !hasOut)
      throw ScenarioException(prefix + "no way from " + nodeLabel(node) +
                              " to another node in the network - check the direction of its edges");
    if (needsIn && !hasIn)
      throw ScenarioException(prefix + "no way to " + nodeLabel(node) +
                              " from another node in the network - check the direction of its edges");
    // In a chain A-B-C a round trip cannot leave A except back through B. Two nodes are exempt, as
    // going there and back is their whole tour, and so are shortest ways, which may pass a node
    // again.
    if (needsIn && needsOut && n > 2 && overEdges && neighbours < 2)
      throw ScenarioException(prefix + nodeLabel(node) +
                              " has only one neighbour in the network - a tour over the edges visits every node once "
                              "and cannot leave it on the way it came; use the shortest ways through the network "
                              "(networkMode shortestPaths)");
  }
}

Json mapTspResults(const TspMapping& m, const Json& r, const PathOf& path) {
  // A malformed answer fails with the JSON library's error (at(), get()), which
  // the solution document reports as a failed mapping.
  std::vector<std::size_t> positions;
  for (const Json& p : r.at("route")) {
    positions.push_back(p.get<std::size_t>());
    // The code below indexes ids, names and values without further checks. A negative position
    // turns into a huge unsigned one and is caught here too.
    if (positions.back() >= m.ids.size()) throw std::out_of_range("route position " + base::textOf(p));
  }

  // The model may use a NO_WAY leg when nothing else is left, so each leg is checked before its
  // value goes into the results. Writing i + 1 < size keeps an empty route from wrapping around.
  for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
    const std::size_t a = positions[i], b = positions[i + 1];
    if (isM(m.values[a][b])) {
      const std::string hint =
          m.overEdges ? " - the tour visits every node once over the edges; use the shortest ways through the network "
                        "(networkMode shortestPaths)"
                      : "";
      throw ScenarioException(m.prefix + "no tour through all nodes in the network - no way from " + m.names[a] +
                              " to " + m.names[b] + hint);
    }
  }

  Json nodeIds = Json::array();
  // A route that names its start again at the end, such as A, B, C, A, counts 3 nodes.
  std::unordered_set<std::string> distinct;
  for (std::size_t p : positions) {
    nodeIds.push_back(m.ids[p]);
    distinct.insert(m.ids[p]);
  }

  Json legs = Json::array();
  std::vector<Json> legValues;
  Json wholeWay = Json::array();
  if (!positions.empty()) wholeWay.push_back(m.ids[positions.front()]);
  for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
    const std::size_t a = positions[i], b = positions[i + 1];
    Json leg = {{"from", m.ids[a]}, {"to", m.ids[b]}, {"value", m.values[a][b]}};
    legValues.push_back(m.values[a][b]);
    if (m.withPaths) {
      std::vector<std::string> way = path(m.ids[a], m.ids[b]);
      // With no way found the leg is shown as a direct step, so that the whole way has no gap.
      if (way.empty()) way = {m.ids[a], m.ids[b]};
      leg["path"] = way;
      // Starts at 1 because the first node of a leg is the last of the one before: A-X-B and B-C
      // join to A, X, B, C.
      for (std::size_t w = 1; w < way.size(); ++w) wholeWay.push_back(way[w]);
    }
    legs.push_back(std::move(leg));
  }

  // Back in the unit of the scenario. The model added rounded legs, so the length can differ
  // slightly from the sum of the leg values.
  const double length = quotient(r.at("objVal"), m.scale);
  Json tour = {{"nodes", nodeIds}, {"legs", legs}};
  if (m.withPaths) tour["path"] = wholeWay;
  Json out = Json::object();
  out["objVal"] = length;
  out["routes"] = Json::array({tour});
  out["summary"] = {{"tourLength", length}, {"nrOfNodes", distinct.size()}, {"longestLeg", maxOf(legValues, 0)}};
  return out;
}

ScenarioSolver::Preparation ScenarioSolver::tsp_() {
  const NodeList& list = nodes.list();
  const std::string prefix = failurePrefix();
  const std::string kind = kind_("distances");

  const TourEnds ends = tspTourEnds(par, list.empty() ? Json(nullptr) : (*list.front())["id"], prefix);

  // The index in the list is the node number for the model and also the row in values and the
  // place in the mapping, so all of them must be built from this same list.
  std::unordered_map<std::string, std::int64_t> positions;
  for (std::size_t i = 0; i < list.size(); ++i) positions.emplace((*list[i])["id"].get<std::string>(), i);
  // The position of an active node; _node's refusal for any other id.
  auto positionOf = [&](const Json& id, const std::string& name) {
    return positions.at(node_(id, name)["id"].get<std::string>());
  };

  const base::Record& units = s->record().record("units");
  const int scale = tspScale(kind, units["distance"].get<std::string>(), units["time"].get<std::string>());

  Json values = matrix_(list, list, kind);
  const Json& network = (*problem)["network"];
  const bool hasNetwork = network.is_string() && !network.get_ref<const std::string&>().empty();
  const bool overEdges = hasNetwork && networkMode_() == "edges";
  checkReachable(list, values, ends.start, ends.end, overEdges, prefix);

  Json item = Json::object();
  item["type"] = "tsp";
  item["distances"] = tspDistances(values, scale);
  item["startNode"] = ends.start.is_null() ? Json(nullptr) : Json(positionOf(ends.start, "startNode"));
  item["endNode"] = ends.end.is_null() ? Json(nullptr) : Json(positionOf(ends.end, "endNode"));
  // False only for a round trip, where both ends are given and equal.
  item["openRoute"] = ends.start.is_null() || ends.end.is_null() || ends.end != ends.start;

  if (overEdges) {
    const base::Record& net = network_();
    // A set, so that an edge stored twice, or once in each direction and usable both ways, yields
    // each arc once and in a fixed order.
    std::set<std::pair<std::int64_t, std::int64_t>> arcs;
    for (const base::Record* edge : net.records("edges")) {
      const std::int64_t i = positionOf((*edge)["from_"], "node of the network");
      const std::int64_t j = positionOf((*edge)["to"], "node of the network");
      arcs.emplace(i, j);
      if (undirected(*edge, net)) arcs.emplace(j, i);
    }
    Json edges = Json::array();
    for (const auto& [i, j] : arcs) edges.push_back({i, j});
    item["edges"] = std::move(edges);
  }

  TspMapping mapping;
  mapping.prefix = prefix;
  for (const Node* node : list) {
    mapping.ids.push_back((*node)["id"].get<std::string>());
    mapping.names.push_back(nodeName(*node));
  }
  // Moved only now, since the reachability check and the item's distances above still read the
  // matrix.
  mapping.values = std::move(values);
  mapping.scale = scale;
  mapping.overEdges = overEdges;
  // Over the edges each leg is itself an edge, so there are no nodes in between to report.
  mapping.withPaths = hasNetwork && !overEdges;
  // The callback owns its mapping but uses this for path_, so the solver must still exist when the
  // answer arrives.
  return {std::move(item), [this, mapping = std::move(mapping)](const Json& r) {
            return mapTspResults(mapping, r,
                                 [this](const std::string& a, const std::string& b) { return path_(a, b); });
          }};
}

}  // namespace carvantaCore
