/*
 * Maps a multi-stage warehouse location problem onto a fixed-charge flow over an extended network
 * and reads the answer back per caller's edge and node. The constructor builds the extension
 * first, then lengthens the edge data by one entry per added edge, so that network, costs and
 * results share the same positions. The caller's edges come first, from 0 to E - 1, and the
 * getters rely on this to tell them from the added ones. Without a solution the getters return
 * empty lists or 0.
 */
#include "pyCarvanta/nwf/multiStageWlp.h"

#include <set>

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::nwf {

using base::Json;

MultiStageWlp::MultiStageWlp(const Json& edges, const Json& costs, const Json& supplies,
                             const MultiStageWlpOptions& o) {
  const Json demands = singleDemands(supplies, o.demands);
  const auto n = static_cast<std::int64_t>(supplies.size());
  nodeFixedCosts_ = vector_(o.nodeFixedCosts, n, "fixed costs of the nodes", 0);
  numbers_(nodeFixedCosts_, "fixed cost of a node");
  std::set<std::int64_t> warehouses;
  // An opening cost of exactly 0 does not make a warehouse.
  for (std::int64_t v = 0; v < n; ++v)
    if (realValue(nodeFixedCosts_[v]) > 0) warehouses.insert(v);
  x_ = std::make_unique<Extension>(edges, n, asRows(supplies), asRows(demands), o.nodeMinCaps, o.nodeMaxCaps, o.balance,
                                   o.shortageCosts, warehouses);
  const Extension& x = *x_;
  Json allCosts = vector_(costs, x.E, "costs", nullptr);
  Json minCaps = vector_(o.minCaps, x.E, "minimal capacities", 0);
  Json maxCaps = vector_(o.maxCaps, x.E, "maximal capacities", nullptr);
  Json fixed = vector_(o.fixedCosts, x.E, "fixed costs", 0);
  // Entries must be appended in the order of x.kinds: added edge k sits at position E + k in every
  // list. A node edge takes the node's minimal throughput and opening cost, which is how a
  // warehouse is paid for once it is used.
  for (const AddedEdge& added : x.kinds) {
    const bool isNode = added.kind == AddedKind::Node;
    allCosts.push_back(added.kind == AddedKind::Shortage ? x.shortage[added.node][0] : Json(0));
    minCaps.push_back(isNode ? x.nodeMin[added.node] : Json(0));
    maxCaps.push_back(x.addedMaxCap(added));
    fixed.push_back(isNode ? nodeFixedCosts_[added.node] : Json(0));
  }
  costs_ = allCosts;
  fixed_ = fixed;

  // The arcs that end at a node supplied by a warehouse: the caller's edge, or
  // for a repeated pair the added edge from its dummy node to the head.
  std::map<std::int64_t, std::int64_t> parallelArc;
  for (std::size_t k = 0; k < x.kinds.size(); ++k)
    if (x.kinds[k].kind == AddedKind::Parallel) parallelArc[x.kinds[k].edge] = x.E + static_cast<std::int64_t>(k);
  Json ssArcs = Json::array();
  std::set<std::int64_t> heads;
  for (std::int64_t e = 0; e < x.E; ++e) {
    // The tail is tested in the caller's numbering, because in x.edges an edge leaving a split
    // node starts at the node added for it.
    if (!warehouses.count(x.orig[e][0].get<std::int64_t>())) continue;
    auto parallel = parallelArc.find(e);
    ssArcs.push_back(x.edges[parallel == parallelArc.end() ? e : parallel->second]);
    heads.insert(x.orig[e][1].get<std::int64_t>());
  }
  // The set drops repeated heads and sorts the rest: heads 3, 5, 4, 5 become [3, 4, 5].
  Json ssNodes(std::vector<std::int64_t>(heads.begin(), heads.end()));
  isSingleSource_ = truthy(o.isSingleSource);
  auto model =
      std::make_unique<MultiStageModel>(x.edges, allCosts, firstColumn(x.S), firstColumn(x.D), minCaps, maxCaps, fixed,
                                        isSingleSource_, ssNodes, ssArcs, o.maxSolvingTime, o.mipGap, o.logger);
  // The typed pointer is taken before ownership moves to model_ and is valid as long as model_
  // keeps this object.
  inner_ = model.get();
  model_ = std::move(model);
}

std::map<std::int64_t, std::int64_t> MultiStageWlp::nodeEdge_() const {
  std::map<std::int64_t, std::int64_t> positions;
  for (std::size_t k = 0; k < x_->kinds.size(); ++k)
    if (x_->kinds[k].kind == AddedKind::Node) positions[x_->kinds[k].node] = x_->E + static_cast<std::int64_t>(k);
  return positions;
}

Json MultiStageWlp::getUsages() const {
  Json usages = Json::array();
  if (!isSolution()) return usages;
  // A repeated pair is still read at its own position, not at its added edge.
  for (std::int64_t e = 0; e < x_->E; ++e) usages.push_back(inner_->getUsages()[e]);
  return usages;
}

Json MultiStageWlp::getOpenNodes() const {
  Json open = Json::array();
  if (!isSolution()) return open;
  const auto positions = nodeEdge_();
  // Nodes with an opening cost must have a node edge, or at() throws. A node without opening cost
  // yields null even if it has a capacity.
  for (std::int64_t v = 0; v < x_->n; ++v)
    open.push_back(realValue(nodeFixedCosts_[v]) > 0 ? inner_->getUsages()[positions.at(v)] : Json(nullptr));
  return open;
}

Json MultiStageWlp::getVarCosts() const {
  if (!isSolution()) return 0;
  Json total = 0;
  const Json& flows = inner_->getFlows();
  // This sum runs over the added edges too and so includes the shortage costs, which are taken off
  // afterwards: 12 + 14 - 14 = 12.
  for (std::size_t e = 0; e < flows.size(); ++e) total = plus(total, times(costs_[e], flows[e]));
  return minus(total, getShortageCosts());
}

Json MultiStageWlp::getFixedCosts() const {
  if (!isSolution()) return 0;
  const Json usages = getUsages();
  Json total = 0;
  // The usages end at the caller's last edge, so the opening costs stored behind it in fixed_ are
  // not counted.
  for (std::size_t e = 0; e < usages.size(); ++e) total = plus(total, times(fixed_[e], usages[e]));
  return total;
}

Json MultiStageWlp::getOpeningCosts() const {
  if (!isSolution()) return 0;
  const Json open = getOpenNodes();
  Json total = 0;
  // A null entry does not equal 1, so nodes that are no warehouses drop out here.
  for (std::size_t v = 0; v < open.size(); ++v)
    if (open[v] == 1) total = plus(total, nodeFixedCosts_[v]);
  return total;
}

}  // namespace pyCarvanta::nwf
