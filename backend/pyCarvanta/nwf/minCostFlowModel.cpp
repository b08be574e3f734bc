/*
 * Builds and runs a min-cost flow model on a balanced network and turns the solver's values into
 * flows, usages and costs. Construction checks the input in a fixed order, so that the first fault
 * found decides the message. solve() refuses negative cycles, hands sets and parameters to the
 * base's run_() and, only with a solution, reads flows_ and then usages_. The cost getters
 * multiply these two arrays with the stored rates, edge by edge.
 */
#include "pyCarvanta/nwf/minCostFlowModel.h"

#include <vector>

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/nwf/negativeCycle.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::nwf {

using base::Json;

// Runs before the base constructor because SingleFlow needs the node count, which is simply the
// number of supplies. Demands that are not given count as 0 per node, so supplies [10] alone fail
// the balance check with 10 against 0.
MinCostFlowModel::Nodes MinCostFlowModel::checkNodes(const Json& supplies, const Json& demands,
                                                     const Json& fixedCosts) {
  Nodes nodes;
  nodes.supplies = numVector_(supplies);
  finite_(nodes.supplies, "supply");
  nodes.count = static_cast<std::int64_t>(supplies.size());
  nodes.demands = vector_(demands, nodes.count, "demands", 0);
  numbers_(nodes.demands, "demand");
  checkBalance_(nodes.supplies, nodes.demands);
  nodes.isFixedCosts = !fixedCosts.is_null();
  return nodes;
}

MinCostFlowModel::MinCostFlowModel(const Json& edges, const Json& costs, const Json& supplies, const Json& demands,
                                   const Json& minCaps, const Json& maxCaps, const Json& maxSolvingTime,
                                   const Json& fixedCosts, const Json& mipGap, Logger* logger)
    : MinCostFlowModel(checkNodes(supplies, demands, fixedCosts), edges, costs, minCaps, maxCaps, maxSolvingTime,
                       fixedCosts, mipGap, logger) {}

// The mere presence of fixed costs, even all zeros, selects the mixed-integer file. Without them
// the caller's gap is replaced by 0.0, so a gap of 0 is accepted there and run_() adds no gap
// option.
MinCostFlowModel::MinCostFlowModel(Nodes nodes, const Json& edges, const Json& costs, const Json& minCaps,
                                   const Json& maxCaps, const Json& maxSolvingTime, const Json& fixedCosts,
                                   const Json& mipGap, Logger* logger)
    : SingleFlow(edges, nodes.count, nodes.isFixedCosts ? "minCostFlowFixed.modra" : "minCostFlow.modra", minCaps,
                 maxCaps, maxSolvingTime, nodes.isFixedCosts ? mipGap : Json(0.0), logger),
      supplies_(std::move(nodes.supplies)),
      demands_(std::move(nodes.demands)),
      isFixedCosts_(nodes.isFixedCosts) {
  // The null default makes missing costs fail in numbers_() as "Wrong cost <None>", whereas
  // missing fixed costs become zeros.
  costs_ = vector_(costs, nrOfEdges_, "costs", nullptr);
  numbers_(costs_, "cost");
  fixedCosts_ = vector_(fixedCosts, nrOfEdges_, "fixed costs", 0);
  numbers_(fixedCosts_, "fixed cost");
  usages_ = Json::array();
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) usages_.push_back(0);
}

// Supplies of 5 with minimal capacities [2, 0] give 7. With a negative cost, a supply of 2 and one
// finite capacity of 4 give 6.
Json MinCostFlowModel::capacityBound() const {
  Json bound = plus(sumOf(supplies_), sumOf(minCaps_));
  // Flow that goes round a cycle of negative cost is limited only by the
  // finite capacities on it, which the total supply need not cover.
  bool anyNegative = false;
  for (const Json& cost : costs_) anyNegative = anyNegative || cost.get<double>() < 0;
  if (!anyNegative) return bound;
  Json finite = Json::array();
  for (const Json& cap : maxCaps_)
    if (!isUnlimited_(cap)) finite.push_back(cap);
  return plus(bound, sumOf(finite));
}

// With supplies [5, -2, 0] the total is 3, yet 5 units leave node 0. The sum is then no limit for
// a single edge, and solve() tells capacities_() so.
bool MinCostFlowModel::boundLimitsEveryFlow() const {
  for (const Json* amounts : {&supplies_, &minCaps_})
    for (const Json& amount : *amounts)
      if (amount.get<double>() < 0) return false;
  return true;
}

// Edges with a finite capacity are left out, since one of them on a cycle already limits the flow
// round it.
void MinCostFlowModel::refuseNegativeCycle() const {
  std::vector<CostArc> arcs;
  for (std::int64_t e = 0; e < nrOfEdges_; ++e)
    if (isUnlimited_(maxCaps_[e]))
      arcs.push_back({edges_[e][0].get<std::int64_t>(), edges_[e][1].get<std::int64_t>(), costs_[e].get<double>()});
  if (hasNegativeCycle(nrOfNodes_, arcs)) throw CarvException(kNegativeCycleMessage);
}

void MinCostFlowModel::solve() {
  info_(std::string("    ... solving min cost flow problem") + (isFixedCosts_ ? " with fixed costs" : ""));
  refuseNegativeCycle();
  auto sets = sets_();
  const auto& nodes = sets[0];
  const auto& arcs = sets[1];
  std::vector<Definition> definitions{{"c", {arcs}, costs_},
                                      {"minKap", {arcs}, minCaps_},
                                      {"maxKap", {arcs}, capacities_(capacityBound(), boundLimitsEveryFlow())},
                                      {"a", {nodes}, supplies_},
                                      {"b", {nodes}, demands_}};
  if (isFixedCosts_) definitions.push_back({"F", {arcs}, fixedCosts_});
  if (!run_(sets, parameters_(definitions))) return;
  readFlows_();
  readUsages();
}

// Must follow readFlows_(), whose flows_ it reads. The use variable is passed as a callable, so it
// is looked up only if usageOf() asks for it; in the linear program y is absent and activity_()
// gives 0.
void MinCostFlowModel::readUsages() {
  const pyModra::ElementFamily* y = variable_("y");
  Json usages = Json::array();
  for (std::int64_t e = 0; e < nrOfEdges_; ++e)
    usages.push_back(
        usageOf(flows_[e], isFixedCosts_, fixedCosts_[e], [&] { return activity_(y, edgeKey(edges_[e])); }));
  usages_ = std::move(usages);
}

Json MinCostFlowModel::getVarCosts() const {
  Json total = 0;
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) total = plus(total, times(costs_[e], flows_[e]));
  return total;
}

Json MinCostFlowModel::getFixedCosts() const {
  Json total = 0;
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) total = plus(total, times(fixedCosts_[e], usages_[e]));
  return total;
}

}  // namespace pyCarvanta::nwf
