/*
 * Routes a single commodity over edges that offer several modes, each with its own costs, fixed
 * costs and capacities. The constructor extends the network by edges for node capacities, surplus
 * and shortage, and passes the result to a MultiModalModel. solve adds up the modes of each edge
 * so that the extension can derive node flows, unused supplies and unmet demands, and keeps the
 * flows per mode for the given edges. Those results exist only after a run with a solution.
 */
#include "pyCarvanta/nwf/multiModalFlow.h"

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::nwf {

using base::Json;

namespace {

// first, then m - 1 copies of rest.
Json modeRow(const Json& first, const Json& rest, std::int64_t m) {
  // modeRow(5, null, 3) gives [5, null, null]; with m = 1 only the first entry remains.
  Json row = Json::array({first});
  for (std::int64_t k = 1; k < m; ++k) row.push_back(rest);
  return row;
}

}  // namespace

MultiModalFlow::MultiModalFlow(const Json& edges, const Json& costs, const Json& supplies,
                               const MultiModalFlowOptions& o) {
  const Json demands = singleDemands(supplies, o.demands);
  const auto n = static_cast<std::int64_t>(supplies.size());
  // Anything given that is not an array counts as a minimal capacity; an array does so only if one
  // of its entries is truthy.
  bool minimalNodeCaps = !o.nodeMinCaps.is_null() && !o.nodeMinCaps.is_array();
  if (o.nodeMinCaps.is_array())
    for (const Json& cap : o.nodeMinCaps) minimalNodeCaps = minimalNodeCaps || truthy(cap);
  if (minimalNodeCaps)
    throw CarvException("Carvanta error: Minimal capacities of the nodes are not supported by MultiModalFlow");
  x_ = std::make_unique<Extension>(edges, n, asRows(supplies), asRows(demands), nullptr, o.nodeMaxCaps, o.balance,
                                   o.shortageCosts);
  const Extension& x = *x_;
  const std::int64_t m = modesOf(costs);
  Json allCosts = matrix_(costs, x.E, m, "costs", nullptr);
  Json fixed = matrix_(o.fixedCosts, x.E, m, "fixed costs", 0);
  Json minCaps = matrix_(o.minCaps, x.E, m, "minimal capacities", 0);
  Json maxCaps = matrix_(o.maxCaps, x.E, m, "maximal capacities", nullptr);
  const Json zeros = modeRow(0, 0, m);
  for (const AddedEdge& added : x.kinds) {
    // An added edge exists in its first mode only: the others get a null cost here and the maximal
    // capacity 0 below.
    allCosts.push_back(modeRow(added.kind == AddedKind::Shortage ? x.shortage[added.node][0] : Json(0), nullptr, m));
    fixed.push_back(zeros);
    minCaps.push_back(zeros);
    maxCaps.push_back(modeRow(x.addedMaxCap(added), 0, m));
  }
  costs_ = allCosts;
  auto model = std::make_unique<MultiModalModel>(x.edges, allCosts, firstColumn(x.S), firstColumn(x.D), fixed, minCaps,
                                                 maxCaps, o.mipGap, o.maxSolvingTime, o.logger);
  inner_ = model.get();
  model_ = std::move(model);
}

void MultiModalFlow::solve() {
  model_->solve();
  if (!model_->isSolution()) return;
  const Json& flows = model_->getFlows();
  Json totals = Json::array();
  // The extension works on matrices with a column per commodity, so each total becomes a row of
  // one entry.
  for (const Json& row : flows) totals.push_back(Json::array({sumOf(row)}));
  Extension::Results results = x_->results(totals);
  through_ = std::move(results.through);
  unused_ = std::move(results.unused);
  unmet_ = std::move(results.unmet);
  modeFlows_ = Json::array();
  // The added edges follow the given ones, so the first E rows belong to the caller's edges.
  for (std::int64_t e = 0; e < x_->E; ++e) modeFlows_.push_back(flows[e]);
}

Json MultiModalFlow::getFlows() const { return model_->isSolution() ? modeFlows_ : Json::array(); }

Json MultiModalFlow::getUsages() const {
  Json usages = Json::array();
  for (std::int64_t e = 0; e < x_->E; ++e) usages.push_back(inner_->getUsages()[e]);
  return usages;
}

Json MultiModalFlow::getVarCosts() const {
  const Json flows = getFlows();
  Json total = 0;
  // getFlows covers only the given edges, so shortage costs stay out of the sum, and without a
  // solution it is 0. Modes with a null cost are skipped.
  for (std::size_t e = 0; e < flows.size(); ++e)
    for (std::size_t k = 0; k < flows[e].size(); ++k)
      if (!costs_[e][k].is_null()) total = plus(total, times(costs_[e][k], flows[e][k]));
  return total;
}

}  // namespace pyCarvanta::nwf
