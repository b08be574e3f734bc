/*
 * Extends the min-cost flow with fixed costs by a single-source rule, given to the model file as a
 * set of nodes, a set of arcs and a switch. The constructor leaves the checks to the base class
 * and then selects its own model file and fills in defaults. solve() repeats the base's steps with
 * the two extra sets.
 */
#include "pyCarvanta/nwf/multiStageModel.h"

#include "pyCarvanta/nwf/checks.h"

namespace pyCarvanta::nwf {

using base::Json;

MultiStageModel::MultiStageModel(const Json& edges, const Json& costs, const Json& supplies, const Json& demands,
                                 const Json& minCaps, const Json& maxCaps, const Json& fixedCosts,
                                 const Json& isSingleSource, const Json& ssNodes, const Json& ssArcs,
                                 const Json& maxSolvingTime, const Json& mipGap, Logger* logger)
    : MinCostFlowModel(edges, costs, supplies, demands, minCaps, maxCaps, maxSolvingTime, fixedCosts, mipGap, logger),
      isSingleSource_(truthy(isSingleSource)) {
  setModraFile("wlpMultiStage.modra");
  ssNodes_ = ssNodes.is_array() && !ssNodes.empty() ? ssNodes : Json::array({0});
  if (ssArcs.is_array() && !ssArcs.empty())
    ssArcs_ = ssArcs;
  else
    ssArcs_ = edges_.empty() ? Json::array() : Json::array({edges_[0]});
}

void MultiStageModel::solve() {
  info_(std::string("    ... solving multi-stage warehouse location problem") +
        (isSingleSource_ ? " with single source" : ""));
  refuseNegativeCycle();
  auto sets = sets_();
  // Copied, not referenced: the push_back calls below may reallocate the vector and would leave
  // references dangling.
  const auto nodes = sets[0], arcs = sets[1];
  // Both sets are handed over even without single source; the parameter ss alone tells the two
  // cases apart.
  auto singleNodes = std::make_shared<pyModra::ModraSet>("Ns");
  singleNodes->setValues(ssNodes_);
  auto singleArcs = std::make_shared<pyModra::ModraSet>("As", 2);
  singleArcs->setValues(ssArcs_);
  sets.push_back(singleNodes);
  sets.push_back(singleArcs);
  const std::vector<Definition> definitions{{"c", {arcs}, costs_},
                                            {"F", {arcs}, fixedCosts_},
                                            {"minKap", {arcs}, minCaps_},
                                            {"maxKap", {arcs}, capacities_(capacityBound(), boundLimitsEveryFlow())},
                                            {"a", {nodes}, supplies_},
                                            {"b", {nodes}, demands_},
                                            {"ss", {}, isSingleSource_ ? 1 : 0}};
  if (!run_(sets, parameters_(definitions))) return;
  readFlows_();
  readUsages();
}

}  // namespace pyCarvanta::nwf
