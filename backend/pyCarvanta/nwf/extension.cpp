/*
 * Rewrites a network with node capacities, repeated edges and unbalanced totals into a plain one,
 * and translates the flows found there back. The constructor numbers nodes and edges in a fixed
 * order: out nodes, dummy nodes of repeated pairs, then sink and source. The mapping back relies
 * on that order, since added edge e of kinds is edge E + e of the extended list. Each edge
 * appended after the caller's own therefore needs its entry in kinds at the same moment.
 */
#include "pyCarvanta/nwf/extension.h"

#include <map>
#include <utility>

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::nwf {

using base::Json;

namespace {

Json zeros(std::int64_t count) {
  Json row = Json::array();
  for (std::int64_t k = 0; k < count; ++k) row.push_back(0);
  return row;
}

// A row too short for commodity k counts as 0 there.
double at(const Json& rows, std::int64_t v, std::int64_t k) {
  const Json& row = rows[static_cast<std::size_t>(v)];
  return static_cast<std::int64_t>(row.size()) > k ? realValue(row[k]) : 0.0;
}

// Column k of the rows, for the totals of one commodity.
Json column(const Json& rows, std::int64_t k) {
  Json values = Json::array();
  for (const Json& row : rows)
    if (static_cast<std::int64_t>(row.size()) > k) values.push_back(row[k]);
  return values;
}

}  // namespace

Extension::Extension(const Json& edgesIn, std::int64_t nodes, const Json& suppliesIn, const Json& demandsIn,
                     const Json& nodeMinCaps, const Json& nodeMaxCaps, const Json& balance, const Json& shortageCosts,
                     const std::set<std::int64_t>& splitNodes) {
  setEdges(edgesIn, nodes);
  // Without nodes no edge can have a valid end, so the first one is reported.
  if (nodes <= 0 && edgesIn.is_array() && !edgesIn.empty())
    throw CarvException("Carvanta error: Wrong edges " + base::textOf(edgesIn[0]));
  orig = Json::array();
  if (edgesIn.is_array())
    for (const Json& edge : edgesIn) orig.push_back(Json::array({intValue(edge[0]), intValue(edge[1])}));
  n = nodes;
  E = static_cast<std::int64_t>(orig.size());
  // The first supply row sets the number of commodities; an empty list gives 1.
  K = suppliesIn.is_array() && !suppliesIn.empty() && suppliesIn[0].is_array()
          ? static_cast<std::int64_t>(suppliesIn[0].size())
          : 1;
  supplies = suppliesIn;
  demands = demandsIn;

  nodeMin = vector_(nodeMinCaps, n, "minimal capacities of the nodes", 0);
  nodeMax = vector_(nodeMaxCaps, n, "maximal capacities of the nodes", nullptr);
  // A minimum must be a finite number, whereas a maximum may also be absent, "M" or Infinity.
  numbers_(nodeMin, "minimal capacity of a node");
  numbers_(nodeMax, "maximal capacity of a node", true);

  if (!balance.is_string() || (balance.get<std::string>() != "exact" && balance.get<std::string>() != "auto"))
    throw CarvException("Carvanta error: Wrong balance <" + base::textOf(balance) + "> - 'exact' or 'auto' expected");
  const bool isAuto = balance.get<std::string>() == "auto";

  if (shortageCosts.is_null()) {
    shortage = Json::array();
    for (std::int64_t v = 0; v < n; ++v) shortage.push_back(zeros(K));
  } else if (shortageCosts.is_array() && !shortageCosts.empty() && shortageCosts[0].is_array()) {
    shortage = matrix_(shortageCosts, n, K, "shortage costs", 0);
  } else {
    const Json costs = vector_(shortageCosts, n, "shortage costs", 0);
    shortage = Json::array();
    for (const Json& cost : costs) {
      Json row = Json::array();
      for (std::int64_t k = 0; k < K; ++k) row.push_back(cost);
      shortage.push_back(std::move(row));
    }
  }
  for (const Json& row : shortage) numbers_(row, "shortage cost");

  // A maximum of 0 is a limit and splits the node, and so does Infinity, which isUnlimited_ does
  // not count as the marker. A minimum of 0 alone does not split.
  for (std::int64_t v = 0; v < n; ++v)
    if (!isUnlimited_(nodeMax[v]) || nodeMin[v].get<double>() > 0 || splitNodes.count(v)) split.push_back(v);
  outOf.resize(static_cast<std::size_t>(n));
  for (std::int64_t v = 0; v < n; ++v) outOf[v] = v;
  // With n = 4 and split nodes 1 and 3 the out nodes are 4 and 5; an unsplit node is its own out
  // node.
  for (std::size_t k = 0; k < split.size(); ++k) outOf[split[k]] = n + static_cast<std::int64_t>(k);
  N = n + static_cast<std::int64_t>(split.size());

  // A repeated pair ends at a dummy node of its own; its added edge follows
  // the node edges.
  edges = Json::array();
  std::map<std::pair<std::int64_t, std::int64_t>, bool> seen;
  std::vector<AddedEdge> parallels;
  for (std::int64_t e = 0; e < E; ++e) {
    const std::int64_t i = orig[e][0].get<std::int64_t>(), j = orig[e][1].get<std::int64_t>();
    // emplace reports false for a pair seen before. With two nodes, none split, the second [0,1]
    // becomes [0,2] here and [2,1] is added below, so the two flows stay apart.
    if (seen.emplace(std::make_pair(i, j), true).second) {
      edges.push_back(Json::array({outOf[i], j}));
    } else {
      edges.push_back(Json::array({outOf[i], N++}));
      parallels.push_back({AddedKind::Parallel, j, e});
    }
  }
  // Runs after all caller's edges are placed, which keeps those at indices 0 to E-1.
  for (std::int64_t v : split) {
    edges.push_back(Json::array({v, outOf[v]}));
    kinds.push_back({AddedKind::Node, v});
  }
  for (const AddedEdge& parallel : parallels) {
    edges.push_back(Json::array({edges[parallel.edge][1], parallel.node}));
    kinds.push_back(parallel);
  }

  S = Json::array();
  D = Json::array();
  for (std::int64_t v = 0; v < N; ++v) {
    S.push_back(zeros(K));
    D.push_back(zeros(K));
  }
  // Supply enters before the node edge and demand leaves after it, so a split node's own goods
  // count against its capacity too.
  for (std::int64_t v = 0; v < n; ++v) {
    S[v] = supplies[v];
    D[outOf[v]] = demands[v];
  }

  // With "exact" the sink and source stay unset, and unequal totals are not refused here.
  if (!isAuto) return;
  std::vector<Json> surplus;
  bool anySurplus = false, anyShortage = false;
  for (std::int64_t k = 0; k < K; ++k) {
    // Positive means too much supply, negative too little. Supplies 2 and 1 against demands 0 and
    // 6 give 2 and -5, so one network can need both a sink and a source.
    surplus.push_back(minus(sumOf(column(supplies, k)), sumOf(column(demands, k))));
    anySurplus = anySurplus || surplus[k].get<double>() > 1e-9;
    anyShortage = anyShortage || surplus[k].get<double>() < -1e-9;
  }
  if (anySurplus) {
    sink = N++;
    Json demand = Json::array();
    for (std::int64_t k = 0; k < K; ++k) demand.push_back(surplus[k].get<double>() > 0 ? surplus[k] : Json(0));
    S.push_back(zeros(K));
    D.push_back(std::move(demand));
    for (std::int64_t v = 0; v < n; ++v) {
      bool supplying = false;
      // A node gets an edge to the sink only if it supplies a commodity that is itself in surplus.
      for (std::int64_t k = 0; k < K; ++k)
        supplying = supplying || (at(supplies, v, k) > 0 && surplus[k].get<double>() > 1e-9);
      if (!supplying) continue;
      // Leaves from the in node, so unused supply does not pass the node edge or use up its
      // capacity.
      edges.push_back(Json::array({v, *sink}));
      kinds.push_back({AddedKind::Surplus, v});
    }
  }
  if (anyShortage) {
    // Numbered after the sink, if there is one.
    source = N++;
    Json supply = Json::array();
    for (std::int64_t k = 0; k < K; ++k)
      supply.push_back(surplus[k].get<double>() < 0 ? minus(Json(0), surplus[k]) : Json(0));
    S.push_back(std::move(supply));
    D.push_back(zeros(K));
    for (std::int64_t v = 0; v < n; ++v) {
      bool demanding = false;
      for (std::int64_t k = 0; k < K; ++k)
        demanding = demanding || (at(demands, v, k) > 0 && surplus[k].get<double>() < -1e-9);
      if (!demanding) continue;
      // Ends at the out node, where the demand sits, so a shortfall does not count as throughput.
      edges.push_back(Json::array({*source, outOf[v]}));
      kinds.push_back({AddedKind::Shortage, v});
    }
  }
}

Extension::Results Extension::results(const Json& flowsIn) const {
  Json rows = Json::array();
  // A plain number becomes a row of one, so the code below handles one commodity like several.
  for (const Json& flow : flowsIn) rows.push_back(flow.is_array() ? flow : Json::array({flow}));
  Results r;
  r.unused = Json::array();
  r.unmet = Json::array();
  for (std::int64_t v = 0; v < n; ++v) {
    r.unused.push_back(zeros(K));
    r.unmet.push_back(zeros(K));
  }
  for (std::size_t e = 0; e < kinds.size(); ++e) {
    const AddedEdge& added = kinds[e];
    // Plain assignment is enough, as the constructor adds at most one surplus and one shortage
    // edge per node.
    if (added.kind == AddedKind::Surplus) r.unused[added.node] = rows[E + static_cast<std::int64_t>(e)];
    if (added.kind == AddedKind::Shortage) r.unmet[added.node] = rows[E + static_cast<std::int64_t>(e)];
  }
  r.through = Json::array();
  for (std::int64_t v = 0; v < n; ++v) {
    Json row = Json::array();
    // Starts from the supply really sent: 10 supplied with 4 unused gives 6. The loop below then
    // adds the inflow.
    for (std::int64_t k = 0; k < K; ++k) row.push_back(minus(supplies[v][k], r.unused[v][k]));
    r.through.push_back(std::move(row));
  }
  for (std::int64_t e = 0; e < E; ++e) {
    // The head comes from the caller's edge, so a repeated edge counts at its real head and not at
    // its dummy node.
    const std::int64_t j = orig[e][1].get<std::int64_t>();
    for (std::int64_t k = 0; k < K; ++k) r.through[j][k] = plus(r.through[j][k], rows[e][k]);
  }
  r.flows = Json::array();
  for (std::int64_t e = 0; e < E; ++e) r.flows.push_back(rows[e]);
  return r;
}

Json Extension::addedMaxCap(const AddedEdge& added) const {
  switch (added.kind) {
    case AddedKind::Node: return nodeMax[added.node];
    case AddedKind::Parallel: return nullptr;
    // One limit over all commodities together: a supply row of 2 and 3 allows 5.
    case AddedKind::Surplus: return sumOf(supplies[added.node]);
    case AddedKind::Shortage: break;
  }
  return sumOf(demands[added.node]);
}

}  // namespace pyCarvanta::nwf
