#include "pyCarvanta/nwf/multiCommodityFlow.h"

#include <vector>

#include "pyCarvanta/nwf/checks.h"

namespace pyCarvanta::nwf {

using base::Json;

MultiCommodityFlow::MultiCommodityFlow(const Json& edges, const Json& costs, const Json& suppliesIn,
                                       const MultiCommodityFlowOptions& o) {
  isSingle_ = false;
  if (!suppliesIn.is_array() || suppliesIn.empty() || !suppliesIn[0].is_array())
    throw CarvException("Carvanta error: Wrong supplies - matrix [nodes x commodities] expected");
  const auto n = static_cast<std::int64_t>(suppliesIn.size());
  const auto K = static_cast<std::int64_t>(suppliesIn[0].size());
  const Json supplies = matrix_(suppliesIn, n, K, "supplies", 0);
  const Json demands = matrix_(o.demands, n, K, "demands", 0);
  for (const Json& row : supplies) numbers_(row, "supply");
  for (const Json& row : demands) numbers_(row, "demand");
  x_ = std::make_unique<Extension>(edges, n, supplies, demands, o.nodeMinCaps, o.nodeMaxCaps, o.balance,
                                   o.shortageCosts);
  const Extension& x = *x_;
  Json allCosts = matrix_(costs, x.E, K, "costs", nullptr);
  Json factors = matrix_(o.capacityFactors, x.E, K, "capacity factors", 1);
  const Json nodeFactors = matrix_(o.nodeCapacityFactors, n, K, "capacity factors of the nodes", 1);
  for (const Json& row : nodeFactors) numbers_(row, "capacity factor of a node");
  Json minCaps = vector_(o.minCaps, x.E, "minimal capacities", 0);
  Json maxCaps = vector_(o.maxCaps, x.E, "maximal capacities", nullptr);
  const Json zeros(std::vector<int>(static_cast<std::size_t>(K), 0));
  const Json ones(std::vector<int>(static_cast<std::size_t>(K), 1));
  for (const AddedEdge& added : x.kinds) {
    const bool isNode = added.kind == AddedKind::Node;
    allCosts.push_back(added.kind == AddedKind::Shortage ? x.shortage[added.node] : zeros);
    factors.push_back(isNode ? nodeFactors[added.node] : ones);
    minCaps.push_back(isNode ? x.nodeMin[added.node] : Json(0));
    // A dummy's edge has no joint capacity of its own: the limits per commodity below bound it.
    maxCaps.push_back(isNode ? x.nodeMax[added.node] : Json(nullptr));
  }
  auto model = std::make_unique<MultiCommodityModel>(x.edges, allCosts, x.S, x.D, minCaps, maxCaps, factors,
                                                     o.maxSolvingTime, o.isInteger, o.mipGap, o.logger);
  // A surplus edge takes of each commodity at most its node's own supply, a
  // shortage edge delivers at most its node's own demand: the joint capacity
  // alone would let one commodity's shortage pass the node on to another.
  Json commodityCaps = Json::array();
  for (std::int64_t e = 0; e < x.E; ++e) commodityCaps.push_back(nullptr);
  for (const AddedEdge& added : x.kinds) {
    if (added.kind == AddedKind::Surplus) {
      commodityCaps.push_back(supplies[added.node]);
    } else if (added.kind == AddedKind::Shortage) {
      commodityCaps.push_back(demands[added.node]);
    } else {
      commodityCaps.push_back(nullptr);
    }
  }
  model->limitCommodities(commodityCaps);
  inner_ = model.get();
  model_ = std::move(model);
}

}  // namespace pyCarvanta::nwf
