/*
 * Builds a min-cost flow problem on the extended network and reports its results for the caller's
 * edges. The constructor checks the input, lets the Extension add edges, extends each list of edge
 * values to match and gives them to a MinCostFlowModel. The caller's edges come first in the
 * model, so the getters need only the first x_->E values.
 */
#include "pyCarvanta/nwf/minCostFlow.h"

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::nwf {

using base::Json;

MinCostFlow::MinCostFlow(const Json& edges, const Json& costs, const Json& supplies, const MinCostFlowOptions& o) {
  const Json demands = singleDemands(supplies, o.demands);
  const auto n = static_cast<std::int64_t>(supplies.size());
  x_ = std::make_unique<Extension>(edges, n, asRows(supplies), asRows(demands), o.nodeMinCaps, o.nodeMaxCaps, o.balance,
                                   o.shortageCosts);
  const Extension& x = *x_;
  Json allCosts = vector_(costs, x.E, "costs", nullptr);
  Json minCaps = vector_(o.minCaps, x.E, "minimal capacities", 0);
  Json maxCaps = vector_(o.maxCaps, x.E, "maximal capacities", nullptr);
  const bool isFixed = !o.fixedCosts.is_null();
  Json fixed = isFixed ? vector_(o.fixedCosts, x.E, "fixed costs", 0) : Json(nullptr);
  // Each list must grow in the order of x.kinds to stay aligned with x.edges. Of the four cost
  // functions only the last, the shortage cost of a node, is not 0.
  for (const AddedEdge& added : x.kinds) {
    allCosts.push_back(x.addedRow(
        added, [](std::int64_t) { return Json(0); }, [](std::int64_t) { return Json(0); },
        [](std::int64_t) { return Json(0); }, [&](std::int64_t v) { return x.shortage[v][0]; }));
    const bool isNode = added.kind == AddedKind::Node;
    minCaps.push_back(isNode ? x.nodeMin[added.node] : Json(0));
    maxCaps.push_back(x.addedMaxCap(added));
    if (isFixed) fixed.push_back(0);
  }
  costs_ = allCosts;
  auto model = std::make_unique<MinCostFlowModel>(x.edges, allCosts, firstColumn(x.S), firstColumn(x.D), minCaps,
                                                  maxCaps, o.maxSolvingTime, fixed, o.mipGap, o.logger);
  // Taken before the move; model_ owns the object that inner_ points to.
  inner_ = model.get();
  model_ = std::move(model);
}

Json MinCostFlow::getUsages() const {
  Json usages = Json::array();
  const Json& all = inner_->getUsages();
  for (std::int64_t e = 0; e < x_->E; ++e) usages.push_back(all[e]);
  return usages;
}

Json MinCostFlow::getVarCosts() const {
  const Json flows = getFlows();
  Json total = 0;
  // costs_ also holds the costs of the added edges, but the loop ends with the caller's flows,
  // which keeps shortage costs out. Flows 2 and 3 at costs 4 and 1 give 11.
  for (std::size_t e = 0; e < flows.size(); ++e) total = plus(total, times(costs_[e], flows[e]));
  return total;
}

}  // namespace pyCarvanta::nwf
