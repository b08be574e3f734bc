#include "pyCarvanta/nwf/singleFlow.h"

#include "pyCarvanta/nwf/checks.h"

namespace pyCarvanta::nwf {

using base::Json;

SingleFlow::SingleFlow(const Json& edges, std::int64_t nrOfNodes, std::string modraFile, const Json& minCaps,
                       const Json& maxCaps, const Json& maxSolvingTime, const Json& mipGap, Logger* logger)
    : ModraFlow(edges, nrOfNodes, std::move(modraFile), mipGap, maxSolvingTime, logger) {
  minCaps_ = vector_(minCaps, nrOfEdges_, "minimal capacities", 0);
  maxCaps_ = vector_(maxCaps, nrOfEdges_, "maximal capacities", nullptr);
  numbers_(minCaps_, "minimal capacity");
  numbers_(maxCaps_, "maximal capacity", true);
  out_.assign(static_cast<std::size_t>(nrOfNodes_ > 0 ? nrOfNodes_ : 0), {});
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) out_[edges_[e][0].get<std::size_t>()].push_back(e);
  flows_ = Json::array();
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) flows_.push_back(0);
}

Json SingleFlow::capacities_(const Json& bound, bool limitsEveryFlow) const {
  Json capacities = Json::array();
  // A capacity above such a bound limits no flow either. As given, a large one widens
  // x <= maxKap * y so far that a y within the solver's integer tolerance of 0 carries flow (the
  // fixed cost goes unpaid), or the solver takes the problem for infeasible.
  for (const Json& cap : maxCaps_) {
    const bool unlimited = isUnlimited_(cap);
    const bool above = !unlimited && limitsEveryFlow && cap.get<double>() > bound.get<double>();
    capacities.push_back(unlimited || above ? bound : cap);
  }
  return capacities;
}

void SingleFlow::readFlows_() {
  const pyModra::ElementFamily* x = variable_("x");
  Json flows = Json::array();
  for (const Json& edge : edges_) flows.push_back(activity_(x, edgeKey(edge)));
  flows_ = std::move(flows);
}

}  // namespace pyCarvanta::nwf
